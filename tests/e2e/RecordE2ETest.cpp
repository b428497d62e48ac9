// The record over the real layer: a real agent, snmptrap and snmpinform on
// loopback. Every message the agent sends gets its row and its JSON line;
// what the layer refuses (a wrong community, a foreign source) is counted,
// not logged; the community appears nowhere, not even where a trap carries
// it as a value; values are written whole with their syntax; a second run
// appends.
#include "desk/Desk.h"
#include "desk/TrapLogFeature.h"
#include "desk/TrapLogWindow.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "tests/e2e/DialogPeers.h"
#include "tests/support/Files.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

#include <fstream>
#include <sstream>

namespace {

using e2e::kWaitMs;

// Long and distinctive on purpose of the search at the end of the first test: it must not occur in
// the log or the window by chance.
constexpr const char* kWrongCommunity = "not-the-right-one";
constexpr const char* kLinkDown = "1.3.6.1.6.3.1.1.5.3";
constexpr const char* kLinkUp = "1.3.6.1.6.3.1.1.5.4";

std::string Target(std::uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

// snmptrap (or snmpinform with "-Ci") of a notification with one integer binding.
bool Send(const std::vector<std::string>& options, std::uint16_t port, const std::string& community,
          const char* notification) {
    std::vector<std::string> argv = {"snmptrap"};
    // The extra options go before the fixed ones, where snmptrap expects options: "-Ci" turns the
    // trap into an inform, "--clientaddr" sets the source address.
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-v", "2c", "-c", community, "-r", "2", "-t", "1", Target(port), "",
                             notification, "1.3.6.1.2.1.2.2.1.1.2", "i", "2"});
    // An inform is answered by the layer in this same process, so the event loop's function is
    // handed along for the time the tool is waiting.
    return kit::RunSnmpToolWhile(argv, e2e::TurnEventLoop) == 0;
}

// One object per line, in file order. A single line that doesn't parse, an empty one included,
// gives an empty list, so the callers' size checks fail instead of passing on a partly readable
// file.
QList<QJsonObject> JsonLines(const std::string& path) {
    QList<QJsonObject> objects;
    std::istringstream in(kit::ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning("not a JSON object: %s", line.c_str());
            return {};
        }
        objects << document.object();
    }
    return objects;
}

// The window's cells, row by row, whole (the screen may cut long ones).
QList<QStringList> Cells(desk::TrapLogWindow* window) {
    QList<QStringList> rows;
    // Found by its object name, so the view must keep the name "TrapLogView".
    auto* view = window->findChild<QTableView*>(QStringLiteral("TrapLogView"));
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data(desk::TrapLogModel::kFullTextRole).toString();
        }
        rows << cells;
    }
    return rows;
}

// What one message must look like, used for the table row as well as for the JSON line, so that
// the two can't drift apart unnoticed.
struct Expected {
    const char* version;
    const char* pdu;
    QString notification;
    const char* did;
};

} // namespace

// Qt Test runs these private slots as test functions. The class is declared in a .cpp file, which
// is why the generated moc file is included at the very end.
class RecordE2ETest : public QObject {
    Q_OBJECT

private slots:
    void everyMessageIsLoggedAndEveryRefusalCounted();
    void valuesAreWholeAndTypedAndTheCommunityIsHidden();
};

void RecordE2ETest::everyMessageIsLoggedAndEveryRefusalCounted() {
    e2e::DialogPeers p;
    const std::string log = p.dir.Path() + "/traps.jsonl";
    const QString setName = QStringLiteral("setEvent (") + kit::kEnterprise + ".0.1)";
    // In the order the messages are sent below; rows and lines are compared with this list by
    // index.
    const QList<Expected> expected = {
        {"SNMPv2c", "SNMPv2-Trap", setName, "set \"Temperature high\""},
        {"SNMPv1", "SNMPv1 Trap", QStringLiteral("clearEvent (") + kit::kEnterprise + ".0.2)",
         "cleared \"Temperature high\""},
        {"SNMPv2c", "SNMPv2-Trap", QStringLiteral("linkDown (") + kLinkDown + ")",
         "matched no alarm"},
        {"SNMPv2c", "Inform", QStringLiteral("linkUp (") + kLinkUp + ")",
         "matched no alarm; inform answered"},
    };
    std::string shown; // everything the window showed, copied and saved
    {
        // The block ends the desk and its feature before the file is read and before a second desk
        // opens the same file.
        desk::Desk desk;
        auto feature = std::make_unique<desk::TrapLogFeature>(log);
        // Ownership moves to the desk in the next statement; this plain pointer is for reaching
        // the window and must not be used after the desk is gone.
        desk::TrapLogFeature* record = feature.get();
        desk.Add(std::move(feature));
        e2e::RunConnected(
            p,
            [&](AgentMonitorDlgTestAccess& d) {
                // The counters carry on through the process, so the checks work with the
                // difference from this snapshot.
                const SnmpDropCounters before = SnmpGetDropCounters();
                QVERIFY(kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 1,
                                      {e2e::kEventX}));
                // The alarm must be listed before the clear is sent. Otherwise an empty list
                // further down could just mean that nothing had arrived yet.
                QTRY_COMPARE_WITH_TIMEOUT(
                    d.Events(), std::vector<std::string>{e2e::EventRow(e2e::kEventX)}, kWaitMs);
                QVERIFY(kit::SendTrap(kit::TrapVersion::V1, p.trapPort, kit::kCommunity, 2,
                                      {e2e::kEventX}));
                QTRY_VERIFY_WITH_TIMEOUT(d.Events().empty(), kWaitMs);
                QVERIFY(Send({}, p.trapPort, kit::kCommunity, kLinkDown));
                // snmpinform ends well only once the layer has answered.
                QVERIFY(Send({"-Ci"}, p.trapPort, kit::kCommunity, kLinkUp));
                QVERIFY(Send({}, p.trapPort, kWrongCommunity, kLinkDown));
                QVERIFY(Send({"--clientaddr=127.0.0.2"}, p.trapPort, kit::kCommunity, kLinkDown));
                // Waits until both refusals are counted. Only then does the row count below prove
                // something: the refused traps have been handled, and a wrongly logged one would
                // make more than four rows.
                QTRY_VERIFY_WITH_TIMEOUT(
                    SnmpGetDropCounters().badCommunity == before.badCommunity + 1 &&
                        SnmpGetDropCounters().strangers == before.strangers + 1,
                    kWaitMs);

                // Opens the window by Ctrl+L on the event list, the way a user would, so the
                // shortcut is tested along with it.
                QTest::keyClick(d.Window()->findChild<QWidget*>("IDC_EVENT_LIST"), Qt::Key_L,
                                Qt::ControlModifier);
                desk::TrapLogWindow* window = record->Window();
                QVERIFY(window != nullptr);
                QTRY_COMPARE_WITH_TIMEOUT(Cells(window).size(), expected.size(), kWaitMs);
                const QList<QStringList> rows = Cells(window);
                for (int i = 0; i < rows.size(); ++i) {
                    const QStringList& row = rows[i];
                    // Only the address is fixed; the sender's port differs from run to run.
                    QVERIFY2(row[1].startsWith(QStringLiteral("127.0.0.1:")), qPrintable(row[1]));
                    QCOMPARE(row[2], QString::fromLatin1(expected[i].version));
                    QCOMPARE(row[3], QString::fromLatin1(expected[i].pdu));
                    QCOMPARE(row[4], expected[i].notification);
                    QCOMPARE(row[5], QString::fromLatin1(expected[i].did));
                    // sysUpTime.0 comes first, and only its name is compared because the value
                    // depends on when the trap was sent.
                    QVERIFY2(row[6].startsWith(QStringLiteral("1.3.6.1.2.1.1.3.0 = ")),
                             qPrintable(row[6]));
                    shown += row.join(QLatin1Char('\t')).toStdString() + "\n";
                }
                // Bindings are joined by "; ". Section 2 onwards skips the uptime and the
                // notification OID and leaves the one binding that Send adds.
                QCOMPARE(rows[2][6].section(QStringLiteral("; "), 2),
                         QStringLiteral("1.3.6.1.2.1.2.2.1.1.2 = 2"));
                // SNMPv1, as RFC 3584 translates it: the enterprise comes last.
                QCOMPARE(rows[1][6].section(QStringLiteral("; "), -1),
                         QStringLiteral("1.3.6.1.6.3.1.1.4.3.0 = ") + kit::kEnterprise);

                // The refused ones are counted in the window, and nowhere else.
                const SnmpDropCounters now = SnmpGetDropCounters();
                const QString refused =
                    window->findChild<QLabel*>(QStringLiteral("TrapLogRefused"))->text();
                QVERIFY2(
                    refused.contains(QStringLiteral("wrong community %1").arg(now.badCommunity)) &&
                        refused.contains(QStringLiteral("foreign source %1").arg(now.strangers)),
                    qPrintable(refused));
                // Traps and informs apart from the answers to the polls, which
                // came all along; the last refusal is the stranger's.
                QCOMPARE(now.traps - before.traps, std::uint64_t{3});
                // Only linkUp went out as an inform; set, clear and linkDown are the three traps.
                QCOMPARE(now.informs - before.informs, std::uint64_t{1});
                // The last refusal must be the foreign source because that trap was sent after the
                // one with the wrong community.
                const QRegularExpression accepted(QStringLiteral(
                    "^Accepted (\\d+) traps?, (\\d+) informs?, (\\d+) answers?; .*; last refused: "
                    "127\\.0\\.0\\.2:\\d+, foreign source$"));
                const QRegularExpressionMatch counts = accepted.match(refused);
                QVERIFY2(counts.hasMatch(), qPrintable(refused));
                // The label shows the running totals, so it is compared with now itself and not
                // with the difference.
                QCOMPARE(counts.captured(1).toULongLong(), now.traps);
                QCOMPARE(counts.captured(2).toULongLong(), now.informs);
                // The number of answers depends on how many polls fitted into the run, so only
                // their presence is checked.
                QVERIFY(counts.captured(3).toULongLong() > 0);
                shown += refused.toStdString() + "\n";

                auto* view = window->findChild<QTableView*>(QStringLiteral("TrapLogView"));
                // Copying is another way for text to leave the window, so the clipboard goes into
                // the search for the communities too.
                view->selectAll();
                window->CopySelected();
                shown += QApplication::clipboard()->text().toStdString();
            },
            desk.Watcher());
    }

    const QList<QJsonObject> lines = JsonLines(log);
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines[i]["source"].toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(lines[i]["version"].toString(), QString::fromLatin1(expected[i].version));
        QCOMPARE(lines[i]["pdu"].toString(), QString::fromLatin1(expected[i].pdu));
        // The file holds the bare OID, the window the name with the OID in brackets. For "linkDown
        // (1.3.6.1.6.3.1.1.5.3)" the section after "(" is "1.3.6.1.6.3.1.1.5.3)", so a ")" is
        // added to the file's value to match.
        QCOMPARE(lines[i]["notification"].toString() + QStringLiteral(")"),
                 expected[i].notification.section(QLatin1Char('('), 1));
        QCOMPARE(lines[i]["did"].toString(), QString::fromLatin1(expected[i].did));
        // The closing Z marks the time as UTC.
        QVERIFY(lines[i]["time"].toString().endsWith(QLatin1Char('Z')));
    }
    QCOMPARE(lines[0]["actions"].toArray().at(0).toObject()["alarm"].toString(),
             QStringLiteral("Temperature high"));
    // The SNMPv1 trap's enterprise names no alarm, and is no action either:
    // the file says what the window says.
    QCOMPARE(lines[1]["actions"].toArray().size(), 1);
    QCOMPARE(lines[1]["actions"].toArray().at(0).toObject()["action"].toString(),
             QStringLiteral("cleared"));

    // The next run appends to the same file.
    {
        // A new desk and feature on the same path, with the same peers still running.
        desk::Desk desk;
        desk.Add(std::make_unique<desk::TrapLogFeature>(log));
        e2e::RunConnected(
            p,
            [&](AgentMonitorDlgTestAccess& d) {
                QVERIFY(kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 1,
                                      {e2e::kEventY}));
                // The list holds only this event, since the first one was cleared in the first
                // run.
                QTRY_COMPARE_WITH_TIMEOUT(
                    d.Events(), std::vector<std::string>{e2e::EventRow(e2e::kEventY)}, kWaitMs);
            },
            desk.Watcher());
    }
    const QList<QJsonObject> again = JsonLines(log);
    QCOMPARE(again.size(), expected.size() + 1);
    // The four earlier objects must be unchanged: appending may neither rewrite nor reorder them.
    QCOMPARE(again.mid(0, lines.size()), lines);
    QCOMPARE(again.last()["did"].toString(), QStringLiteral("set \"Humidity low\""));

    // Neither community was ever written or shown.
    const std::string file = kit::ReadFile(log);
    // Searches the whole file, both runs included, and all the text collected from the window in
    // the first run.
    for (const char* secret : {kit::kCommunity, kWrongCommunity}) {
        QVERIFY2(file.find(secret) == std::string::npos, secret);
        QVERIFY2(shown.find(secret) == std::string::npos, secret);
    }
}

void RecordE2ETest::valuesAreWholeAndTypedAndTheCommunityIsHidden() {
    // These peers bring a folder of their own, so the log starts without lines and must hold
    // exactly one at the end.
    e2e::DialogPeers p;
    const std::string log = p.dir.Path() + "/traps.jsonl";
    std::string long400;
    // Numbered parts make a gap or a repetition in the middle visible. Parts 0 to 9 take 8
    // characters each and 10 to 45 take 9, which is 404; resize cuts that to exactly 400.
    for (int i = 0; long400.size() < 400; ++i) {
        long400 += "part " + std::to_string(i) + ", ";
    }
    long400.resize(400);
    // Line ends and a tab inside a value: written raw, they would split the one JSON line of this
    // message. They must come back unchanged when the line is parsed.
    const std::string lines = "first line\nsecond line\twith a tab\r\nthird";
    const char* kText = "1.3.6.1.4.1.476.1.42.3.5.1";
    const char* kLines = "1.3.6.1.4.1.476.1.42.3.5.2";
    const char* kEcho = "1.3.6.1.4.1.476.1.42.3.5.3"; // an agent that reports the community
    const char* kBytes = "1.3.6.1.4.1.476.1.42.3.5.4";
    const char* kTrapCommunity = "1.3.6.1.6.3.18.1.4.0";
    std::string shown;
    {
        desk::Desk desk;
        auto feature = std::make_unique<desk::TrapLogFeature>(log);
        desk::TrapLogFeature* record = feature.get();
        desk.Add(std::move(feature));
        e2e::RunConnected(
            p,
            [&](AgentMonitorDlgTestAccess& d) {
                // Uptime 4200 ticks; the community twice: as snmpTrapCommunity.0
                // (even when it is not the dialog's) and as a plain value.
                QCOMPARE(kit::RunSnmpTool({"snmptrap",
                                           "-v",
                                           "2c",
                                           "-c",
                                           kit::kCommunity,
                                           "-r",
                                           "2",
                                           "-t",
                                           "1",
                                           Target(p.trapPort),
                                           "4200",
                                           kLinkDown,
                                           kText,
                                           "s",
                                           long400,
                                           kLines,
                                           "s",
                                           lines,
                                           kEcho,
                                           "s",
                                           kit::kCommunity,
                                           kTrapCommunity,
                                           "s",
                                           "other-secret",
                                           kBytes,
                                           "x",
                                           "00 01 FE"})
                             .status,
                         0);
                QTest::keyClick(d.Window()->findChild<QWidget*>("IDC_EVENT_LIST"), Qt::Key_L,
                                Qt::ControlModifier);
                desk::TrapLogWindow* window = record->Window();
                QVERIFY(window != nullptr);
                QTRY_COMPARE_WITH_TIMEOUT(Cells(window).size(), 1, kWaitMs);
                auto* view = window->findChild<QTableView*>(QStringLiteral("TrapLogView"));
                // Column 6 holds the bindings, as in the rows of the first test.
                const QModelIndex bindings = view->model()->index(0, 6);
                const QString display = bindings.data(Qt::DisplayRole).toString();
                const QString tip = bindings.data(Qt::ToolTipRole).toString();
                const QString full = Cells(window)[0][6];
                // The cell may be short; the tooltip and the whole text are not.
                for (const QString& whole : {tip, full}) {
                    QVERIFY2(whole.contains(QString::fromStdString(long400)), qPrintable(whole));
                    QVERIFY2(whole.contains(QString::fromStdString(lines)), qPrintable(whole));
                    QVERIFY(whole.contains(QStringLiteral("(community hidden)")));
                }
                // The copied text must carry the long value whole, even where the cell on screen
                // is cut.
                view->selectAll();
                window->CopySelected();
                const QString copied = QApplication::clipboard()->text();
                QVERIFY2(copied.contains(QString::fromStdString(long400)), qPrintable(copied));
                // The display text is not compared with anything, as it may be shortened, but it
                // must not show a community either.
                shown += (display + tip + full + copied).toStdString();
            },
            desk.Watcher());
    }

    const QList<QJsonObject> objects = JsonLines(log);
    QCOMPARE(objects.size(), 1);
    const QJsonArray bindings = objects[0]["bindings"].toArray();
    // Looks a binding up by its OID. For a missing one the object is empty, so its type and value
    // read as empty strings and the comparisons below fail.
    const auto binding = [&bindings](const QString& oid) {
        for (const QJsonValue& value : bindings) {
            if (value.toObject()["oid"].toString() == oid) {
                return value.toObject();
            }
        }
        return QJsonObject();
    };
    // Seven bindings for the five given on the command line: the uptime and the notification OID
    // are bindings of their own in an SNMPv2c trap. The bytes 00 01 FE are not printable text and
    // are expected as 0x0001FE.
    const struct {
        QString oid;
        QString type;
        QString value;
    } cases[] = {
        {QStringLiteral("1.3.6.1.2.1.1.3.0"), QStringLiteral("TimeTicks"), QStringLiteral("4200")},
        {kText, QStringLiteral("OCTET STRING"), QString::fromStdString(long400)},
        {kLines, QStringLiteral("OCTET STRING"), QString::fromStdString(lines)},
        {kEcho, QStringLiteral("OCTET STRING"), QStringLiteral("(community hidden)")},
        {kTrapCommunity, QStringLiteral("OCTET STRING"), QStringLiteral("(community hidden)")},
        {kBytes, QStringLiteral("OCTET STRING"), QStringLiteral("0x0001FE")},
        {QStringLiteral("1.3.6.1.6.3.1.1.4.1.0"), QStringLiteral("OBJECT IDENTIFIER"),
         QString::fromLatin1(kLinkDown)},
    };
    // The loop only looks for the listed bindings; this size check is what rules out additional
    // ones.
    QCOMPARE(bindings.size(), static_cast<qsizetype>(std::size(cases)));
    for (const auto& c : cases) {
        const QJsonObject object = binding(c.oid);
        QCOMPARE(object["type"].toString(), c.type);
        QCOMPARE(object["value"].toString(), c.value);
    }
    // TimeTicks are hundredths of a second: 4200 of them are 42.00 seconds.
    QCOMPARE(binding(QStringLiteral("1.3.6.1.2.1.1.3.0"))["elapsed"].toString(),
             QStringLiteral("0d 0:00:42.00"));
    QCOMPARE(binding(kBytes)["encoding"].toString(), QStringLiteral("hex"));
    // The encoding field marks hex values only, so a reader can tell a text that happens to begin
    // with 0x from encoded bytes.
    QVERIFY(!binding(kText).contains(QStringLiteral("encoding")));

    const std::string file = kit::ReadFile(log);
    // The second word is not the session's community. It has to be hidden because of the OID it
    // was sent under, while "harbor" has to be hidden under an ordinary OID too.
    for (const char* secret : {kit::kCommunity, "other-secret"}) {
        QVERIFY2(file.find(secret) == std::string::npos, secret);
        QVERIFY2(shown.find(secret) == std::string::npos, secret);
    }
}

// Supplies main with the application object that the widgets and the clipboard need, and runs the
// test class.
QTEST_MAIN(RecordE2ETest)
#include "RecordE2ETest.moc"

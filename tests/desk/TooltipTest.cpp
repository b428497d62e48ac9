// Tooltips in the real dialog: on a Data cell what the row's value really is
// (one row per syntax), on the MIB file field the full path, on the status
// field the last answer and the counts since Connect.
#include "tests/desk/DataListRig.h"

#include <QLabel>
#include <QtTest>

namespace {

// Every data row uses this OID both in the MIB file and in the fake answer. The two must stay
// identical, since the answer has to find its row.
constexpr const char* kOid = "1.3.6.1.4.1.99999.1.2.3.4.5.6.7.8.9.10.11.12.0";

struct Tip {
    QString cell;
    QString lines; // the tip's lines after Value, or "" for the item alone
};

} // namespace

// Lets a fake::Value travel through the test table's QVariant-based cells. It has to stand at
// global scope and before the first addColumn or QFETCH of that type.
Q_DECLARE_METATYPE(fake::Value)

class TooltipTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the next one by the _data suffix. It fills the table and is not
    // run as a test of its own.
    void dataCellsTellWhatTheValueIs_data();
    void dataCellsTellWhatTheValueIs();
    void aRowWithoutAnswerAndAStaleOne();
    void aTipOnShowFollowsItsRowsAnswers();
    void mibFileAndStatusFields();
};

// Each row streams its four values in the order and with the types of the columns declared here; a
// mismatch fails at run time, not when compiling.
void TooltipTest::dataCellsTellWhatTheValueIs_data() {
    // Pasted unchanged behind the item's name, so ",," leaves scale and unit empty and "100,s"
    // means divide by 100 and show seconds.
    QTest::addColumn<QString>("scaleAndUnit"); // the MIB file's last two fields
    QTest::addColumn<fake::Value>("value");
    // An empty string here means that the cell's text is not compared, not that the cell must be
    // empty.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("lines"); // the tip's lines from Value on

    // Ends in a newline because the "Last answer" line is appended straight after it. Being a
    // QString, it also lets the plain literals before it be joined with +.
    const QString asIs = QStringLiteral("Scale: numbers shown as they are, unit: none\n");
    QTest::newRow("INTEGER") << ",," << fake::Integer(-42) << "-42"
                             << "Value: -42\nSyntax: INTEGER\n" + asIs;
    // The literal is split before the C because a hex escape takes in every hex digit that
    // follows: "\xB0C" would be one escape. The two bytes are the degree sign in UTF-8, as it
    // stands in the MIB file. Scaled, -5 / 2 gives -2.5.
    QTest::newRow("INTEGER scaled") << "2,\xC2\xB0"
                                       "C"
                                    << fake::Integer(-5) << "-2.5"
                                    << QStringLiteral("Value: -2.5\nSyntax: INTEGER\nScale: "
                                                      "numbers shown \u00F7 2, unit: \u00B0C\n");
    // The largest 32-bit value, which would show as -1 if it were read as signed. A scale of 1 is
    // worded like an empty one.
    QTest::newRow("Counter32") << "1,bytes" << fake::Counter32(4294967295u) << "4294967295"
                               << "Value: 4294967295\nSyntax: Counter32\nScale: numbers shown as "
                                  "they are, unit: bytes\n";
    QTest::newRow("Gauge32") << "100,%" << fake::Gauge32(250) << "2.5"
                             << QStringLiteral("Value: 2.5\nSyntax: Gauge32\nScale: numbers shown "
                                               "\u00F7 100, unit: %\n");
    // The Time line comes from the raw ticks, which are hundredths of a second: 4250 is 42.50 s.
    // The Value line is the scaled number, here 4250 / 100.
    QTest::newRow("TimeTicks") << "100,s" << fake::TimeTicks(4250) << "42.5"
                               << QStringLiteral("Value: 42.5\nSyntax: TimeTicks\nTime: "
                                                 "0:00:42.50\nScale: numbers shown \u00F7 100, "
                                                 "unit: s\n");
    // 4294967295 ticks are 42949672.95 s. 497 days take 42940800 s of that, and the remaining
    // 8872.95 s are 2 h 27 min 52.95 s.
    QTest::newRow("TimeTicks of days") << ",," << fake::TimeTicks(4294967295u) << "4294967295"
                                       << "Value: 4294967295\nSyntax: TimeTicks\nTime: 497 days, "
                                          "2:27:52.95\n" +
                                              asIs;
    // The largest 64-bit value. A detour through a double or a signed integer would change its
    // digits.
    QTest::newRow("Counter64") << ",," << fake::Counter64(18446744073709551615ull)
                               << "18446744073709551615"
                               << "Value: 18446744073709551615\nSyntax: Counter64\n" + asIs;
    QTest::newRow("UInteger32") << ",," << fake::UInteger32(7) << "7"
                                << "Value: 7\nSyntax: UInteger32\n" + asIs;
    // The Value line turns the CR LF into a plain line break, while the byte dump still has 0D 0A.
    // The tags and the ampersand must come out as typed, although the tip itself is rich text.
    QTest::newRow("OCTET STRING, lines kept")
        << ",," << fake::Octets("line one\r\nline two\nline <b>three</b> & four") << ""
        << "Value: line one\nline two\nline <b>three</b> & four\nSyntax: OCTET STRING\n"
           "Bytes (43 bytes): 6C 69 6E 65 20 6F 6E 65 0D 0A 6C 69 6E 65 20 74 77 6F 0A 6C 69 6E "
           "65 20 3C 62 3E 74 68 72 65 65 3C 2F 62 3E 20 26 20 66 6F 75 72\n" +
               asIs;
    // The explicit length of 5 keeps the bytes behind the NUL, where a bare literal would end. The
    // text stops at the NUL, but the dump shows all five bytes.
    QTest::newRow("OCTET STRING with a NUL")
        << ",," << fake::Octets(std::string("ab\0cd", 5)) << "ab"
        << "Value: ab\nSyntax: OCTET STRING\nBytes (5 bytes): 61 62 00 63 64\n" + asIs;
    // The two limits differ by one: the text keeps 511 characters (300 a and 211 b), the dump 512
    // bytes (300 times 61 and 212 times 62).
    const std::string long600 = std::string(300, 'a') + std::string(300, 'b');
    QString hex;
    for (int i = 0; i < 512; ++i) {
        hex += QString(i == 0 ? "" : " ") + (i < 300 ? "61" : "62");
    }
    QTest::newRow("OCTET STRING of 600 bytes")
        << ",," << fake::Octets(long600) << ""
        << "Value: " + QString(300, 'a') + QString(211, 'b') +
               "\nSyntax: OCTET STRING\nBytes (600 bytes, the first 512): " + hex + "\n" + asIs;
    // A lone 9F is not valid UTF-8, so it shows as the replacement character, while 78 is a plain
    // x and the control character 04 is kept.
    QTest::newRow("Opaque") << ",," << fake::Octets("\x9f\x78\x04", SNMP_SYNTAX_OPAQUE) << ""
                            << QStringLiteral("Value: \uFFFDx\u0004\nSyntax: Opaque\nBytes (3 "
                                              "bytes): 9F 78 04\n") +
                                   asIs;
    QTest::newRow("BITS") << ",," << fake::Octets("\x80", SNMP_SYNTAX_BITS) << ""
                          << QStringLiteral("Value: \uFFFD\nSyntax: BITS\nBytes (1 bytes): 80\n") +
                                 asIs;
    QTest::newRow("IpAddress") << ",," << fake::IpAddress(127, 0, 0, 1) << "127.0.0.1"
                               << "Value: 127.0.0.1\nSyntax: IpAddress\n" + asIs;
    QTest::newRow("OBJECT IDENTIFIER")
        << ",," << fake::Oid("1.3.6.1.4.1.8072.3.2.10") << "1.3.6.1.4.1.8072.3.2.10"
        << "Value: 1.3.6.1.4.1.8072.3.2.10\nSyntax: OBJECT "
           "IDENTIFIER\n" +
               asIs;
    QTest::newRow("NULL") << ",," << fake::Null() << "Null"
                          << "Value: Null\nSyntax: NULL\n" + asIs;
    QTest::newRow("noSuchObject") << ",," << fake::Syntax(SNMP_SYNTAX_NOSUCHOBJECT)
                                  << "No such object"
                                  << "Value: No such object\nSyntax: noSuchObject\n" + asIs;
    QTest::newRow("endOfMibView") << ",," << fake::Syntax(SNMP_SYNTAX_ENDOFMIBVIEW)
                                  << "End of mibview"
                                  << "Value: End of mibview\nSyntax: endOfMibView\n" + asIs;
    // A syntax that has no name in the tip is given by its number in hex.
    QTest::newRow("an unknown syntax") << ",," << fake::Syntax(0x2A) << "Unknow type value"
                                       << "Value: Unknow type value\nSyntax: syntax 0x2A\n" + asIs;
}

// Runs once per table row with a dialog of its own: a MIB file of one item, one answer, then the
// tip read a little later. The item's name holds markup characters, so every row also checks that
// they are shown literally.
void TooltipTest::dataCellsTellWhatTheValueIs() {
    QFETCH(QString, scaleAndUnit);
    QFETCH(fake::Value, value);
    QFETCH(QString, cell);
    QFETCH(QString, lines);
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(r.f.Mib(std::string("GET,") + kOid + ",A <name> & more," +
                       scaleAndUnit.toStdString() + "\n"));
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        d.Tick();
        fake::Queue(Answer(kOid, value));
        r.At(0);
        d.Tick();
        // 3.9 s after the answer the tip says 3 s: the age is cut to whole seconds, not rounded.
        r.At(3.9);
        if (!cell.isEmpty()) {
            QCOMPARE(QString::fromStdString(d.Value(0)), cell);
        }
        // arg() applies to the first literal only. The row's own text is appended afterwards, so a
        // percent sign in it is never taken for a place marker.
        const QString expected = QStringLiteral("OID: %1\nName: A <name> & more\n").arg(kOid) +
                                 lines + "Last answer: 2023-11-14 22:13:20 (3 s ago)";
        // Every cell of the row has the tip, whatever its column shows.
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(DataTip(r.Data(), 0, column), expected);
        }
        QCOMPARE(QString::fromStdString(d.Value(0)).size() <= 511, true);
    });
}

void TooltipTest::aRowWithoutAnswerAndAStaleOne() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(r.f.Mib("GET,1.3.6.1.2.1.1.3.0,Up,100,s\nGET,1.3.6.1.2.1.1.5.0,Name,,\n"));
        // Before the first answer the tip has the "0" from Load as its value but no Syntax or Time
        // line, as no answer has told the type yet.
        const QString item0 = "OID: 1.3.6.1.2.1.1.3.0\nName: Up\nValue: 0\n";
        const QString scale0 = "Scale: numbers shown \u00F7 100, unit: s\n";
        const QString stale =
            "\nStale: no answer in the last two rounds of polling, or none since Load or Connect";
        QCOMPARE(DataTip(r.Data(), 0), item0 + scale0 + "Last answer: no answer yet" + stale);

        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        d.Tick();
        fake::Queue(Answer("1.3.6.1.2.1.1.3.0", fake::TimeTicks(100)));
        d.Tick();
        r.At(1);
        const QString answered = "OID: 1.3.6.1.2.1.1.3.0\nName: Up\nValue: 1.0\nSyntax: "
                                 "TimeTicks\nTime: 0:00:01.00\n" +
                                 scale0 + "Last answer: 2023-11-14 22:13:20 (1 s ago)";
        QCOMPARE(DataTip(r.Data(), 0), answered);
        d.Ticks(4); // two rounds of two rows without an answer
        r.At(61);
        // Going stale changes only the age and adds the last line; value, syntax and time of the
        // last answer stay. The age goes on in seconds past a minute. The copy is needed because
        // replace() edits the string in place.
        QCOMPARE(DataTip(r.Data(), 0),
                 QString(answered).replace("(1 s ago)", "(61 s ago)") + stale);
        // Below the last row there is no tip.
        QCOMPARE(TipAt(r.Data()->viewport(), QPoint(5, r.Data()->viewport()->height() - 2)),
                 QString());
    });
}

void TooltipTest::aTipOnShowFollowsItsRowsAnswers() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(r.f.Mib("GET,1.3.6.1.2.1.1.3.0,Up,100,s\nGET,1.3.6.1.2.1.1.5.0,Name,,\n"));
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        fake::Queue(Answer("1.3.6.1.2.1.1.3.0", fake::TimeTicks(100)));
        d.Tick();
        const QString shown = DataTip(r.Data(), 0);
        QVERIFY(shown.contains("\nValue: 1.0\n"));
        // QToolTip holds the tip as rich text, so it is turned into plain text before it is
        // compared with what DataTip returned.
        const auto onShow = [] {
            return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
        };
        // Another row's answer leaves it alone; its own row's answer renews it.
        fake::Queue(Answer("1.3.6.1.2.1.1.5.0", fake::Octets("x")));
        d.Tick();
        QCOMPARE(onShow(), shown);
        // The clock moves before the answer arrives, so the renewed tip must have the new time.
        // Its age needs no replacement below: in both tips no time has passed since the answer.
        r.At(2);
        fake::Queue(Answer("1.3.6.1.2.1.1.3.0", fake::TimeTicks(300)));
        d.Tick();
        QCOMPARE(onShow(), QString(shown)
                               .replace("Value: 1.0", "Value: 3.0")
                               .replace("0:00:01.00", "0:00:03.00")
                               .replace("22:13:20", "22:13:22"));
        // A tip of the status field on show is not the Data tip any more.
        const QString status = TipAt(d.Window()->findChild<QLabel*>("IDC_STATUS"), QPoint(2, 2));
        // This answer raises the count that the status tip reports, yet the text on show must stay
        // as it was when the tip opened.
        fake::Queue(Answer("1.3.6.1.2.1.1.3.0", fake::TimeTicks(500)));
        d.Tick();
        QCOMPARE(onShow(), status);
    });
}

void TooltipTest::mibFileAndStatusFields() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        auto* file = d.Window()->findChild<QLabel*>("IDC_MIB_FILE");
        auto* status = d.Window()->findChild<QLabel*>("IDC_STATUS");
        QCOMPARE(TipAt(file, QPoint(2, 2)), QString()); // nothing chosen yet
        QCOMPARE(TipAt(status, QPoint(2, 2)),
                 QStringLiteral("Last answer: none since Connect\nRequests sent since Connect: "
                                "0\nAnswers received since Connect: 0\nNot receiving traps: not "
                                "connected (UDP port 162 opens at Connect)"));

        // A long path with markup characters in the file name: the tip must give it whole and
        // unaltered.
        const std::string name = std::string(120, 'd') + "/items <&>.csv";
        std::filesystem::create_directories(r.f.dir.Path() + "/" + std::string(120, 'd'));
        const std::string path =
            r.f.Mib("GET,1.3.6.1.2.1.1.5.0,Name,,\nGET,1.3.6.1.2.1.1.3.0,Up,,\n", name);
        d.Load(path);
        QCOMPARE(TipAt(file, QPoint(2, 2)), QString::fromStdString(path));

        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        // Each tick sends one request, so these three and the two further down make the 5
        // expected. The clock is set to 10 before the answers are taken in, hence 22:13:30, and
        // reading at 12.5 gives an age of 2 s.
        d.Ticks(3);
        fake::Queue(Answer("1.3.6.1.2.1.1.5.0", fake::Octets("x")));
        fake::Queue(Answer("1.3.6.1.2.1.1.6.0", fake::Octets("no item"))); // counts all the same
        fake::Queue(Trap(kSetEvent, {}));                                  // a trap is no answer
        r.At(10);
        d.Ticks(2);
        r.At(12.5);
        QCOMPARE(TipAt(status, QPoint(2, 2)),
                 QStringLiteral("Last answer: 2023-11-14 22:13:30 (2 s ago)\nRequests sent since "
                                "Connect: 5\nAnswers received since Connect: 2\nReceiving traps "
                                "on UDP port 162"));

        // Connecting again starts both counts and the last answer afresh, even to the same
        // address.
        d.Connect();
        QCOMPARE(TipAt(status, QPoint(2, 2)),
                 QStringLiteral("Last answer: none since Connect\nRequests sent since Connect: "
                                "0\nAnswers received since Connect: 0\nReceiving traps on UDP "
                                "port 162"));

        // A trap port that another program holds: said for as long as it lasts.
        fake::SetTrapPortError(EADDRINUSE);
        d.Connect();
        QVERIFY(TipAt(status, QPoint(2, 2))
                    .endsWith(QStringLiteral("\nNot receiving traps: port 162 in use")));
        fake::SetTrapPortError(EACCES);
        d.Connect();
        QVERIFY(
            TipAt(status, QPoint(2, 2))
                .endsWith(QStringLiteral("\nNot receiving traps: no permission to use port 162")));
        // With the error gone, the next Connect receives traps again; an earlier failure must not
        // stick.
        fake::SetTrapPortError(0);
        d.Connect();
        QVERIFY(TipAt(status, QPoint(2, 2))
                    .endsWith(QStringLiteral("\nReceiving traps on UDP port 162")));
    });
}

// Supplies main(). The .moc include has to follow because the Q_OBJECT class is declared in a
// source file, not in a header.
QTEST_MAIN(TooltipTest)
#include "TooltipTest.moc"

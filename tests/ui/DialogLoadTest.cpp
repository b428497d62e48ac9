// The Load command and the Events list, through the real dialog: the file
// dialog and the boxes answered by test presenters.
#include "tests/support/BoxRecorder.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/MibSamples.h"
#include "tests/support/TempDir.h"
#include "tests/ui/DialogTest.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Three GET records, one of them with its last two fields empty, and a TRAP record that gives a
// name to the event which some tests raise.
const std::string kThreeGets = "GET,1.3.6.1.2.1.1.3.0,Up time,100,s\n"
                               "GET,1.3.6.1.2.1.1.5.0,System name,,\n"
                               "GET,1.3.6.1.2.1.2.2.1.10.1,Octets in,1,bytes\n"
                               "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.1,Mains failure\n";

// The rows the data list shows for kThreeGets: OID, name, value and unit, with "0" as the value
// before any poll. The number in the fourth field of a record is not shown, and the TRAP record
// adds no row.
const QStringList kThreeRows = {"1.3.6.1.2.1.1.3.0|Up time|0|s", "1.3.6.1.2.1.1.5.0|System name|0|",
                                "1.3.6.1.2.1.2.2.1.10.1|Octets in|0|bytes"};

void ClickLoad(AgentMonitorDlgTestAccess& d) {
    QTest::mouseClick(d.Find<QPushButton>("IDC_LOAD"), Qt::LeftButton);
}

} // namespace

// A first load fills the dialog, then a second one is cancelled; path, rows, values, poll position
// and item count all have to stay.
void DialogTest::loadCancelChangesNothing() {
    TempDir dir;
    BoxRecorder boxes;
    FileDialogAnswer files(dir.Write("first.csv", kThreeGets));
    // Declared after the recorder and the file dialog's answer, so the dialog is destroyed before
    // them.
    CAgentMonitorDlg dlg;
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        ClickLoad(d);
        QCOMPARE(d.Rows("IDC_DATA_LIST"), kThreeRows);
        // A load puts the poll position back to 0 and the values to "0". Moving both away first
        // makes a reload visible that should not have happened.
        d.SetPollIndex(2);
        d.SetValueText(1, "SNMPv2");

        files.SetPath("");
        ClickLoad(d);
        // Two requests prove that the second click did open the file dialog, so the unchanged
        // state below is not just a click that went nowhere.
        QCOMPARE(files.Requests().size(), std::size_t(2));
        QCOMPARE(d.Text("IDC_MIB_FILE"), QString::fromStdString(dir.Path() + "/first.csv"));
        QCOMPARE(d.Rows("IDC_DATA_LIST")[1],
                 QStringLiteral("1.3.6.1.2.1.1.5.0|System name|SNMPv2|"));
        QCOMPARE(d.PollIndex(), 2);
        QCOMPARE(d.Config().GetItemCount(), 3);
    });
    QVERIFY(boxes.Boxes().empty());
    // What the file dialog was asked for.
    const FileDialogRequest& request = files.Requests().front();
    QVERIFY(request.openFileDialog);
    QCOMPARE(request.filters.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(request.filters[0].description),
             QStringLiteral("MIB file(*.csv)"));
    QCOMPARE(request.filters[0].patterns, std::vector<std::string>{"*.csv"});
    QCOMPARE(request.flags, DWORD(OFN_HIDEREADONLY)); // nothing insists that the file exists
    QVERIFY(request.defaultExtension.empty() && request.fileName.empty());
    QVERIFY(request.owner == &dlg);
}

// A file that cannot be opened changes the path label, resets values and poll position and shows
// one error box, but the records of the file before it stay loaded, as does the active event.
void DialogTest::loadMissingFileKeepsTablesAndShowsWholePath() {
    TempDir dir;
    // Longer than 260 characters: held whole all the same.
    const std::string missing =
        dir.Path() + "/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/missing.csv";
    // The fixed parts make 254 characters, so the folder's own path has to add at least 7. This
    // check guards the premise of the test against a very short temporary path.
    QVERIFY(missing.size() > 260);
    QString labelWhileBoxOpen;
    CAgentMonitorDlg dlg;
    // The callback runs while a box is up and reads the label from the widget itself, as the
    // access object exists only inside RunDialog's function. It refers to `dlg`, so the recorder
    // is declared after it.
    BoxRecorder boxes([&](const char*) {
        labelWhileBoxOpen = QString(dlg.GetSafeWidget()
                                        ->findChild<QWidget*>(QStringLiteral("IDC_MIB_FILE"))
                                        ->property("text")
                                        .toString());
    });
    FileDialogAnswer files(dir.Write("first.csv", kThreeGets));
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        ClickLoad(d);
        d.SetValueText(0, "12.5");
        d.SetPollIndex(2);
        // An active event has to be there before the failed load, to show afterwards that it kept
        // its row and its name.
        QVERIFY(d.Config().AddEvent("1.3.6.1.4.1.476.1.42.3.4.1.1"));
        d.RefreshEventList();

        files.SetPath(missing);
        ClickLoad(d);
        QCOMPARE(d.Text("IDC_MIB_FILE"), QString::fromStdString(missing));
        QCOMPARE(d.Rows("IDC_DATA_LIST"), kThreeRows); // rebuilt, values back at "0"
        QCOMPARE(d.PollIndex(), 0);
        QCOMPARE(d.Rows("IDC_EVENT_LIST"),
                 QStringList{"1.3.6.1.4.1.476.1.42.3.4.1.1|Mains failure"});
    });
    // Exactly one box, compared as a whole: the text has to match the program's spelling letter by
    // letter, with the path uncut.
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Cann't open config file " + missing});
    // Index 0 exists here, because a failed comparison above would have left the function already.
    QCOMPARE(boxes.Boxes()[0].type, MB_ICONERROR);
    // The label already showed the path while the box was up.
    QCOMPARE(labelWhileBoxOpen, QString::fromStdString(missing));
}

// An empty file is a valid one, unlike a missing one: it opens without a box and its lack of
// records replaces what was loaded, so even the active event disappears.
void DialogTest::loadEmptyFileEmptiesBothLists() {
    TempDir dir;
    BoxRecorder boxes;
    FileDialogAnswer files(dir.Write("first.csv", kThreeGets));
    CAgentMonitorDlg dlg;
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        ClickLoad(d);
        QVERIFY(d.Config().AddEvent("1.3.6.1.4.1.476.1.42.3.4.1.1"));
        d.RefreshEventList();
        // Makes sure there is a row to lose; otherwise the empty list at the end would prove
        // nothing.
        QCOMPARE(d.Rows("IDC_EVENT_LIST").size(), 1);

        files.SetPath(dir.Write("empty.csv", ""));
        ClickLoad(d);
        QCOMPARE(d.Text("IDC_MIB_FILE"), QString::fromStdString(dir.Path() + "/empty.csv"));
        QCOMPARE(d.Rows("IDC_DATA_LIST"), QStringList{});
        QCOMPARE(d.Rows("IDC_EVENT_LIST"), QStringList{});
    });
    QVERIFY(boxes.Boxes().empty());
}

// A file of 100 GET records brings up the box about the limit once, yet all 100 rows are shown.
// The test holds both halves of that behaviour.
void DialogTest::loadHundredGetRecords() {
    TempDir dir;
    BoxRecorder boxes;
    FileDialogAnswer files(dir.Write("hundred.csv", ManyRecords("GET", 100)));
    CAgentMonitorDlg dlg;
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        ClickLoad(d);
        const QStringList rows = d.Rows("IDC_DATA_LIST");
        QCOMPARE(rows.size(), 100);
        // Row i shows GET item i.
        for (int i = 0; i < rows.size(); ++i) {
            // %1 stands twice in the pattern and both are filled with i: row 7 reads "1.7|n7|0|u".
            QCOMPARE(rows[i], QStringLiteral("1.%1|n%1|0|u").arg(i));
        }
    });
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"GET items must be less than 100"});
}

// The second file is shorter and repeats one OID under another name, so rows that were appended,
// merged or left over would all show up in the comparison.
void DialogTest::loadingTwiceReplacesTheRows() {
    TempDir dir;
    BoxRecorder boxes;
    FileDialogAnswer files(dir.Write("first.csv", kThreeGets));
    CAgentMonitorDlg dlg;
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        ClickLoad(d);
        QCOMPARE(d.Rows("IDC_DATA_LIST"), kThreeRows);
        d.SetPollIndex(2);
        files.SetPath(dir.Write("second.csv", "GET,1.3.6.1.2.1.1.6.0,Location,,\n"
                                              "GET,1.3.6.1.2.1.1.3.0,Up again,10,cs\n"));
        ClickLoad(d);
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // comma inside the braces.
        QCOMPARE(d.Rows("IDC_DATA_LIST"),
                 (QStringList{"1.3.6.1.2.1.1.6.0|Location|0|", "1.3.6.1.2.1.1.3.0|Up again|0|cs"}));
        QCOMPARE(d.Text("IDC_MIB_FILE"), QString::fromStdString(dir.Path() + "/second.csv"));
        QCOMPARE(d.PollIndex(), 0);
    });
    QVERIFY(boxes.Boxes().empty());
}

// Valid UTF-8 comes out as its characters in the path, the data list and the Events list. The lone
// byte B0 is no valid UTF-8 and shows as the replacement character U+FFFD. Its literal is split
// before the C, which would otherwise be read as a further hex digit of the escape.
void DialogTest::loadShowsBytesAsUtf8() {
    TempDir dir;
    BoxRecorder boxes;
    // A UTF-8 name, a unit written in Latin-1 (not UTF-8) and markup.
    FileDialogAnswer files(dir.Write("\xC3\xA9t\xC3\xA9.csv",
                                     "GET,1.3.6.1.4.1.9.1,Temp\xC3\xA9rature,10,\xB0"
                                     "C\n"
                                     "TRAP,1.3.6.1.4.1.9.2,<b>Fan</b> \xE9\x9D\x9E 100%\n"));
    CAgentMonitorDlg dlg;
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        ClickLoad(d);
        QCOMPARE(d.Rows("IDC_DATA_LIST"),
                 QStringList{QStringLiteral("1.3.6.1.4.1.9.1|Temp\u00e9rature|0|\uFFFDC")});
        QCOMPARE(d.Text("IDC_MIB_FILE"),
                 QString::fromStdString(dir.Path()) + QStringLiteral("/\u00e9t\u00e9.csv"));
        QVERIFY(d.Config().AddEvent("1.3.6.1.4.1.9.2"));
        d.RefreshEventList();
        // The tags and the percent sign have to arrive as plain text, neither rendered nor taken
        // as a format.
        QCOMPARE(d.Rows("IDC_EVENT_LIST"),
                 QStringList{QStringLiteral("1.3.6.1.4.1.9.2|<b>Fan</b> \u975e 100%")});
    });
    QVERIFY(boxes.Boxes().empty());
}

void DialogTest::eventsListShowsNewestFirst() {
    TempDir dir;
    BoxRecorder boxes;
    // 1.1.1 is listed twice on purpose: the rows below expect "A", so the first record gives the
    // name.
    FileDialogAnswer files(dir.Write("traps.csv", "TRAP,1.1.1,A\n"
                                                  "TRAP,1.1.2,B\n"
                                                  "TRAP,1.1.3,C\n"
                                                  "TRAP,1.1.1,A again\n"
                                                  "TRAP,1.1.4,D\n"));
    CAgentMonitorDlg dlg;
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        d.RefreshEventList();
        QCOMPARE(d.Rows("IDC_EVENT_LIST"), QStringList{});
        // An event is accepted only when a loaded TRAP record has its OID, so before the load even
        // 1.1.1 is refused.
        QVERIFY(!d.Config().AddEvent("1.1.1")); // nothing loaded yet

        ClickLoad(d);
        struct Step {
            const char* action;
            const char* oid;
            bool changed;
            QStringList rows;
        };
        // The steps build on each other, each one starting from the rows the step before it left,
        // so their order matters. The refused ones cover an event already active, an OID missing
        // from the file, an OID with a trailing blank, which shows that the match is exact, and
        // the removal of an event that is no longer active.
        const Step steps[] = {
            {"add", "1.1.1", true, {"1.1.1|A"}},
            {"add", "1.1.2", true, {"1.1.2|B", "1.1.1|A"}},
            {"add", "1.1.3", true, {"1.1.3|C", "1.1.2|B", "1.1.1|A"}},
            {"add", "1.1.1", false, {"1.1.3|C", "1.1.2|B", "1.1.1|A"}}, // not moved to the top
            {"remove", "1.1.2", true, {"1.1.3|C", "1.1.1|A"}},
            {"add", "1.1.4", true, {"1.1.4|D", "1.1.3|C", "1.1.1|A"}},
            {"add", "1.1.9", false, {"1.1.4|D", "1.1.3|C", "1.1.1|A"}},
            {"add", "1.1.4 ", false, {"1.1.4|D", "1.1.3|C", "1.1.1|A"}},
            {"remove", "1.1.2", false, {"1.1.4|D", "1.1.3|C", "1.1.1|A"}},
            {"remove", "1.1.4", true, {"1.1.3|C", "1.1.1|A"}},
            {"remove", "1.1.1", true, {"1.1.3|C"}},
            {"remove", "1.1.3", true, {}},
        };
        for (const Step& step : steps) {
            // All steps fail at the same source line, so the message has to say which one it was.
            const QString trace = QStringLiteral("%1 %2").arg(step.action, step.oid);
            const bool add = std::string(step.action) == "add";
            const BOOL changed =
                add ? d.Config().AddEvent(step.oid) : d.Config().RemoveEvent(step.oid);
            QVERIFY2(changed == (step.changed ? TRUE : FALSE), qPrintable(trace));
            // The list is refreshed after refused steps too, so a change made in spite of the
            // refusal would be seen.
            d.RefreshEventList();
            QVERIFY2(d.Rows("IDC_EVENT_LIST") == step.rows,
                     qPrintable(trace + ": " + d.Rows("IDC_EVENT_LIST").join(", ")));
        }
    });
    QVERIFY(boxes.Boxes().empty());
}

// Copying and exporting the lists in the real dialog: the clipboard after
// each entry of the context menu and after Ctrl+C and Ctrl+A, and the CSV
// file read back by Python's csv module.
#include "desk/ListActions.h"
#include "desk/ListText.h"
#include "desk/TrapLogFeature.h"
#include "history/ValueText.h"
#include "record/AlarmTimes.h"
#include "record/LogText.h"
#include "tests/desk/DataListRig.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/Process.h"

#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// These must match the two TRAP lines of kMib, which give the alarms their names.
constexpr const char* kX = "1.3.6.1.4.1.476.1.42.3.4.1.1";
constexpr const char* kY = "1.3.6.1.4.1.476.1.42.3.4.1.2";

// Three rows whose texts need quoting: a quote and a tab, a line break, a
// comma and letters beyond ASCII.
constexpr const char* kMib = "GET,1.3.6.1.2.1.1.5.0,System \"name\",,\n"
                             "GET,1.3.6.1.2.1.1.1.0,Description,,\n"
                             "GET,1.3.6.1.2.1.2.2.1.10.1,Octets; in,1,bytes\n"
                             "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.1,Temp\xC3\xA9rature high\n"
                             "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.2,Humidity low\n";
const QStringList kHeadings = {"OID", "Name", "Value", "Unit"};
// What the Data list shows after Fill, in the order of the GET lines in kMib. A change to kMib or
// to the answers queued in Fill needs the same change here.
const QList<QStringList> kRows = {
    {"1.3.6.1.2.1.1.5.0", "System \"name\"", "say \"hi\"\tthere", ""},
    {"1.3.6.1.2.1.1.1.0", "Description", "two\nlines, \xC3\xA9t\xC3\xA9", ""},
    {"1.3.6.1.2.1.2.2.1.10.1", "Octets; in", "4294967295", "bytes"},
};

// Brings the dialog to the state most tests start from: three rows holding the values of kRows,
// and two active alarms. The file is loaded and the connection made before any answer is queued.
void Fill(AgentMonitorDlgTestAccess& d, DataListRig& r) {
    d.Load(r.f.Mib(kMib));
    d.SetTarget(127, 0, 0, 1);
    d.Connect();
    fake::Queue(Answer("1.3.6.1.2.1.1.5.0", fake::Octets("say \"hi\"\tthere")));
    fake::Queue(Answer("1.3.6.1.2.1.1.1.0", fake::Octets("two\nlines, \xC3\xA9t\xC3\xA9")));
    d.Tick();
    // The largest 32-bit counter value; handled as a signed number it would come out as -1.
    fake::Queue(Answer("1.3.6.1.2.1.2.2.1.10.1", fake::Counter32(4294967295u)));
    // One trap sets both alarms. The Events list puts the newest on top, so kY, named last,
    // becomes row 0 and kX row 1.
    fake::Queue(Trap(kSetEvent, {kX, kY}));
    d.Tick();
}

// Turns a menu into text that can be compared at once: a separator becomes "-", and a disabled
// entry gets " (off)" at its end, as in "&Copy\tCtrl+C (off)". The mnemonic and the shortcut stay
// in the text, so they are checked too.
QStringList Texts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + (action->isEnabled() ? "" : " (off)"));
    }
    return texts;
}

// Runs the entry of the list's context menu whose text starts with `text`.
bool Choose(DataListRig& r, desk::List list, const QString& text) {
    // The menu is built anew for each choice, so its entries reflect the selection at this moment.
    // It is destroyed on return, after the action has run.
    std::unique_ptr<QMenu> menu = r.desk.MenuFor(list);
    for (QAction* action : menu->actions()) {
        // A disabled entry is passed over, so false means that the entry is absent or off. True
        // says only that it was triggered, not that its work succeeded.
        if (action->text().startsWith(text) && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}

// Makes exactly these rows the selection, in whatever order they are given; an empty list leaves
// nothing selected. It goes through the selection model because selectRow would replace the row
// chosen before it.
void Select(QTableWidget* view, std::initializer_list<int> rows) {
    view->clearSelection();
    for (const int row : rows) {
        // The index names just the first cell; the Rows flag widens the selection to the whole
        // row.
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// As an operator presses them: in the list, with the dialog the active window.
void Keys(QTableWidget* view, Qt::Key key) {
    // A failed check here returns from Keys alone: the test is marked as failed, but the caller
    // carries on.
    QVERIFY(QTest::qWaitForWindowActive(view->window()));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, key, Qt::ControlModifier);
}

// A CSV file as Python's csv module reads it: its records, or the error.
QList<QStringList> ReadCsv(const QString& path, QString& error) {
    // newline='' leaves line breaks to the csv module, and the strict settings turn bad quoting or
    // invalid UTF-8 into an error. The records come back as JSON, so tabs, quotes and line breaks
    // inside a field survive the trip.
    const kit::Ran python = kit::RunProgram(
        {"/usr/bin/python3", "-c",
         "import csv, json, sys\n"
         "with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:\n"
         "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
         path.toStdString()});
    QList<QStringList> records;
    // The error is written only on failure. A caller's string that starts empty and stays empty
    // therefore means the file was read.
    if (python.status != 0) {
        error = QString::fromStdString(python.err);
        return records;
    }
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(python.out));
    for (const QJsonValue& record : json.array()) {
        QStringList fields;
        for (const QJsonValue& field : record.toArray()) {
            fields << field.toString();
        }
        records << fields;
    }
    return records;
}

// The file as it is on disk, opened in binary so that line endings stay untouched. A file that
// cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

// Each test builds its own rig and does its checks inside the steps given to Run, while the dialog
// is up. The entries are chosen through Choose, and the result is read from the clipboard or from
// the file written.
class ListActionsTest : public QObject {
    Q_OBJECT

private slots:
    void menusOfBothLists();
    void copyFromTheMenu();
    void ctrlCAndCtrlADoTheSame();
    void nothingSelectedCopiesNothing();
    void eventsListCopies();
    void exportAsCsvReadsBack();
    void exportThatCannotWriteSaysSo();
    void exportIsSafeForSpreadsheetsAndPrivate();
    void exportsSayWhatTheTooltipsSay();
};

void ListActionsTest::menusOfBothLists() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        // Before a file is loaded the list has no rows, so there is nothing to copy, select,
        // export or chart a history of.
        QCOMPARE(Texts(r.desk.MenuFor(desk::List::Data).get()),
                 (QStringList{"&Copy\tCtrl+C (off)", "Copy &value (off)", "Copy &OID (off)", "-",
                              "Select &all\tCtrl+A (off)", "-",
                              QStringLiteral("&Export as CSV\u2026 (off)"), "-",
                              QStringLiteral("&History\u2026\tCtrl+H (off)")}));
        Fill(d, r);
        Select(r.Data(), {1});
        QCOMPARE(Texts(r.desk.MenuFor(desk::List::Data).get()),
                 (QStringList{"&Copy\tCtrl+C", "Copy &value", "Copy &OID", "-",
                              "Select &all\tCtrl+A", "-", QStringLiteral("&Export as CSV\u2026"),
                              "-", QStringLiteral("&History\u2026\tCtrl+H")}));
        // The Events list has rows but no selection: the copy entries are off while Select all and
        // Export are on. It has no value column, hence no "Copy value", and no History.
        QCOMPARE(Texts(r.desk.MenuFor(desk::List::Events).get()),
                 (QStringList{"&Copy\tCtrl+C (off)", "Copy &OID (off)", "-", "Select &all\tCtrl+A",
                              "-", QStringLiteral("&Export as CSV\u2026")}));
        QCOMPARE(r.desk.MenuFor(desk::List::Data)->accessibleName(),
                 QStringLiteral("Data list actions"));
        QCOMPARE(r.desk.MenuFor(desk::List::Events)->accessibleName(),
                 QStringLiteral("Events list actions"));
    });
}

void ListActionsTest::copyFromTheMenu() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Fill(d, r);
        // Cells gives the plain texts; the quotes seen in the clipboard below are added by the
        // copy.
        QCOMPARE(desk::Cells(*r.Data(), 1), kRows[1]);
        Select(r.Data(), {1});
        QVERIFY(Choose(r, desk::List::Data, "&Copy\t"));
        // Part of the list is copied without headings. The value is quoted for its line break, the
        // empty unit leaves a tab at the end, and no line break follows the last row.
        QCOMPARE(Clipboard(), QStringLiteral("1.3.6.1.2.1.1.1.0\tDescription\t\"two\nlines, "
                                             "\u00E9t\u00E9\"\t"));
        // Selected from the bottom up, yet copied in the list's order: row 0 comes before row 2.
        Select(r.Data(), {2, 0});
        QVERIFY(Choose(r, desk::List::Data, "&Copy\t"));
        // A field holding a quote or a tab is put in quotes and its own quotes are doubled, so say
        // "hi" becomes "say ""hi"" with the rest of the field. The semicolon in "Octets; in"
        // separates nothing here and needs no quotes.
        QCOMPARE(Clipboard(),
                 QStringLiteral("1.3.6.1.2.1.1.5.0\t\"System \"\"name\"\"\"\t\"say "
                                "\"\"hi\"\"\tthere\"\t\n"
                                "1.3.6.1.2.1.2.2.1.10.1\tOctets; in\t4294967295\tbytes"));
        // A single column is copied without quoting, one value after another, even where the value
        // holds a quote and a tab.
        QVERIFY(Choose(r, desk::List::Data, "Copy &value"));
        QCOMPARE(Clipboard(), QStringLiteral("say \"hi\"\tthere\n4294967295"));
        QVERIFY(Choose(r, desk::List::Data, "Copy &OID"));
        QCOMPARE(Clipboard(), QStringLiteral("1.3.6.1.2.1.1.5.0\n1.3.6.1.2.1.2.2.1.10.1"));

        // Every row selected: the column headings come first.
        QVERIFY(Choose(r, desk::List::Data, "Select &all"));
        QCOMPARE(desk::SelectedRows(*r.Data()), (QList<int>{0, 1, 2}));
        QVERIFY(Choose(r, desk::List::Data, "&Copy\t"));
        QCOMPARE(Clipboard(),
                 QStringLiteral(
                     "OID\tName\tValue\tUnit\n"
                     "1.3.6.1.2.1.1.5.0\t\"System \"\"name\"\"\"\t\"say \"\"hi\"\"\tthere\"\t\n"
                     "1.3.6.1.2.1.1.1.0\tDescription\t\"two\nlines, \u00E9t\u00E9\"\t\n"
                     "1.3.6.1.2.1.2.2.1.10.1\tOctets; in\t4294967295\tbytes"));
    });
}

void ListActionsTest::ctrlCAndCtrlADoTheSame() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Fill(d, r);
        QTableWidget* data = r.Data();
        Select(data, {0, 2});
        // If Ctrl+C did nothing, this text would remain and differ from what the menu copies.
        QGuiApplication::clipboard()->setText("before");
        Keys(data, Qt::Key_C);
        // Kept now, because the menu's Copy is about to overwrite the clipboard.
        const QString keys = Clipboard();
        QVERIFY(Choose(r, desk::List::Data, "&Copy\t"));
        QCOMPARE(keys, Clipboard());
        QVERIFY(keys.contains('\n')); // both rows, not the one cell under the cursor

        // Starts from one row, so that Ctrl+A has something to add.
        Select(data, {1});
        Keys(data, Qt::Key_A);
        QCOMPARE(desk::SelectedRows(*data), (QList<int>{0, 1, 2}));
        Keys(data, Qt::Key_C);
        QVERIFY(Clipboard().startsWith("OID\tName\tValue\tUnit\n"));
        // One break after the headings, two between the three rows and one inside the second row's
        // value make 4; the last row ends without one.
        QCOMPARE(Clipboard().count('\n'), 4); // the headings, three rows, one line break inside
        // The values are what the dialog wrote; nothing was changed by copying.
        QCOMPARE(d.Values(),
                 (std::vector<std::string>{"say \"hi\"\tthere", "two\nlines, \xC3\xA9t\xC3\xA9",
                                           "4294967295"}));
    });
}

void ListActionsTest::nothingSelectedCopiesNothing() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Fill(d, r);
        QTableWidget* data = r.Data();
        // NoUpdate moves the cursor to the value in row 1 without selecting it. A table view by
        // itself copies the current cell on Ctrl+C, which is what must not happen here.
        data->setCurrentCell(1, 2, QItemSelectionModel::NoUpdate);
        data->clearSelection();
        QGuiApplication::clipboard()->setText("before");
        Keys(data, Qt::Key_C);
        QCOMPARE(Clipboard(), QStringLiteral("before")); // not the cell under the cursor
        // With nothing selected the entry is off, so Choose finds nothing to trigger.
        QVERIFY(!Choose(r, desk::List::Data, "&Copy\t"));
    });
}

void ListActionsTest::eventsListCopies() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Fill(d, r);
        QTableWidget* events = r.List(desk::List::Events);
        QCOMPARE(events->rowCount(), 2);
        Keys(events, Qt::Key_A);
        Keys(events, Qt::Key_C);
        // Both rows are selected, so the headings lead here too. The alarm set last stands first,
        // and neither name needs quotes: spaces and accented letters are no reason for them.
        QCOMPARE(
            Clipboard(),
            QStringLiteral("OID\tName\n%1\tHumidity low\n%2\tTemp\u00E9rature high").arg(kY, kX));
        Select(events, {1});
        QVERIFY(Choose(r, desk::List::Events, "Copy &OID"));
        QCOMPARE(Clipboard(), QString(kX));
        // Ctrl+A in the Events list selects there, not in the Data list.
        r.Data()->clearSelection();
        // The Data list is cleared just before, so a selection found there afterwards could only
        // come from this key.
        Keys(events, Qt::Key_A);
        QVERIFY(desk::SelectedRows(*r.Data()).isEmpty());
    });
}

void ListActionsTest::exportAsCsvReadsBack() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Fill(d, r);
        const std::string path = r.f.dir.Path() + "/out.csv";
        // It answers the export's file dialog with this path and keeps each request for the checks
        // below.
        FileDialogAnswer answer(path);
        QVERIFY(Choose(r, desk::List::Data, "&Export"));
        QCOMPARE(answer.Requests().size(), std::size_t{1});
        const FileDialogRequest& request = answer.Requests()[0];
        QVERIFY(!request.openFileDialog);
        QCOMPARE(request.defaultExtension, std::string("csv"));
        QCOMPARE(request.fileName, std::string("data.csv"));
        // The file dialog itself asks before a file is replaced, so no message box is expected
        // when the second export writes over the first.
        QVERIFY(request.flags & OFN_OVERWRITEPROMPT);
        QCOMPARE(request.filters.size(), std::size_t{2});
        QCOMPARE(request.filters[0].description, std::string("CSV files (*.csv)"));
        QCOMPARE(request.filters[1].description, std::string("All files (*)"));
        QVERIFY(r.f.boxes.Boxes().empty());

        const std::string bytes = Bytes(path);
        // The raw bytes are checked as well because the csv reader would accept other line endings
        // too. Searching backwards from position 0 can match only at the start of the file.
        QVERIFY(bytes.rfind("OID,Name,Value,Unit,Stale,Exported\r\n", 0) == 0);
        QVERIFY(bytes.find("\xC3\xA9t\xC3\xA9") != std::string::npos); // UTF-8
        // The last record is ended like the others, unlike the clipboard text.
        QCOMPARE(bytes.substr(bytes.size() - 2), std::string("\r\n"));
        QString error;
        // Beyond the list's columns: stale or not, and when it was exported.
        QList<QStringList> expected{kHeadings + QStringList{"Stale", "Exported"}};
        // The rig's clock has not been moved, so each row carries the same export time; the values
        // have just arrived, so none is stale.
        for (const QStringList& row : kRows) {
            expected << row + QStringList{"no", "2023-11-14 22:13:20.000"};
        }
        QCOMPARE(ReadCsv(QString::fromStdString(path), error), expected);
        QCOMPARE(error, QString());

        // The Events list, over the same file.
        answer.SetPath(path);
        QVERIFY(Choose(r, desk::List::Events, "&Export"));
        QCOMPARE(answer.Requests().back().fileName, std::string("events.csv"));
        // The two events replace the longer Data export completely, or its rows would turn up
        // here. Nothing supplies alarm times in this test, so Raised is empty and the count is 0
        // although both alarms are active.
        QCOMPARE(ReadCsv(QString::fromStdString(path), error),
                 (QList<QStringList>{{"OID", "Name", "Raised", "Set count"},
                                     {kY, "Humidity low", "", "0"},
                                     {kX, QStringLiteral("Temp\u00E9rature high"), "", "0"}}));

        // Cancel writes nothing.
        std::filesystem::remove(path);
        answer.SetPath("");
        // Choose still returns true on Cancel, because the entry did run. The file was removed
        // first, so its absence shows that nothing was written.
        QVERIFY(Choose(r, desk::List::Data, "&Export"));
        QVERIFY(!std::filesystem::exists(path));
        QVERIFY(r.f.boxes.Boxes().empty());
    });
}

void ListActionsTest::exportThatCannotWriteSaysSo() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Fill(d, r);
        // The folder does not exist, so the file cannot be created.
        const std::string path = r.f.dir.Path() + "/no such folder/out.csv";
        FileDialogAnswer answer(path);
        QVERIFY(Choose(r, desk::List::Data, "&Export"));
        QCOMPARE(r.f.boxes.Boxes().size(), std::size_t{1});
        const BoxRecorder::Box& box = r.f.boxes.Boxes()[0];
        // Only the start of the message is compared; the reason after the colon is left open.
        QVERIFY2(box.text.rfind("Cannot write " + path + ": ", 0) == 0, box.text.c_str());
        QCOMPARE(box.type, UINT(MB_OK | MB_ICONERROR));
        QVERIFY(!std::filesystem::exists(path));
    });
}

void ListActionsTest::exportIsSafeForSpreadsheetsAndPrivate() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        // A file of its own instead of Fill: two values a spreadsheet would run as formulas, and a
        // negative number whose minus sign could be mistaken for the start of one.
        d.Load(r.f.Mib("GET,1.3.6.1.2.1.1.5.0,Name,,\nGET,1.3.6.1.2.1.1.1.0,Description,,\n"
                       "GET,1.3.6.1.2.1.1.7.0,Services,,\n"));
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        fake::Queue(Answer("1.3.6.1.2.1.1.5.0",
                           fake::Octets("=HYPERLINK(\"http://127.0.0.1/\",\"open\")")));
        fake::Queue(Answer("1.3.6.1.2.1.1.1.0", fake::Octets("@SUM(A1:A9)")));
        fake::Queue(Answer("1.3.6.1.2.1.1.7.0", fake::Integer(-12)));
        d.Tick();
        const std::string path = r.f.dir.Path() + "/new.csv";
        FileDialogAnswer answer(path);
        // Under this mask a plainly created file would be readable by everyone (0644), so the
        // owner-only mode found below must come from the export. The old mask is put back after
        // the last export.
        const mode_t mask = ::umask(022);
        QVERIFY(Choose(r, desk::List::Data, "&Export"));
        QString error;
        const QList<QStringList> records = ReadCsv(QString::fromStdString(path), error);
        QCOMPARE(error, QString());
        // The headings and three rows. Record 0 is the headings, so list row 0 is record 1, and
        // field 2 is the value.
        QCOMPARE(records.size(), 4);
        // The apostrophe before a formula; a negative number stays a number.
        QCOMPARE(records[1][2], QStringLiteral("'=HYPERLINK(\"http://127.0.0.1/\",\"open\")"));
        QCOMPARE(records[2][2], QStringLiteral("'@SUM(A1:A9)"));
        QCOMPARE(records[3][2], QStringLiteral("-12"));
        // The clipboard gets the text as it is.
        Select(r.Data(), {0});
        QVERIFY(Choose(r, desk::List::Data, "Copy &value"));
        QCOMPARE(Clipboard(), QStringLiteral("=HYPERLINK(\"http://127.0.0.1/\",\"open\")"));

        // Created for its owner only; a file that was there keeps its mode.
        QCOMPARE(std::filesystem::status(path).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        const std::string shared = r.f.dir.Write("shared.csv", "old\r\n");
        // 0640 differs both from the mode of a new export and from what the mask would give, so
        // either one would be noticed.
        std::filesystem::permissions(shared, std::filesystem::perms(0640));
        answer.SetPath(shared);
        QVERIFY(Choose(r, desk::List::Data, "&Export"));
        ::umask(mask);
        // The clock has not moved between the two exports, so even the Exported column is the
        // same.
        QCOMPARE(ReadCsv(QString::fromStdString(shared), error), records);
        QCOMPARE(std::filesystem::status(shared).permissions(), std::filesystem::perms(0640));
        QVERIFY(r.f.boxes.Boxes().empty());
    });
}

void ListActionsTest::exportsSayWhatTheTooltipsSay() {
    DataListRig r;
    auto trapLog = std::make_unique<desk::TrapLogFeature>();
    // Taken before the feature is handed to the desk. Moving the unique_ptr leaves the object
    // where it is, so the reference stays good for as long as the desk keeps the feature.
    const record::AlarmTimes& times = trapLog->Times();
    r.features.listActions->UseAlarmTimes(&times);
    r.desk.Add(std::move(trapLog));
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Fill(d, r);
        // Fill has already set this alarm once, so this second set, with no clear between, brings
        // its count to 2.
        fake::Queue(Trap(kSetEvent, {kX}));
        // The length is given because a string built from the literal alone would end at the NUL
        // and hold just "ab".
        fake::Queue(Answer("1.3.6.1.2.1.1.5.0", fake::Octets(std::string("ab\0cd", 5))));
        d.Tick();
        const std::string path = r.f.dir.Path() + "/events.csv";
        FileDialogAnswer answer(path);
        QVERIFY(Choose(r, desk::List::Events, "&Export"));
        QString error;
        const QList<QStringList> events = ReadCsv(QString::fromStdString(path), error);
        QCOMPARE(error, QString());
        QCOMPARE(events.size(), 3);
        // Humidity low: set once; the temperature twice (the second while active).
        const record::AlarmTime* x = times.Find(kX);
        const record::AlarmTime* y = times.Find(kY);
        // Find returns a pointer, so both are checked before the times are read through them.
        QVERIFY(x != nullptr && y != nullptr);
        QCOMPARE(events[1],
                 (QStringList{kY, "Humidity low",
                              QString::fromStdString(record::LocalTime(y->raisedMicros)), "1"}));
        QCOMPARE(events[2][2], QString::fromStdString(record::LocalTime(x->raisedMicros)));
        QCOMPARE(events[2][3], QStringLiteral("2"));
        // The tooltip's text must hold the very time that stands in the exported row.
        QVERIFY(QString::fromStdString(record::AlarmTimeText(*x))
                    .contains(QStringLiteral("Raised ") + events[2][2]));

        // A value with a NUL: the list shows it up to the NUL, the file whole.
        QCOMPARE(d.Value(0), std::string("ab"));
        // Moves the rig's clock to 30 seconds after its start, which turns the export time from
        // 22:13:20 into 22:13:50.
        r.At(30);
        answer.SetPath(path);
        QVERIFY(Choose(r, desk::List::Data, "&Export"));
        QList<QStringList> data = ReadCsv(QString::fromStdString(path), error);
        QCOMPARE(data.size(), 4);
        // A value with a NUL is written as its bytes in hex: a, b, NUL, c, d give 61 62 00 63 64.
        QCOMPARE(data[1][2], QStringLiteral("61 62 00 63 64"));
        QCOMPARE(data[1][5], QStringLiteral("2023-11-14 22:13:50.000"));
        // However long: 600 bytes, more than a tooltip shows.
        std::string longer(600, 'z');
        // The NUL in the middle is what makes this value go out as hex; 600 letters alone would be
        // plain text.
        longer[300] = '\0';
        fake::Queue(Answer("1.3.6.1.2.1.1.5.0", fake::Octets(longer)));
        d.Tick();
        answer.SetPath(path);
        QVERIFY(Choose(r, desk::List::Data, "&Export"));
        data = ReadCsv(QString::fromStdString(path), error);
        QCOMPARE(data[1][2], QString::fromStdString(history::HexText(longer)));
        // Two digits and a space for each byte, less the space after the last: 600 * 3 - 1 = 1799
        // characters, so nothing was cut off.
        QCOMPARE(data[1][2].size(), 600 * 3 - 1);
        // Rows that no answer refreshed for two rounds are stale.
        d.Ticks(2 * d.DataRows() + 1);
        answer.SetPath(path);
        QVERIFY(Choose(r, desk::List::Data, "&Export"));
        data = ReadCsv(QString::fromStdString(path), error);
        // Starts at 1 to pass over the headings; field 4 is Stale.
        for (int row = 1; row < data.size(); ++row) {
            QCOMPARE(data[row][4], QStringLiteral("yes"));
        }
    });
}

QTEST_MAIN(ListActionsTest)
#include "ListActionsTest.moc"

// The trap log in the real dialog over the scripted layer: the trap log
// window's rows for every kind of message and of outcome, opened from the
// Events menu and by Ctrl+L from every control, kept while closed, bounded,
// following the bottom, filtered, copied and saved; the layer's refusals;
// the Events rows' tooltips; and a log file that cannot be opened or written.
#include "tests/desk/TrapLogTestKit.h"

#include "platform/wnd/IPAddressCtrl.h"
#include "record/LogText.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolTip>
#include <QWindow>

#include <cerrno>
#include <fstream>
#include <numeric>
#include <sstream>

using namespace traplogkit;

namespace {

// Both texts hold the uptime and notification identifier bindings that open a notification, and
// end in the separator. They are therefore prefixes only: an expected cell must append at least
// one more binding, as in kSetText + Named(kX).
const QString kSetText = QStringLiteral(
    "1.3.6.1.2.1.1.3.0 = 4200; 1.3.6.1.6.3.1.1.4.1.0 = 1.3.6.1.4.1.476.1.42.3.3.0.1; ");
const QString kClearText = QStringLiteral(
    "1.3.6.1.2.1.1.3.0 = 4200; 1.3.6.1.6.3.1.1.4.1.0 = 1.3.6.1.4.1.476.1.42.3.3.0.2; ");
// The Notification column shows the name followed by the numeric identifier in brackets. The same
// identifier appears inside the text constants above, so the two must change together.
const QString kSetName = QStringLiteral("setEvent (1.3.6.1.4.1.476.1.42.3.3.0.1)");
const QString kClearName = QStringLiteral("clearEvent (1.3.6.1.4.1.476.1.42.3.3.0.2)");

// Joins cells into the form the tests compare with Rows(window). Other tests split it again with
// section(" | ", n, n), so no cell may contain the separator unless it is meant to fill several
// columns.
QString Row(std::initializer_list<QString> cells) {
    return QStringList(cells).join(QStringLiteral(" | "));
}

// The expected text of a binding whose value is its own identifier, which is how the alarm
// bindings for kX and kY are shown.
QString Named(const char* oid) {
    return QString::fromLatin1(oid) + QStringLiteral(" = ") + QString::fromLatin1(oid);
}

// One message of every kind the log tells apart, and one answer, which it
// does not log.
std::vector<fake::Message> EveryKind() {
    // Carries one integer, one printable string and one string of raw bytes, so that a single row
    // covers three ways of showing a value.
    fake::Message linkDown = Trap(kLinkDown, {});
    linkDown.bindings.push_back({"1.3.6.1.2.1.2.2.1.1.2", fake::Integer(2)});
    linkDown.bindings.push_back({"1.3.6.1.2.1.2.2.1.2.2", fake::Octets("eth0")});
    // The explicit length 3 is needed because the first byte is NUL: built from the bare literal,
    // the string would end there and be empty. The row shows the bytes as 0x001AFF.
    linkDown.bindings.push_back(
        {"1.3.6.1.2.1.2.2.1.6.2", fake::Octets(std::string("\0\x1A\xFF", 3))});
    // Version 0 is how SNMPv1 is numbered in the message itself. The expected row still begins
    // with the same two bindings as the version 2 traps.
    fake::Message v1 = Trap(kSetEvent, {kY}, SNMP_PDU_V1TRAP);
    v1.version = 0;
    // A trap with an uptime but no notification identifier. Its row has an empty Notification cell
    // and matches no alarm.
    fake::Message bare;
    bare.type = SNMP_PDU_TRAP;
    bare.bindings = {{kSysUpTime, fake::TimeTicks(9)}};
    // The order makes the outcomes: the first message sets kX, the second finds it already active,
    // the third clears kX and finds kY not active, and the fifth sets kY. Only kY is active at the
    // end. The second argument of At is the millisecond offset shown in the Time column, so the
    // unlogged answer at 7 leaves a gap between .006 and .008.
    return {At(Trap(kSetEvent, {kX}), 1),
            At(Trap(kSetEvent, {kX}), 2),
            At(Trap(kClearEvent, {kX, kY}), 3),
            At(linkDown, 4),
            At(v1, 5, 16200),
            At(Trap(kLinkUp, {}, SNMP_PDU_INFORM), 6, 40006),
            At(Answer(kSysUpTime, fake::TimeTicks(100)), 7),
            At(bare, 8)};
}

// Other tests use these rows by index: 0 to 2 mention the fan alarm, 3 is the only linkDown and
// has the longest bindings, and 2 has the longest action. Reordering EveryKind or this list breaks
// the filter, copy and column width checks.
QStringList EveryKindRows() {
    // One string that fills two columns, Version and PDU, because it already contains the
    // separator that Row puts between cells.
    const QString v2 = QStringLiteral("SNMPv2c | SNMPv2-Trap");
    return {
        Row({"2023-11-14 22:13:20.001", "127.0.0.1:40000", v2, kSetName, "set \"Fan failure\"",
             kSetText + Named(kX)}),
        Row({"2023-11-14 22:13:20.002", "127.0.0.1:40000", v2, kSetName,
             "already active \"Fan failure\"", kSetText + Named(kX)}),
        Row({"2023-11-14 22:13:20.003", "127.0.0.1:40000", v2, kClearName,
             "cleared \"Fan failure\"; not active \"Door \"open\"\"",
             kClearText + Named(kX) + "; " + Named(kY)}),
        Row({"2023-11-14 22:13:20.004", "127.0.0.1:40000", v2, "linkDown (1.3.6.1.6.3.1.1.5.3)",
             "matched no alarm",
             "1.3.6.1.2.1.1.3.0 = 4200; 1.3.6.1.6.3.1.1.4.1.0 = 1.3.6.1.6.3.1.1.5.3; "
             "1.3.6.1.2.1.2.2.1.1.2 = 2; 1.3.6.1.2.1.2.2.1.2.2 = eth0; "
             "1.3.6.1.2.1.2.2.1.6.2 = 0x001AFF"}),
        Row({"2023-11-14 22:13:20.005", "127.0.0.1:16200", "SNMPv1 | SNMPv1 Trap", kSetName,
             "set \"Door \"open\"\"", kSetText + Named(kY)}),
        Row({"2023-11-14 22:13:20.006", "127.0.0.1:40006", "SNMPv2c | Inform",
             "linkUp (1.3.6.1.6.3.1.1.5.4)", "matched no alarm; inform answered",
             "1.3.6.1.2.1.1.3.0 = 4200; 1.3.6.1.6.3.1.1.4.1.0 = 1.3.6.1.6.3.1.1.5.4"}),
        Row({"2023-11-14 22:13:20.008", "127.0.0.1:40000", v2, "", "matched no alarm",
             "1.3.6.1.2.1.1.3.0 = 9"}),
    };
}

// Queues the messages and ticks until the layer has handed out all of them.
void Deliver(AgentMonitorDlgTestAccess& d, const std::vector<fake::Message>& messages) {
    // Everything is queued before the first tick, so one tick may receive several messages. The
    // tests that overfill the log within a tick depend on that.
    for (const fake::Message& message : messages) {
        fake::Queue(message);
    }
    // The limit of 1000 ticks keeps a queue that never drains from hanging the test; the checks
    // after the call then fail instead.
    for (int i = 0; i < 1000 && fake::Queued() > 0; ++i) {
        d.Tick();
    }
    // One more tick runs with the queue already empty, and also when no messages were passed.
    d.Tick();
}

// Asks for a tooltip the way a resting mouse would, by sending a help event to the viewport, where
// an item view receives it. The position is the middle of the cell in column 1, so that cell must
// exist. An empty result means that no tooltip is visible.
QString ToolTipAt(QTableWidget* list, int row) {
    QToolTip::hideText();
    QWidget* viewport = list->viewport();
    const QPoint at = list->visualItemRect(list->item(row, 1)).center();
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

// Each test builds its own fixture and dialog and passes its body to Run, which calls it with
// access to the open dialog. The fixture is declared before the dialog and so outlives it. QVERIFY
// and QCOMPARE return only from the function they stand in, so a failure inside a body leaves that
// lambda and not the slot.
class TrapLogFeatureTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots one after another in the order declared here. A test should
    // not rely on an earlier one, since a single slot can also be run by name.
    void rowsShowWhatEachMessageDid();
    void ctrlLOpensFromEveryControlAndTheWindowKeepsItsContent();
    void theWindowTakesInputWhileTheDialogIsModal();
    void theWindowIsReachableByKeyboardAndNamed();
    void boundedWithACountOfTheDropped();
    void boundedInBytesKeepingEachMessageWhole();
    void followsTheBottomOnlyWhileAtIt();
    void followingAndPausedLastThroughFilterAndReopen();
    void pausedRowsStayPutWhileTheFullLogDropsOld();
    void titleReceiverEmptyListAndEscape();
    void filterCopyAndSaveAsCsv();
    void longCellsAreCutOnTheScreenOnly();
    void refusedMessagesAreCountedByReason();
    void eventsRowsTellTheirTimesAndStayAsTheyWere();
    // Qt Test pairs a slot with its table by the _data suffix, so the two names must be changed
    // together or the test runs without its rows.
    void logFileThatCannotBeUsedIsReportedOnce_data();
    void logFileThatCannotBeUsedIsReportedOnce();
    void everyMessageReachesTheFileThoughTheLogPushesItOut_data();
    void everyMessageReachesTheFileThoughTheLogPushesItOut();
};

// The messages are delivered before the window is opened, so the rows must come from what the log
// kept and not from live updates.
void TrapLogFeatureTest::rowsShowWhatEachMessageDid() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Alarms()));
        Deliver(d, EveryKind());
        // The dialog did exactly what it does without the trap log.
        QCOMPARE(d.Events(), std::vector<std::string>{std::string(kY) + " / Door \"open\""});
        // Eight messages were queued and seven are logged, because the answer is left out. The log
        // fills without a window ever having been opened.
        QCOMPARE(r.trapLog->Log().Size(), std::size_t{7});

        desk::TrapLogWindow* window = r.OpenFromMenu();
        QVERIFY(window != nullptr);
        QTRY_VERIFY(window->isVisible());
        QVERIFY(window->parentWidget() == nullptr); // not one of the dialog's children
        QCOMPARE(window->windowTitle(), QStringLiteral("Trap log"));
        QCOMPARE(Rows(window), EveryKindRows());
        // The headings are read from the model the view displays, so a column moved between the
        // log and the screen would show here.
        const QAbstractItemModel* model = Child<QTableView>(window, "TrapLogView")->model();
        QStringList headings;
        for (int column = 0; column < model->columnCount(); ++column) {
            headings << model->headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(headings, (QStringList{"Time", "Source", "Version", "PDU", "Notification",
                                        "Action", "Bindings"}));
        QCOMPARE(LabelText(window, "TrapLogCounts"), QStringLiteral("7 messages"));
    });
}

// Presses Ctrl+L with the focus on each kind of control in turn, because a control that handles
// keys itself could swallow the shortcut. Between rounds the window is closed and another message
// arrives, which checks in the same loop that nothing is lost while it is hidden.
void TrapLogFeatureTest::ctrlLOpensFromEveryControlAndTheWindowKeepsItsContent() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Alarms()));
        Deliver(d, {At(Trap(kSetEvent, {kX}), 1)});
        auto* address = Child<AfxIpAddressWidget>(d.Window(), "IDC_TARGET_IP");
        QVERIFY(address != nullptr);
        // The address control is made of several fields and the key goes to the one with the
        // focus, so the list names an inner field and not the control as a whole.
        const std::vector<std::pair<const char*, QWidget*>> controls = {
            {"address field", address->field(2)},
            {"community", Child<QWidget>(d.Window(), "IDC_COMMUNITY")},
            {"Connect", Child<QWidget>(d.Window(), "IDC_CONNECT")},
            {"Load", Child<QWidget>(d.Window(), "IDC_LOAD")},
            {"Data list", Child<QWidget>(d.Window(), "IDC_DATA_LIST")},
            {"Events list", Child<QWidget>(d.Window(), "IDC_EVENT_LIST")},
        };
        // Starts at 1 for the trap delivered above, before any window existed. Each round adds
        // one, so the six controls end with seven rows.
        int messages = 1;
        for (const auto& [what, control] : controls) {
            QVERIFY2(control != nullptr, what);
            // The first round may find no window to close. Later rounds close it with its own
            // button and wait until it is hidden, so that the visibility check further down cannot
            // pass on a window left open.
            if (desk::TrapLogWindow* open = r.trapLog->Window()) {
                QTest::mouseClick(Child<QPushButton>(open, "TrapLogClose"), Qt::LeftButton);
                QTRY_VERIFY2(!open->isVisible(), what);
            }
            // Messages that come while the window is closed are there when it opens.
            Deliver(d, {At(Trap(kSetEvent, {kY}), 10 + messages)});
            ++messages;
            // A shortcut is matched against the active window, so the dialog must be active again
            // before the key is sent; the trap log window may have held that place.
            d.Window()->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), d.Window());
            control->setFocus();
            QTest::keyClick(control, Qt::Key_L, Qt::ControlModifier);
            desk::TrapLogWindow* window = r.trapLog->Window();
            QVERIFY2(window != nullptr, what);
            QTRY_VERIFY2(window->isVisible(), what);
            QCOMPARE(Rows(window).size(), messages);
        }
        // Escape closes the window, not the dialog.
        desk::TrapLogWindow* window = r.trapLog->Window();
        // The key goes to the table, a child of the window, so Escape has to work from inside it
        // as well.
        QTest::keyClick(Child<QWidget>(window, "TrapLogView"), Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(d.Window()->isVisible());
        // The menu entry names the shortcut.
        std::unique_ptr<QMenu> menu = r.desk.MenuFor(desk::List::Events);
        QCOMPARE(menu->actions().at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
        // The Data list's menu gains no entry: the feature adds its action to the Events list
        // only.
        QVERIFY(r.desk.MenuFor(desk::List::Data)->actions().isEmpty());
    });
}

// The trap log window has to stay usable beside a modal dialog, which normally blocks input to the
// other windows of the program.
void TrapLogFeatureTest::theWindowTakesInputWhileTheDialogIsModal() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        // Establishes the precondition: without an active modal dialog the click below would prove
        // nothing.
        QVERIFY(QApplication::activeModalWidget() == d.Window());
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        QTRY_VERIFY(window->isVisible());
        // Through the window system, where a modal dialog blocks other windows.
        auto* close = Child<QPushButton>(window, "TrapLogClose");
        // The click is addressed to the native window, so the button's centre is mapped to window
        // coordinates. A click sent straight to the button widget would bypass the modal block and
        // pass even if the window were blocked. The native handle is available because the window
        // has already been shown.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          close->mapTo(window, close->rect().center()));
        QTRY_VERIFY(!window->isVisible());
    });
}

// Checks use without a mouse: the window takes the focus on opening, Tab visits its controls in a
// fixed cycle, the filter has two shortcuts, and assistive software finds a name for each control
// tested.
void TrapLogFeatureTest::theWindowIsReachableByKeyboardAndNamed() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        QTRY_COMPARE(QApplication::activeWindow(), d.Window());
        QTest::keyClick(Child<QWidget>(d.Window(), "IDC_DATA_LIST"), Qt::Key_L,
                        Qt::ControlModifier);
        desk::TrapLogWindow* window = r.trapLog->Window();
        QVERIFY(window != nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), window);
        // Returns an empty name while nothing has the focus, which happens while activation passes
        // between windows. That lets the retrying comparison below wait without touching a null
        // pointer.
        const auto focused = [] {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr ? focus->objectName() : QString();
        };
        QTRY_COMPARE(focused(), QStringLiteral("TrapLogView"));
        QStringList order;
        // Tab leaves the table at once (not cell by cell).
        for (int i = 0; i < 6; ++i) {
            // Each Tab goes to whichever widget has the focus at that moment, so the loop walks
            // the real focus chain. Six steps lead from the table through all the stops and back
            // to the table.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << focused();
        }
        QCOMPARE(order, (QStringList{"TrapLogCopy", "TrapLogSave", "TrapLogClose", "TrapLogFilter",
                                     "TrapLogFollow", "TrapLogView"}));
        // The focus is back on the table here, so Ctrl+F is shown to work from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focused(), QStringLiteral("TrapLogFilter"));
        // Tab first moves the focus off the filter; otherwise the Alt+F check would pass without
        // the key doing anything.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        QCOMPARE(focused(), QStringLiteral("TrapLogFilter"));

        // Reads the name through the accessibility interface, as a screen reader would, and not
        // from a widget property. A widget without an interface gives an empty string, which fails
        // the comparisons.
        const auto name = [&](const char* object) {
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(Child<QWidget>(window, object));
            return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
        };
        const auto description = [&](const char* object) {
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(Child<QWidget>(window, object));
            return accessible != nullptr ? accessible->text(QAccessible::Description) : QString();
        };
        // A window (not a bare pane) named by its title.
        QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(window);
        QCOMPARE(whole->role(), QAccessible::Window);
        QCOMPARE(whole->text(QAccessible::Name), QStringLiteral("Trap log"));
        QCOMPARE(name("TrapLogFilter"), QStringLiteral("Filter"));
        QCOMPARE(name("TrapLogView"), QStringLiteral("Trap log messages"));
        // The counts read as their figures, what they count as the description.
        QCOMPARE(name("TrapLogRefused"), LabelText(window, "TrapLogRefused"));
        QVERIFY(name("TrapLogRefused").startsWith(QStringLiteral("Accepted ")));
        QCOMPARE(description("TrapLogRefused"), QStringLiteral("Messages accepted and refused"));
        QCOMPARE(name("TrapLogCounts"), QStringLiteral("0 messages"));
        QCOMPARE(description("TrapLogCounts"), QStringLiteral("Messages in the log"));
        // Every button has a name, the filter's icon-only clear button too.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(button->metaObject()->className()));
        }
        QCOMPARE(name("TrapLogCopy"), QStringLiteral("Copy"));
        QCOMPARE(name("TrapLogSave"), QStringLiteral("Save as CSV…"));
        QCOMPARE(name("TrapLogClose"), QStringLiteral("Close"));
    });
}

// The second constructor argument is the number of messages the log keeps, here 5. The window is
// checked both while it is open and updated row by row, and after a spell closed in which every
// row it had shown was replaced.
void TrapLogFeatureTest::boundedWithACountOfTheDropped() {
    DialogFixture f;
    TrapLogDialog r(std::make_unique<desk::TrapLogFeature>("", 5));
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        // Takes the second cell of each row, the source, which is enough to tell which traps are
        // left.
        const auto ports = [](QWidget* window) {
            QStringList sources;
            for (const QString& row : Rows(window)) {
                sources << row.section(QStringLiteral(" | "), 1, 1);
            }
            return sources;
        };
        const auto traps = [](int from, int count) {
            std::vector<fake::Message> messages;
            for (int i = from; i < from + count; ++i) {
                messages.push_back(At(Trap(kLinkDown, {}), i, static_cast<std::uint16_t>(i)));
            }
            return messages;
        };
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        Deliver(d, traps(1, 3));
        QCOMPARE(ports(window), (QStringList{"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3"}));
        Deliver(d, traps(4, 4)); // pushes out 1 and 2, while shown
        QCOMPARE(ports(window), (QStringList{"127.0.0.1:3", "127.0.0.1:4", "127.0.0.1:5",
                                             "127.0.0.1:6", "127.0.0.1:7"}));
        // Seven have arrived and five are kept, which leaves two dropped.
        QCOMPARE(
            LabelText(window, "TrapLogCounts"),
            QStringLiteral(
                "5 messages; 2 older ones dropped (the log keeps the last 5, at most 32 MiB)"));
        // Closed while more than the ring holds came and went.
        window->close();
        // Numbers 8 to 19 bring the total to 19; with five kept, 15 to 19 remain and the dropped
        // count is 14. Drops made while the window was closed are counted too.
        Deliver(d, traps(8, 12));
        r.trapLog->OpenWindow();
        QCOMPARE(ports(window), (QStringList{"127.0.0.1:15", "127.0.0.1:16", "127.0.0.1:17",
                                             "127.0.0.1:18", "127.0.0.1:19"}));
        QCOMPARE(
            LabelText(window, "TrapLogCounts"),
            QStringLiteral(
                "5 messages; 14 older ones dropped (the log keeps the last 5, at most 32 MiB)"));
    });
}

// The byte limit applies alongside the count limit: 100 messages would be allowed, but the bytes
// run out first. Whole old messages go, and those that stay are not shortened.
void TrapLogFeatureTest::boundedInBytesKeepingEachMessageWhole() {
    DialogFixture f;
    // Room for three messages of 20,000 bytes, not four.
    TrapLogDialog r(std::make_unique<desk::TrapLogFeature>("", 100, 64 << 10));
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        std::vector<fake::Message> traps;
        for (int i = 0; i < 5; ++i) {
            fake::Message trap = Trap(kLinkDown, {});
            // The digit after the long run of letters identifies the message and stands at the
            // very end, so a text that had been cut would lose it.
            trap.bindings.push_back({"1.3.6.1.2.1.2.2.1.2.2",
                                     fake::Octets(std::string(20000, 'a') + std::to_string(i))});
            traps.push_back(At(trap, i, static_cast<std::uint16_t>(i + 1)));
        }
        Deliver(d, traps);
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        auto* view = Child<QTableView>(window, "TrapLogView");
        QCOMPARE(view->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            // The full text role is needed because the displayed text of a long cell is cut.
            // Messages 0 and 1 were dropped, so row 0 ends in 2 and row 2 ends in 4.
            const QString whole =
                view->model()->index(row, 6).data(desk::TrapLogModel::kFullTextRole).toString();
            QVERIFY(whole.endsWith(QStringLiteral(" = ") + QString(20000, QLatin1Char('a')) +
                                   QString::number(row + 2)));
        }
        QCOMPARE(
            LabelText(window, "TrapLogCounts"),
            QStringLiteral(
                "3 messages; 2 older ones dropped (the log keeps the last 100, at most 64 KiB)"));
        // Only the last message contains this text, and it lies far beyond the part shown on the
        // screen, so the filter must search the whole value.
        QTest::keyClicks(Child<QLineEdit>(window, "TrapLogFilter"), "a4");
        QCOMPARE(view->model()->rowCount(), 1);
    });
}

// New messages scroll the list only if it stood at the bottom. An operator who has scrolled up
// keeps their place, and scrolling back down takes up following again without any button.
void TrapLogFeatureTest::followsTheBottomOnlyWhileAtIt() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        // All copies are identical, since only the number of rows matters here.
        const auto traps = [](int count) {
            return std::vector<fake::Message>(static_cast<std::size_t>(count),
                                              At(Trap(kLinkDown, {}), 0));
        };
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        // The window is kept low so that 60 rows cannot fit and the scroll bar gets a range to
        // move in.
        window->resize(700, 300);
        QTRY_VERIFY(window->isVisible());
        auto* view = Child<QTableView>(window, "TrapLogView");
        QScrollBar* bar = view->verticalScrollBar();
        // A row that is only partly visible counts as shown here; SightOf further down is
        // stricter.
        const auto lastRowShown = [&] {
            const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
            return view->viewport()->rect().intersects(view->visualRect(last));
        };

        Deliver(d, traps(60));
        // The view may update its scroll range later than its rows, so the test waits for a range
        // before it compares positions. With a maximum of 0 the next check would pass trivially.
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(lastRowShown());

        // Triggering the slider action goes through the same signals as a user's move, so the
        // window can react to it as to an operator.
        bar->triggerAction(QAbstractSlider::SliderToMinimum); // the operator scrolls up to read
        QTRY_VERIFY(!window->Following());
        Deliver(d, traps(6));
        // Waiting for all 66 rows first makes the unchanged position meaningful: the rows are
        // there and the view still did not move.
        QTRY_COMPARE(view->model()->rowCount(), 66);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!lastRowShown());

        bar->triggerAction(QAbstractSlider::SliderToMaximum); // and back to the bottom
        QTRY_VERIFY(window->Following());
        // The old maximum is kept so that the wait below ends only when the range has grown.
        // Without it, value and maximum could agree simply because the new rows had not yet been
        // laid out.
        const int before = bar->maximum();
        Deliver(d, traps(6));
        QTRY_VERIFY(bar->maximum() > before);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(lastRowShown());
    });
}

namespace {

// Traps numbered by their source port, linkDown for odd numbers and linkUp
// for even ones, so that a filter keeps every other one.
std::vector<fake::Message> Numbered(int from, int count) {
    std::vector<fake::Message> messages;
    for (int i = from; i < from + count; ++i) {
        messages.push_back(
            At(Trap(i % 2 != 0 ? kLinkDown : kLinkUp, {}), i, static_cast<std::uint16_t>(i)));
    }
    return messages;
}

// What the window shows of its list: the number of the top row in sight,
// the number of the last row, whether that is in sight, and the state.
struct Sight {
    // The values of -1 remain when the list is empty, and no numbered trap can produce them.
    int top = -1;
    int last = -1;
    bool lastInSight = false;
    // An int and not a bool, to leave room for the third state. The tests still write true and
    // false, which convert to 1 and 0.
    int following = 0; // 1 following, 0 paused, -1 when the button says otherwise
    bool operator==(const Sight&) const = default;
};

int NumberOf(const QModelIndex& index) {
    const QString source = index.siblingAtColumn(1).data().toString();
    return source.section(QLatin1Char(':'), 1).toInt();
}

// Reads the state from the widgets and the window together, so one comparison covers scroll
// position, content and mode.
Sight SightOf(desk::TrapLogWindow* window) {
    auto* view = Child<QTableView>(window, "TrapLogView");
    const QAbstractItemModel* model = view->model();
    Sight sight;
    sight.following = window->Following() ? 1 : 0;
    // A window and button that disagree give -1, which equals neither true nor false, so each full
    // comparison fails and reports the mismatch.
    if (window->Following() != Child<QPushButton>(window, "TrapLogFollow")->isChecked()) {
        sight.following = -1;
    }
    if (model->rowCount() == 0) {
        return sight;
    }
    // The row at the top edge of the viewport, whether or not it is fully visible.
    sight.top = NumberOf(view->indexAt(QPoint(0, 0)));
    const QModelIndex last = model->index(model->rowCount() - 1, 0);
    sight.last = NumberOf(last);
    const QRect lastRow = view->visualRect(last); // rows only: the view may be scrolled across
    // The last row must lie wholly within the viewport height. A row half below the edge is not in
    // sight, so following has to scroll all the way down.
    sight.lastInSight = lastRow.top() >= 0 && lastRow.bottom() < view->viewport()->height();
    return sight;
}

} // namespace

// Gives QCOMPARE readable text for a mismatch. The specialisation must follow Sight and come
// before the first comparison of one, or the general template would already have been
// instantiated. Qt Test frees the returned text.
template <> char* QTest::toString(const Sight& s) {
    return QTest::toString(QStringLiteral("top %1, last %2%3, %4")
                               .arg(s.top)
                               .arg(s.last)
                               .arg(s.lastInSight ? " in sight" : " out of sight")
                               .arg(s.following == 1   ? "following"
                                    : s.following == 0 ? "paused"
                                                       : "the button says otherwise"));
}

// Carries one window through a chain of filter changes, arrivals and reopenings, first following
// and then paused. Each step starts from the state the previous one left, so the trap numbers run
// on from 1 to 85 and a step cannot be moved or removed alone.
void TrapLogFeatureTest::followingAndPausedLastThroughFilterAndReopen() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        window->resize(800, 300);
        QTRY_VERIFY(window->isVisible());
        auto* view = Child<QTableView>(window, "TrapLogView");
        auto* filter = Child<QLineEdit>(window, "TrapLogFilter");
        // The messages arrive while the window is closed, and the same window pointer is used
        // afterwards, so reopening has to show the existing window again. A failed check in this
        // helper leaves only the helper, and the test carries on.
        const auto reopen = [&](int from, int count) {
            window->close();
            Deliver(d, Numbered(from, count));
            r.trapLog->OpenWindow();
            QTRY_VERIFY(window->isVisible());
        };
        // Clears the old text and then types key by key, so the filter is applied at every
        // intermediate text as it would be for an operator.
        const auto typeFilter = [&](const char* text) {
            filter->setFocus();
            filter->clear();
            QTest::keyClicks(filter, text);
        };
        const auto escapeInFilter = [&] {
            filter->setFocus();
            QTest::keyClick(filter, Qt::Key_Escape);
            QCOMPARE(filter->text(), QString());
            QVERIFY(window->isVisible()); // the first Escape only cleared the filter
        };
        Deliver(d, Numbered(1, 60));
        QTRY_COMPARE(SightOf(window).lastInSight, true);
        // The steps below need a list that takes several pages to scroll, yet shows more than a
        // few rows. This check fails early if the font or window size breaks that.
        const int rowsInSight = view->viewport()->height() / view->rowHeight(0);
        QVERIFY(rowsInSight > 3 && rowsInSight < 40);
        QCOMPARE(LabelText(window, "TrapLogState"), QStringLiteral("Following new messages"));
        // The keys start from the newest row: Up reads the one before it and
        // still follows; Page Up leaves the bottom and pauses; Page Down
        // back to it follows again.
        QTest::keyClick(view, Qt::Key_Up);
        // With no current row before, the first Up counts from the last row, number 60, and so
        // lands on 59.
        QCOMPARE(NumberOf(view->currentIndex()), 59);
        // The top row depends on the row height, so it is filled in from the window itself and
        // always matches. What is really compared is the last number, whether it is in sight, and
        // the following state.
        QCOMPARE(SightOf(window), (Sight{SightOf(window).top, 60, true, true}));
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(SightOf(window).following, 0);
        QTest::keyClick(view, Qt::Key_PageDown);
        // A second press makes sure the bottom is reached; on the last row Page Down has nowhere
        // further to go.
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(SightOf(window), (Sight{SightOf(window).top, 60, true, true}));
        // Drops the current row left by the key presses, so the following steps start without one.
        view->setCurrentIndex(QModelIndex());

        // Following, through a filter change, new traps, clearing it and a reopen.
        typeFilter("linkUp");
        QCOMPARE(SightOf(window), (Sight{SightOf(window).top, 60, true, true}));
        // Numbers 61 to 66 arrive, and the last, being even, passes the linkUp filter. Half of the
        // 66 messages are then shown, which gives the 33 in the count.
        Deliver(d, Numbered(61, 6));
        QCOMPARE(SightOf(window), (Sight{SightOf(window).top, 66, true, true}));
        QCOMPARE(LabelText(window, "TrapLogCounts"), QStringLiteral("33 of 66 messages shown"));
        escapeInFilter();
        QCOMPARE(SightOf(window), (Sight{SightOf(window).top, 66, true, true}));
        reopen(67, 6);
        QTRY_COMPARE(SightOf(window), (Sight{SightOf(window).top, 72, true, true}));

        // Paused with the Follow button, the operator reads from row 20 on.
        QTest::mouseClick(Child<QPushButton>(window, "TrapLogFollow"), Qt::LeftButton);
        QVERIFY(!window->Following());
        // Nothing has been dropped, so the row at index 19 is trap number 20.
        view->scrollTo(view->model()->index(19, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(SightOf(window), (Sight{20, 72, false, false}));
        // Traps 73 to 78 are added below the place being read: the last number moves from 72 to
        // 78, the top stays at 20, and the state counts the six.
        Deliver(d, Numbered(73, 6));
        QCOMPARE(SightOf(window), (Sight{20, 78, false, false}));
        QCOMPARE(LabelText(window, "TrapLogState"), QStringLiteral("Paused; 6 new messages below"));
        // A filter keeps the place (the first row kept from there on) and the pause.
        typeFilter("linkDown");
        // Trap 20 is a linkUp and is now hidden, so the next one kept, 21, takes the top. The last
        // linkDown is 77, and of the six new traps only 73, 75 and 77 pass, hence three.
        QCOMPARE(SightOf(window), (Sight{21, 77, false, false}));
        QCOMPARE(LabelText(window, "TrapLogState"), QStringLiteral("Paused; 3 new messages below"));
        // Only 79 of these two passes the filter; 80 shows up as the last row once the filter is
        // cleared.
        Deliver(d, Numbered(79, 2));
        QCOMPARE(SightOf(window), (Sight{21, 79, false, false}));
        escapeInFilter();
        // The top stays at 21 and does not return to 20: the place is kept from the row now being
        // read, not from the one before the filter.
        QCOMPARE(SightOf(window), (Sight{21, 80, false, false}));
        reopen(81, 4);
        QTRY_COMPARE(SightOf(window), (Sight{21, 84, false, false}));

        // Back to the bottom from the keyboard (from a row clicked): following again.
        view->setFocus();
        // Clicking the top row makes it the current one without scrolling, and the check that
        // follows confirms that a click alone does not resume following.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->indexAt(QPoint(0, 0))).center());
        QCOMPARE(SightOf(window), (Sight{21, 84, false, false}));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(SightOf(window), (Sight{SightOf(window).top, 84, true, true}));
        // Home pauses; the Follow button follows again.
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        // Ctrl+Home goes to the first row, and leaving the bottom that way pauses the window just
        // as scrolling does.
        QCOMPARE(SightOf(window), (Sight{1, 84, false, false}));
        QTest::mouseClick(Child<QPushButton>(window, "TrapLogFollow"), Qt::LeftButton);
        Deliver(d, Numbered(85, 1));
        QCOMPARE(SightOf(window), (Sight{SightOf(window).top, 85, true, true}));
    });
}

// When a full log drops old rows, each remaining row moves to a lower index. The paused view has
// to scroll by the same number of rows, or the text being read would slide away.
void TrapLogFeatureTest::pausedRowsStayPutWhileTheFullLogDropsOld() {
    DialogFixture f;
    TrapLogDialog r(std::make_unique<desk::TrapLogFeature>("", 80));
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        window->resize(800, 300);
        QTRY_VERIFY(window->isVisible());
        auto* view = Child<QTableView>(window, "TrapLogView");
        // Exactly fills the log's capacity of 80, so from here on each new trap pushes out one old
        // trap.
        Deliver(d, Numbered(1, 80));
        window->SetFollowing(false);
        view->scrollTo(view->model()->index(39, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(SightOf(window), (Sight{40, 80, false, false}));
        // 30 more push out the oldest 30: the row read stays at the top.
        Deliver(d, Numbered(81, 30));
        QCOMPARE(view->model()->rowCount(), 80);
        QCOMPARE(SightOf(window), (Sight{40, 110, false, false}));
        // Once it is gone too, the oldest row left is at the top.
        Deliver(d, Numbered(111, 20));
        QCOMPARE(SightOf(window), (Sight{51, 130, false, false}));
    });
}

void TrapLogFeatureTest::titleReceiverEmptyListAndEscape() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Alarms()));
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        QTRY_VERIFY(window->isVisible());
        auto* view = Child<QTableView>(window, "TrapLogView");
        auto* empty = Child<QLabel>(window, "TrapLogEmpty");
        // The same sentence stands alone in the receiver label and, with a full stop added, as the
        // second line of the empty list's text.
        const QString notConnected =
            QStringLiteral("Not receiving traps: not connected (UDP port 162 opens at Connect)");
        QCOMPARE(window->windowTitle(), QStringLiteral("Trap log"));
        QCOMPARE(LabelText(window, "TrapLogReceiver"), notConnected);
        QCOMPARE(window->EmptyText(),
                 QStringLiteral("No trap or inform has arrived yet.\n") + notConnected + ".");
        QCOMPARE(empty->text(), window->EmptyText());
        QVERIFY(empty->isVisible());
        // The text laid over an empty table is also its accessible description, so a screen reader
        // user learns why there are no rows.
        QCOMPARE(view->accessibleDescription(), window->EmptyText());

        // Whether traps can arrive, for as long as it lasts; the agent in the title.
        const struct {
            int error;
            BYTE last;
            const char* receiver;
        } connects[] = {
            {EADDRINUSE, 7, "Not receiving traps: port 162 in use"},
            {EACCES, 8, "Not receiving traps: no permission to use port 162"},
            {0, 1, "Receiving traps on UDP port 162"},
        };
        for (const auto& connect : connects) {
            fake::SetTrapPortError(connect.error);
            d.SetTarget(127, 0, 0, connect.last);
            d.Connect();
            d.Tick();
            QCOMPARE(window->windowTitle(),
                     QStringLiteral("Trap log \u2013 127.0.0.%1").arg(connect.last));
            // The accessible name must follow the title as it changes, and not keep the one from
            // when the window was made.
            QCOMPARE(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name),
                     window->windowTitle());
            QCOMPARE(LabelText(window, "TrapLogReceiver"), QString::fromLatin1(connect.receiver));
            QVERIFY(window->EmptyText().endsWith(QString::fromLatin1(connect.receiver) + "."));
        }
        Deliver(d, EveryKind());
        // As soon as there are rows, the text, its label and the table's description all have to
        // go, or a screen reader would still announce an empty list.
        QCOMPARE(window->EmptyText(), QString());
        QVERIFY(!empty->isVisible());
        QCOMPARE(view->accessibleDescription(), QString());
        // The Action and Bindings columns fit their longest texts.
        for (const auto& [column, row] :
             {std::pair{int{record::kDid}, 2}, std::pair{int{record::kBindings}, 3}}) {
            const QString longest =
                EveryKindRows()[row].section(QStringLiteral(" | "), column, column);
            QVERIFY2(view->columnWidth(column) > view->fontMetrics().horizontalAdvance(longest),
                     qPrintable(QStringLiteral("column %1: %2 for %3")
                                    .arg(column)
                                    .arg(view->columnWidth(column))
                                    .arg(longest)));
        }

        // A filter that hides every row says so; Escape in it clears it, then closes.
        auto* filter = Child<QLineEdit>(window, "TrapLogFilter");
        filter->setFocus();
        QTest::keyClicks(filter, "no such text");
        // The count and the text over the table tell a filter that hides everything apart from a
        // log that is empty.
        QCOMPARE(LabelText(window, "TrapLogCounts"), QStringLiteral("0 of 7 messages shown"));
        QCOMPARE(window->EmptyText(),
                 QStringLiteral("No message contains \u201Cno such text\u201D (7 messages in the "
                                "log).\nEscape in the filter clears it."));
        QVERIFY(empty->isVisible());
        QTest::keyClick(filter, Qt::Key_Escape);
        QCOMPARE(filter->text(), QString());
        QCOMPARE(Rows(window), EveryKindRows());
        QVERIFY(window->isVisible());
        QTest::keyClick(filter, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
    });
}

void TrapLogFeatureTest::filterCopyAndSaveAsCsv() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Alarms()));
        Deliver(d, EveryKind());
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        const QStringList all = EveryKindRows();

        auto* filter = Child<QLineEdit>(window, "TrapLogFilter");
        // The odd capitals show that the filter ignores case.
        QTest::keyClicks(filter, "LINKdown");
        QCOMPARE(Rows(window), QStringList{all[3]});
        filter->clear();
        QTest::keyClicks(filter, "fan failure");
        QCOMPARE(Rows(window), (QStringList{all[0], all[1], all[2]}));

        // Copy: the selected rows, in the order shown, one tab-separated line each.
        auto* view = Child<QTableView>(window, "TrapLogView");
        // The copy shortcut below needs an active window, so the test waits for activation before
        // it sets the focus.
        QTRY_COMPARE(QApplication::activeWindow(), window);
        view->setFocus();
        // The third row is selected before the first, so a copy made in the order of selection
        // would fail the comparison.
        view->selectionModel()->select(view->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(view->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Turns expected rows into clipboard text. Each row is taken by value because replace
        // changes the string in place, and the last line ends in a newline too.
        const auto tsv = [](const QStringList& rows) {
            QString text;
            for (QString row : rows) {
                text += row.replace(QStringLiteral(" | "), QStringLiteral("\t")) + "\n";
            }
            return text;
        };
        // The clipboard is emptied before each of the two ways to copy, so the button cannot pass
        // on the text the shortcut left.
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), tsv({all[0], all[2]}));
        QApplication::clipboard()->clear();
        QTest::mouseClick(Child<QPushButton>(window, "TrapLogCopy"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), tsv({all[0], all[2]}));
        // Select all covers the three rows that pass the filter and not the hidden ones.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), tsv({all[0], all[1], all[2]}));

        // Save as CSV: the rows shown under the headings, RFC 4180.
        const std::string path = f.dir.Path() + "/shown.csv";
        {
            // The answer is in force for the length of this block, so each save below gets its
            // own. The recorded request shows that one save dialog was asked for, with csv as its
            // default extension.
            FileDialogAnswer answer(path);
            QTest::mouseClick(Child<QPushButton>(window, "TrapLogSave"), Qt::LeftButton);
            QCOMPARE(answer.Requests().size(), std::size_t{1});
            QVERIFY(!answer.Requests()[0].openFileDialog);
            QCOMPARE(answer.Requests()[0].defaultExtension, std::string("csv"));
        }
        const std::string csv = kit::ReadFile(path);
        // Only the Action field contains quotes, so only it is enclosed, with each inner quote
        // doubled: set "Fan failure" becomes "set ""Fan failure""". The bindings are separated by
        // semicolons and need no quoting.
        const std::string first = "2023-11-14 22:13:20.001,127.0.0.1:40000,SNMPv2c,SNMPv2-Trap,"
                                  "setEvent (1.3.6.1.4.1.476.1.42.3.3.0.1),"
                                  "\"set \"\"Fan failure\"\"\"," +
                                  kSetText.toStdString() + kX + " = " + kX + "\r\n";
        QCOMPARE(csv.substr(0, csv.find("\r\n") + 2),
                 std::string("Time,Source,Version,PDU,Notification,Action,Bindings\r\n"));
        QCOMPARE(csv.substr(csv.find("\r\n") + 2, first.size()), first);
        std::size_t lines = 0;
        // Counts line endings: one for the headings and one for each of the three rows shown, four
        // in all. The rows hidden by the filter are not saved.
        for (std::size_t at = csv.find("\r\n"); at != std::string::npos;
             at = csv.find("\r\n", at + 2)) {
            ++lines;
        }
        QCOMPARE(lines, std::size_t{4});
        QVERIFY(f.boxes.Texts().empty());

        // A file that cannot be written: one box, and nothing else changes.
        {
            FileDialogAnswer answer(f.dir.Path() + "/missing/shown.csv");
            QTest::mouseClick(Child<QPushButton>(window, "TrapLogSave"), Qt::LeftButton);
        }
        QCOMPARE(f.boxes.Boxes().size(), std::size_t{1});
        // Searching backwards from position 0 makes this a test of the beginning only, so the
        // reason after the colon is not fixed here.
        QVERIFY(f.boxes.Boxes()[0].text.rfind(
                    "Cannot save the trap log as " + f.dir.Path() + "/missing/shown.csv: ", 0) ==
                0);
        QCOMPARE(f.boxes.Boxes()[0].type, UINT{MB_ICONERROR});
        {
            FileDialogAnswer cancel("");
            QTest::mouseClick(Child<QPushButton>(window, "TrapLogSave"), Qt::LeftButton);
        }
        // The count still stands at the one box from the failed save, so this last round added
        // none.
        QCOMPARE(f.boxes.Boxes().size(), std::size_t{1});
    });
}

void TrapLogFeatureTest::longCellsAreCutOnTheScreenOnly() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        fake::Message trap = Trap(kLinkDown, {});
        // The word stands after 300 letters, beyond the 200 characters that the cell displays, so
        // only a search of the full text can find it.
        const std::string text = std::string(300, 'a') + "needle";
        trap.bindings.push_back({"1.3.6.1.2.1.2.2.1.2.2", fake::Octets(text)});
        Deliver(d, {At(trap, 1)});
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        auto* view = Child<QTableView>(window, "TrapLogView");
        const QModelIndex bindings = view->model()->index(0, 6);
        const QString full = QStringLiteral("1.3.6.1.2.1.1.3.0 = 4200; 1.3.6.1.6.3.1.1.4.1.0 = "
                                            "1.3.6.1.6.3.1.1.5.3; 1.3.6.1.2.1.2.2.1.2.2 = ") +
                             QString::fromStdString(text);
        // The displayed text is the first 200 characters followed by an ellipsis character, 201 in
        // all.
        QCOMPARE(bindings.data().toString(), full.left(200) + QChar(0x2026));
        // The tooltip holds the uncut text with one binding on each line in place of the
        // semicolons.
        QCOMPARE(bindings.data(Qt::ToolTipRole).toString(),
                 QString(full).replace(QStringLiteral("; "), QStringLiteral("\n")));
        // The filter and the copy see it all.
        QTest::keyClicks(Child<QLineEdit>(window, "TrapLogFilter"), "needle");
        QCOMPARE(view->model()->rowCount(), 1);
        view->selectAll();
        window->CopySelected();
        QVERIFY(QApplication::clipboard()->text().contains(full));
    });
}

void TrapLogFeatureTest::refusedMessagesAreCountedByReason() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        QCOMPARE(LabelText(window, "TrapLogRefused"),
                 QStringLiteral("Accepted 0 traps, 0 informs, 0 answers; refused: wrong "
                                "community 0, foreign source 0, malformed 0, unsupported "
                                "version 0, unexpected 0, queue full 0, lost in the kernel 0"));
        SnmpDropCounters counters;
        // The number of answers is not set directly: it is what remains of the accepted messages,
        // 7 - 2 traps - 1 inform = 4. The singular "1 inform" is checked along with it.
        counters.accepted = 7;
        counters.traps = 2;
        counters.informs = 1;
        counters.badCommunity = 3;
        counters.strangers = 2;
        counters.malformed = 1;
        counters.queueFull = 4;
        counters.kernelDrops = 5;
        fake::SetDropCounters(counters);
        // The label follows the layer's counters at a tick, without any message being logged.
        // Counters not set above stay at 0 and are still listed.
        d.Tick();
        QCOMPARE(LabelText(window, "TrapLogRefused"),
                 QStringLiteral("Accepted 2 traps, 1 inform, 4 answers; refused: wrong "
                                "community 3, foreign source 2, malformed 1, unsupported "
                                "version 0, unexpected 0, queue full 4, lost in the kernel 5"));
        // The address is a number with its first byte highest, so 0x7F000001 reads as 127.0.0.1.
        counters.lastRefusedAddress = 0x7F000001;
        counters.lastRefusedPort = 40123;
        // The reason is given as a pointer to the counter that was raised, and the label turns it
        // into the same wording as in the list of counts.
        counters.lastRefusedReason = &SnmpDropCounters::badCommunity;
        fake::SetDropCounters(counters);
        d.Tick();
        QVERIFY(LabelText(window, "TrapLogRefused")
                    .endsWith(QStringLiteral("; last refused: 127.0.0.1:40123, wrong community")));
    });
}

void TrapLogFeatureTest::eventsRowsTellTheirTimesAndStayAsTheyWere() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Alarms()));
        // Both alarms are set twice, but differently. kX is set again while still active, so it
        // keeps its first raise at 21 seconds and only its last set moves to 23. kY is cleared at
        // 24 and set at 25, so it is raised anew.
        Deliver(d, {At(Trap(kSetEvent, {kX}), 1000), At(Trap(kSetEvent, {kY}), 2000),
                    At(Trap(kSetEvent, {kX}), 3000), At(Trap(kClearEvent, {kY}), 4000),
                    At(Trap(kSetEvent, {kY}), 5000)});
        // kY comes first because its current raise, at 25 seconds, is the later one. The tooltips
        // below are therefore read from row 0 for kY and row 1 for kX.
        QCOMPARE(d.Events(), (std::vector<std::string>{std::string(kY) + " / Door \"open\"",
                                                       std::string(kX) + " / Fan failure"}));
        auto* list = Child<QTableWidget>(d.Window(), "IDC_EVENT_LIST");
        QCOMPARE(ToolTipAt(list, 0), QStringLiteral("Raised 2023-11-14 22:13:25.000\n"
                                                    "Set 2 times since the MIB file was loaded\n"
                                                    "Last set 2023-11-14 22:13:25.000\n"
                                                    "Last clear 2023-11-14 22:13:24.000"));
        QCOMPARE(ToolTipAt(list, 1), QStringLiteral("Raised 2023-11-14 22:13:21.000\n"
                                                    "Set 2 times since the MIB file was loaded\n"
                                                    "Last set 2023-11-14 22:13:23.000\n"
                                                    "Last clear never"));
        // Nothing was written into the rows themselves.
        for (int row = 0; row < list->rowCount(); ++row) {
            for (int column = 0; column < list->columnCount(); ++column) {
                // The tooltip is produced when it is asked for; the items in the list keep none of
                // their own.
                QVERIFY(list->item(row, column)->toolTip().isEmpty());
            }
        }
        // A load starts the counts again.
        d.Load(f.Mib(Alarms()));
        // After the load the count starts at one and the earlier times are forgotten. The text
        // also switches to the singular "1 time".
        Deliver(d, {At(Trap(kSetEvent, {kX}), 9000)});
        QCOMPARE(ToolTipAt(list, 0), QStringLiteral("Raised 2023-11-14 22:13:29.000\n"
                                                    "Set 1 time since the MIB file was loaded\n"
                                                    "Last set 2023-11-14 22:13:29.000\n"
                                                    "Last clear never"));
    });
}

// The atStart column tells when the box must appear: at once if the file cannot be opened, or only
// after the first message if opening succeeds and writing fails.
void TrapLogFeatureTest::logFileThatCannotBeUsedIsReportedOnce_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<QString>("box");
    QTest::newRow("cannot be opened")
        << QStringLiteral("/nonexistent-agentmon-dir/traps.jsonl") << true
        << QStringLiteral("Cannot open the trap log file /nonexistent-agentmon-dir/traps.jsonl: "
                          "No such file or directory.\nThe program goes on without writing it.");
    // On Linux this device opens normally but refuses every write as if the disk were full, which
    // gives a write error without filling a real disk.
    QTest::newRow("cannot be written")
        << QStringLiteral("/dev/full") << false
        << QStringLiteral("Cannot write the trap log file /dev/full: No space left on device.\n"
                          "The program goes on without writing it.");
}

void TrapLogFeatureTest::logFileThatCannotBeUsedIsReportedOnce() {
    QFETCH(QString, path);
    QFETCH(bool, atStart);
    QFETCH(QString, box);
    DialogFixture f;
    TrapLogDialog r(std::make_unique<desk::TrapLogFeature>(path.toStdString()));
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Alarms()));
        if (atStart) {
            // The box may be shown from the event loop after the dialog has started, so the test
            // waits for it.
            QTRY_COMPARE(f.boxes.Boxes().size(), std::size_t{1});
        } else {
            // Pending events are run first, so a box reported too early would already be there
            // when the count is checked.
            QCoreApplication::processEvents();
            QCOMPARE(f.boxes.Boxes().size(), std::size_t{0});
        }
        // Each trap is delivered and processed separately, which gives the program three chances
        // to report the same failure again.
        for (int i = 0; i < 3; ++i) {
            Deliver(d, {At(Trap(kSetEvent, {kX}), i)});
            QCoreApplication::processEvents();
        }
        QCOMPARE(f.boxes.Texts(), std::vector<std::string>{box.toStdString()});
        QCOMPARE(f.boxes.Boxes()[0].type, UINT{MB_ICONERROR});
        // The program went on: the alarm is shown and every trap is in the window.
        QCOMPARE(d.Events(), std::vector<std::string>{std::string(kX) + " / Fan failure"});
        // The second and third traps find the alarm already active and add no event, but each has
        // its own entry in the log.
        QCOMPARE(r.trapLog->Log().Size(), std::size_t{3});
    });
}

void TrapLogFeatureTest::everyMessageReachesTheFileThoughTheLogPushesItOut_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("budget");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("bytes");
    // Each row makes the log overflow in a different way: ten small messages with room for three,
    // six large ones in a 64 KiB budget, and four with room for just one, where each new message
    // pushes out the one before.
    QTest::newRow("by the count") << 3 << (32 << 20) << 10 << 4;
    QTest::newRow("by the bytes") << 100 << (64 << 10) << 6 << 20000;
    QTest::newRow("one at a time") << 1 << (32 << 20) << 4 << 4;
}

// The file's lines are made from the log's entries a batch at a time; the
// messages of one tick that the log pushes out before the tick ends (more
// than its count or its bytes allow) are in the file all the same, once
// each and in order.
void TrapLogFeatureTest::everyMessageReachesTheFileThoughTheLogPushesItOut() {
    QFETCH(int, capacity);
    QFETCH(int, budget);
    QFETCH(int, count);
    QFETCH(int, bytes);
    DialogFixture f;
    // The directory is declared before the dialog because the feature needs the path when it is
    // built, and so it is also removed only after the dialog and its log are gone.
    TempDir dir;
    const std::string path = dir.Path() + "/traps.jsonl";
    TrapLogDialog r(std::make_unique<desk::TrapLogFeature>(path, static_cast<std::size_t>(capacity),
                                                           static_cast<std::size_t>(budget)));
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        std::vector<fake::Message> traps;
        for (int i = 0; i < count; ++i) {
            fake::Message trap = Trap(kLinkDown, {});
            trap.bindings.push_back(
                {"1.3.6.1.2.1.2.2.1.2.2",
                 fake::Octets(std::string(static_cast<std::size_t>(bytes), 'a'))});
            // The ports run from 1 to count and serve as sequence numbers in the file.
            traps.push_back(At(trap, i, static_cast<std::uint16_t>(i + 1)));
        }
        Deliver(d, traps);
        // Confirms that the log really did overflow; without drops the comparison below would not
        // test the case at all.
        QVERIFY(r.trapLog->Log().Dropped() > 0);
        // The file is read while the dialog is still running, so the lines have to be written out
        // by the end of the ticks and not only at shutdown.
        std::istringstream lines(kit::ReadFile(path));
        std::vector<int> ports;
        for (std::string line; std::getline(lines, line);) {
            // A line that is not valid JSON, or has no port, gives 0, which is never among the
            // expected numbers.
            ports.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line))
                                .object()[QStringLiteral("port")]
                                .toInt());
        }
        std::vector<int> expected(static_cast<std::size_t>(count));
        std::iota(expected.begin(), expected.end(), 1);
        // Comparing the whole sequence with 1 to count catches a missing line, a repeated one and
        // a wrong order alike.
        QCOMPARE(ports, expected);
    });
}

// Supplies a main that creates the application object and runs the slots. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TrapLogFeatureTest)
#include "TrapLogFeatureTest.moc"

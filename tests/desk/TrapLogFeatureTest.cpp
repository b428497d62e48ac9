// The trap log in the real dialog over the scripted layer: the trap log
// window's rows for every kind of message and of outcome, opened from the
// Events menu and by Ctrl+L from every control, kept while closed, bounded,
// following the bottom, filtered, copied and saved; the layer's refusals;
// the Events rows' tooltips; and a log file that cannot be opened or written.
#include "tests/desk/TrapLogTestKit.h"

#include "platform/wnd/IPAddressCtrl.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/Files.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolTip>
#include <QWindow>

#include <fstream>
#include <sstream>

using namespace traplogkit;

namespace {

const QString kSetText = QStringLiteral(
    "1.3.6.1.2.1.1.3.0 = 4200; 1.3.6.1.6.3.1.1.4.1.0 = 1.3.6.1.4.1.476.1.42.3.3.0.1; ");
const QString kClearText = QStringLiteral(
    "1.3.6.1.2.1.1.3.0 = 4200; 1.3.6.1.6.3.1.1.4.1.0 = 1.3.6.1.4.1.476.1.42.3.3.0.2; ");
const QString kSetName = QStringLiteral("setEvent (1.3.6.1.4.1.476.1.42.3.3.0.1)");
const QString kClearName = QStringLiteral("clearEvent (1.3.6.1.4.1.476.1.42.3.3.0.2)");

QString Row(std::initializer_list<QString> cells) {
    return QStringList(cells).join(QStringLiteral(" | "));
}

QString Named(const char* oid) {
    return QString::fromLatin1(oid) + QStringLiteral(" = ") + QString::fromLatin1(oid);
}

// One message of every kind the log tells apart, and one answer, which it
// does not log.
std::vector<fake::Message> EveryKind() {
    fake::Message linkDown = Trap(kLinkDown, {});
    linkDown.bindings.push_back({"1.3.6.1.2.1.2.2.1.1.2", fake::Integer(2)});
    linkDown.bindings.push_back({"1.3.6.1.2.1.2.2.1.2.2", fake::Octets("eth0")});
    linkDown.bindings.push_back(
        {"1.3.6.1.2.1.2.2.1.6.2", fake::Octets(std::string("\0\x1A\xFF", 3))});
    fake::Message v1 = Trap(kSetEvent, {kY}, SNMP_PDU_V1TRAP);
    v1.version = 0;
    fake::Message bare;
    bare.type = SNMP_PDU_TRAP;
    bare.bindings = {{kSysUpTime, fake::TimeTicks(9)}};
    return {At(Trap(kSetEvent, {kX}), 1),
            At(Trap(kSetEvent, {kX}), 2),
            At(Trap(kClearEvent, {kX, kY}), 3),
            At(linkDown, 4),
            At(v1, 5, 16200),
            At(Trap(kLinkUp, {}, SNMP_PDU_INFORM), 6, 40006),
            At(Answer(kSysUpTime, fake::TimeTicks(100)), 7),
            At(bare, 8)};
}

QStringList EveryKindRows() {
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
    for (const fake::Message& message : messages) {
        fake::Queue(message);
    }
    for (int i = 0; i < 1000 && fake::Queued() > 0; ++i) {
        d.Tick();
    }
    d.Tick();
}

QString ToolTipAt(QTableWidget* list, int row) {
    QToolTip::hideText();
    QWidget* viewport = list->viewport();
    const QPoint at = list->visualItemRect(list->item(row, 1)).center();
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TrapLogFeatureTest : public QObject {
    Q_OBJECT

private slots:
    void rowsShowWhatEachMessageDid();
    void ctrlLOpensFromEveryControlAndTheWindowKeepsItsContent();
    void theWindowTakesInputWhileTheDialogIsModal();
    void theWindowIsReachableByKeyboardAndNamed();
    void boundedWithACountOfTheDropped();
    void boundedInBytesKeepingEachMessageWhole();
    void followsTheBottomOnlyWhileAtIt();
    void filterCopyAndSaveAsCsv();
    void longCellsAreCutOnTheScreenOnly();
    void refusedMessagesAreCountedByReason();
    void eventsRowsTellTheirTimesAndStayAsTheyWere();
    void logFileThatCannotBeUsedIsReportedOnce_data();
    void logFileThatCannotBeUsedIsReportedOnce();
};

void TrapLogFeatureTest::rowsShowWhatEachMessageDid() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Alarms()));
        Deliver(d, EveryKind());
        // The dialog did exactly what it does without the trap log.
        QCOMPARE(d.Events(), std::vector<std::string>{std::string(kY) + " / Door \"open\""});
        QCOMPARE(r.trapLog->Log().Size(), std::size_t{7});

        desk::TrapLogWindow* window = r.OpenFromMenu();
        QVERIFY(window != nullptr);
        QTRY_VERIFY(window->isVisible());
        QVERIFY(window->parentWidget() == nullptr); // not one of the dialog's children
        QCOMPARE(window->windowTitle(), QStringLiteral("Trap log"));
        QCOMPARE(Rows(window), EveryKindRows());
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

void TrapLogFeatureTest::ctrlLOpensFromEveryControlAndTheWindowKeepsItsContent() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Alarms()));
        Deliver(d, {At(Trap(kSetEvent, {kX}), 1)});
        auto* address = Child<AfxIpAddressWidget>(d.Window(), "IDC_TARGET_IP");
        QVERIFY(address != nullptr);
        const std::vector<std::pair<const char*, QWidget*>> controls = {
            {"address field", address->field(2)},
            {"community", Child<QWidget>(d.Window(), "IDC_COMMUNITY")},
            {"Connect", Child<QWidget>(d.Window(), "IDC_CONNECT")},
            {"Load", Child<QWidget>(d.Window(), "IDC_LOAD")},
            {"Data list", Child<QWidget>(d.Window(), "IDC_DATA_LIST")},
            {"Events list", Child<QWidget>(d.Window(), "IDC_EVENT_LIST")},
        };
        int messages = 1;
        for (const auto& [what, control] : controls) {
            QVERIFY2(control != nullptr, what);
            if (desk::TrapLogWindow* open = r.trapLog->Window()) {
                QTest::mouseClick(Child<QPushButton>(open, "TrapLogClose"), Qt::LeftButton);
                QTRY_VERIFY2(!open->isVisible(), what);
            }
            // Messages that come while the window is closed are there when it opens.
            Deliver(d, {At(Trap(kSetEvent, {kY}), 10 + messages)});
            ++messages;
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
        QTest::keyClick(Child<QWidget>(window, "TrapLogView"), Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(d.Window()->isVisible());
        // The menu entry names the shortcut.
        std::unique_ptr<QMenu> menu = r.desk.MenuFor(desk::List::Events);
        QCOMPARE(menu->actions().at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
        QVERIFY(r.desk.MenuFor(desk::List::Data)->actions().isEmpty());
    });
}

void TrapLogFeatureTest::theWindowTakesInputWhileTheDialogIsModal() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        QVERIFY(QApplication::activeModalWidget() == d.Window());
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        QTRY_VERIFY(window->isVisible());
        // Through the window system, where a modal dialog blocks other windows.
        auto* close = Child<QPushButton>(window, "TrapLogClose");
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          close->mapTo(window, close->rect().center()));
        QTRY_VERIFY(!window->isVisible());
    });
}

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
        const auto focused = [] {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr ? focus->objectName() : QString();
        };
        QTRY_COMPARE(focused(), QStringLiteral("TrapLogView"));
        QStringList order;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << focused();
        }
        QCOMPARE(order, (QStringList{"TrapLogCopy", "TrapLogSave", "TrapLogClose", "TrapLogFilter",
                                     "TrapLogView"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focused(), QStringLiteral("TrapLogFilter"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        QCOMPARE(focused(), QStringLiteral("TrapLogFilter"));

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

void TrapLogFeatureTest::boundedWithACountOfTheDropped() {
    DialogFixture f;
    TrapLogDialog r(std::make_unique<desk::TrapLogFeature>("", 5));
    r.Run([&](AgentMonitorDlgTestAccess& d) {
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
        QCOMPARE(
            LabelText(window, "TrapLogCounts"),
            QStringLiteral(
                "5 messages; 2 older ones dropped (the log keeps the last 5, at most 32 MiB)"));
        // Closed while more than the ring holds came and went.
        window->close();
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

void TrapLogFeatureTest::boundedInBytesKeepingEachMessageWhole() {
    DialogFixture f;
    // Room for three messages of 20,000 bytes, not four.
    TrapLogDialog r(std::make_unique<desk::TrapLogFeature>("", 100, 64 << 10));
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        std::vector<fake::Message> traps;
        for (int i = 0; i < 5; ++i) {
            fake::Message trap = Trap(kLinkDown, {});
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
            const QString whole =
                view->model()->index(row, 6).data(desk::TrapLogModel::kFullTextRole).toString();
            QVERIFY(whole.endsWith(QStringLiteral(" = ") + QString(20000, QLatin1Char('a')) +
                                   QString::number(row + 2)));
        }
        QCOMPARE(
            LabelText(window, "TrapLogCounts"),
            QStringLiteral(
                "3 messages; 2 older ones dropped (the log keeps the last 100, at most 64 KiB)"));
        QTest::keyClicks(Child<QLineEdit>(window, "TrapLogFilter"), "a4");
        QCOMPARE(view->model()->rowCount(), 1);
    });
}

void TrapLogFeatureTest::followsTheBottomOnlyWhileAtIt() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        const auto traps = [](int count) {
            return std::vector<fake::Message>(static_cast<std::size_t>(count),
                                              At(Trap(kLinkDown, {}), 0));
        };
        r.trapLog->OpenWindow();
        desk::TrapLogWindow* window = r.trapLog->Window();
        window->resize(700, 300);
        QTRY_VERIFY(window->isVisible());
        auto* view = Child<QTableView>(window, "TrapLogView");
        QScrollBar* bar = view->verticalScrollBar();
        const auto lastRowShown = [&] {
            const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
            return view->viewport()->rect().intersects(view->visualRect(last));
        };

        Deliver(d, traps(60));
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(lastRowShown());

        bar->setValue(0); // the operator scrolls up to read
        Deliver(d, traps(6));
        QTRY_COMPARE(view->model()->rowCount(), 66);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!lastRowShown());

        bar->setValue(bar->maximum()); // and back to the bottom
        const int before = bar->maximum();
        Deliver(d, traps(6));
        QTRY_VERIFY(bar->maximum() > before);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(lastRowShown());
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
        QTest::keyClicks(filter, "LINKdown");
        QCOMPARE(Rows(window), QStringList{all[3]});
        filter->clear();
        QTest::keyClicks(filter, "fan failure");
        QCOMPARE(Rows(window), (QStringList{all[0], all[1], all[2]}));

        // Copy: the selected rows, in the order shown, one tab-separated line each.
        auto* view = Child<QTableView>(window, "TrapLogView");
        QTRY_COMPARE(QApplication::activeWindow(), window);
        view->setFocus();
        view->selectionModel()->select(view->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(view->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const auto tsv = [](const QStringList& rows) {
            QString text;
            for (QString row : rows) {
                text += row.replace(QStringLiteral(" | "), QStringLiteral("\t")) + "\n";
            }
            return text;
        };
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), tsv({all[0], all[2]}));
        QApplication::clipboard()->clear();
        QTest::mouseClick(Child<QPushButton>(window, "TrapLogCopy"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), tsv({all[0], all[2]}));
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), tsv({all[0], all[1], all[2]}));

        // Save as CSV: the rows shown under the headings, RFC 4180.
        const std::string path = f.dir.Path() + "/shown.csv";
        {
            FileDialogAnswer answer(path);
            QTest::mouseClick(Child<QPushButton>(window, "TrapLogSave"), Qt::LeftButton);
            QCOMPARE(answer.Requests().size(), std::size_t{1});
            QVERIFY(!answer.Requests()[0].openFileDialog);
            QCOMPARE(answer.Requests()[0].defaultExtension, std::string("csv"));
        }
        const std::string csv = kit::ReadFile(path);
        const std::string first = "2023-11-14 22:13:20.001,127.0.0.1:40000,SNMPv2c,SNMPv2-Trap,"
                                  "setEvent (1.3.6.1.4.1.476.1.42.3.3.0.1),"
                                  "\"set \"\"Fan failure\"\"\"," +
                                  kSetText.toStdString() + kX + " = " + kX + "\r\n";
        QCOMPARE(csv.substr(0, csv.find("\r\n") + 2),
                 std::string("Time,Source,Version,PDU,Notification,Action,Bindings\r\n"));
        QCOMPARE(csv.substr(csv.find("\r\n") + 2, first.size()), first);
        std::size_t lines = 0;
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
        QVERIFY(f.boxes.Boxes()[0].text.rfind(
                    "Cannot save the trap log as " + f.dir.Path() + "/missing/shown.csv: ", 0) ==
                0);
        QCOMPARE(f.boxes.Boxes()[0].type, UINT{MB_ICONERROR});
        {
            FileDialogAnswer cancel("");
            QTest::mouseClick(Child<QPushButton>(window, "TrapLogSave"), Qt::LeftButton);
        }
        QCOMPARE(f.boxes.Boxes().size(), std::size_t{1});
    });
}

void TrapLogFeatureTest::longCellsAreCutOnTheScreenOnly() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        fake::Message trap = Trap(kLinkDown, {});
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
        QCOMPARE(bindings.data().toString(), full.left(200) + QChar(0x2026));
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
                 QStringLiteral("Accepted 0; refused: wrong community 0, foreign source 0, "
                                "malformed 0, unsupported version 0, unexpected 0, queue full 0"));
        SnmpDropCounters counters;
        counters.accepted = 7;
        counters.badCommunity = 3;
        counters.strangers = 2;
        counters.malformed = 1;
        counters.queueFull = 4;
        fake::SetDropCounters(counters);
        d.Tick();
        QCOMPARE(LabelText(window, "TrapLogRefused"),
                 QStringLiteral("Accepted 7; refused: wrong community 3, foreign source 2, "
                                "malformed 1, unsupported version 0, unexpected 0, queue full 4"));
    });
}

void TrapLogFeatureTest::eventsRowsTellTheirTimesAndStayAsTheyWere() {
    DialogFixture f;
    TrapLogDialog r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Alarms()));
        Deliver(d, {At(Trap(kSetEvent, {kX}), 1000), At(Trap(kSetEvent, {kY}), 2000),
                    At(Trap(kSetEvent, {kX}), 3000), At(Trap(kClearEvent, {kY}), 4000),
                    At(Trap(kSetEvent, {kY}), 5000)});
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
                QVERIFY(list->item(row, column)->toolTip().isEmpty());
            }
        }
        // A load starts the counts again.
        d.Load(f.Mib(Alarms()));
        Deliver(d, {At(Trap(kSetEvent, {kX}), 9000)});
        QCOMPARE(ToolTipAt(list, 0), QStringLiteral("Raised 2023-11-14 22:13:29.000\n"
                                                    "Set 1 time since the MIB file was loaded\n"
                                                    "Last set 2023-11-14 22:13:29.000\n"
                                                    "Last clear never"));
    });
}

void TrapLogFeatureTest::logFileThatCannotBeUsedIsReportedOnce_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<QString>("box");
    QTest::newRow("cannot be opened")
        << QStringLiteral("/nonexistent-agentmon-dir/traps.jsonl") << true
        << QStringLiteral("Cannot open the trap log file /nonexistent-agentmon-dir/traps.jsonl: "
                          "No such file or directory.\nThe program goes on without writing it.");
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
            QTRY_COMPARE(f.boxes.Boxes().size(), std::size_t{1});
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(f.boxes.Boxes().size(), std::size_t{0});
        }
        for (int i = 0; i < 3; ++i) {
            Deliver(d, {At(Trap(kSetEvent, {kX}), i)});
            QCoreApplication::processEvents();
        }
        QCOMPARE(f.boxes.Texts(), std::vector<std::string>{box.toStdString()});
        QCOMPARE(f.boxes.Boxes()[0].type, UINT{MB_ICONERROR});
        // The program went on: the alarm is shown and every trap is in the window.
        QCOMPARE(d.Events(), std::vector<std::string>{std::string(kX) + " / Fan failure"});
        QCOMPARE(r.trapLog->Log().Size(), std::size_t{3});
    });
}

QTEST_MAIN(TrapLogFeatureTest)
#include "TrapLogFeatureTest.moc"

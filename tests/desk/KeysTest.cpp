// With the Data list's features on the desk the dialog is laid out, tabbed
// and ended by its keys exactly as without them; the new keys (Ctrl+O, the
// menu key) reach what they name.
#include "tests/desk/DataListRig.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/FocusedControl.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

// Every named control with its place, text and how it takes the focus.
QStringList Controls(QWidget* window) {
    // The window's own size and title go in first, so a feature that made the dialog grow would
    // show up even if no control had moved.
    QStringList controls{QStringLiteral("window %1x%2 \"%3\"")
                             .arg(window->width())
                             .arg(window->height())
                             .arg(window->windowTitle())};
    // findChildren descends through the whole tree, which also reaches into menus and dialogs
    // owned by this window; comparing window() drops those. A widget without an object name is
    // skipped, so such a widget can be added without changing the result.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->window() != window) {
            continue;
        }
        QString text;
        if (auto* label = qobject_cast<QLabel*>(child)) {
            text = label->text();
        } else if (auto* button = qobject_cast<QPushButton*>(child)) {
            text = button->text();
        }
        const QRect g = child->geometry();
        controls << QStringLiteral("%1 %2,%3 %4x%5 \"%6\" focus %7 tip \"%8\" visible %9")
                        .arg(child->objectName())
                        .arg(g.x())
                        .arg(g.y())
                        .arg(g.width())
                        .arg(g.height())
                        .arg(text)
                        .arg(child->focusPolicy())
                        .arg(child->toolTip())
                        .arg(child->isVisible());
    }
    // Sorting makes the result independent of the order in which the widgets were created.
    controls.sort();
    return controls;
}

// Presses Tab six times from wherever the focus is and notes where each press lands. The starting
// control is not noted, but with six stops the last press returns to it, so it is the last entry.
QStringList TabOrder() {
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        // The key goes to the control that has the focus at that moment, so each press continues
        // from the last. Some control must already have the focus, which is why the callers wait
        // for IDC_TARGET_IP first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << FocusedControl();
    }
    return order;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data runs first and supplies the rows
// for which its namesake is repeated. Each test builds its own dialog, so none depends on what
// another left behind.
class KeysTest : public QObject {
    Q_OBJECT

private slots:
    void layoutAndTabOrderAsWithoutTheFeatures();
    void enterAndEscapeStillEndTheDialog_data();
    void enterAndEscapeStillEndTheDialog();
    void ctrlOClicksLoad();
    void theMenuKeyOpensTheListsMenu_data();
    void theMenuKeyOpensTheListsMenu();
};

void KeysTest::layoutAndTabOrderAsWithoutTheFeatures() {
    const std::string mib = "GET,1.3.6.1.2.1.1.5.0,Name,,\nTRAP,1.3.6.1.4.1.1,Alarm\n";
    // These outlive the first dialog: they carry its layout and tab order over to the comparison
    // in the second.
    QStringList bare;
    QStringList bareOrder;
    {
        // The inner block destroys the first dialog and its fixture before the rig sets up its
        // own.
        DialogFixture f;
        CAgentMonitorDlg dialog;
        RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
            QWidget* window = d.Window();
            dialog.SetDlgItemText(IDC_MIB_FILE, "x"); // as Load does, without the features
            bare = Controls(window);
            // The focus may arrive a little after the window is shown, so this retries rather than
            // checking once.
            QTRY_COMPARE(FocusedControl(), QStringLiteral("IDC_TARGET_IP"));
            bareOrder = TabOrder();
        });
    }
    DataListRig r;
    RunDialog(r.dialog, [&](AgentMonitorDlgTestAccess& d) {
        QWidget* window = d.Window();
        // The label's text and size are part of what Controls records, so it must hold the same
        // text here as in the first run.
        r.dialog.SetDlgItemText(IDC_MIB_FILE, "x");
        QCOMPARE(Controls(window), bare);
        QTRY_COMPARE(FocusedControl(), QStringLiteral("IDC_TARGET_IP"));
        QCOMPARE(TabOrder(), bareOrder);
        // The literal list guards against both dialogs sharing the same wrong order. The walk
        // starts at IDC_TARGET_IP and ends there.
        QCOMPARE(bareOrder, (QStringList{"IDC_CONNECT", "IDC_COMMUNITY", "IDC_LOAD",
                                         "IDC_DATA_LIST", "IDC_EVENT_LIST", "IDC_TARGET_IP"}));
    });
    // The comparisons sit inside the steps and would be skipped without a word if the steps never
    // ran. A filled list shows that the first run reached them.
    QVERIFY(!bare.isEmpty());
}

void KeysTest::enterAndEscapeStillEndTheDialog_data() {
    // A row gives the control to focus, the key to press there and the result the dialog must end
    // with.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter in the Data list") << "IDC_DATA_LIST" << int(Qt::Key_Return) << IDOK;
    QTest::newRow("Escape in the Data list") << "IDC_DATA_LIST" << int(Qt::Key_Escape) << IDCANCEL;
    QTest::newRow("Enter in the Events list") << "IDC_EVENT_LIST" << int(Qt::Key_Return) << IDOK;
    QTest::newRow("Escape in the community box")
        << "IDC_COMMUNITY" << int(Qt::Key_Escape) << IDCANCEL;
}

void KeysTest::enterAndEscapeStillEndTheDialog() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, result);
    DataListRig r;
    // Put in place to record requests: Enter in a list must not end up clicking Load, and the
    // check after the run would see it.
    FileDialogAnswer files("");
    const INT_PTR ended = RunDialog(r.dialog, [&](AgentMonitorDlgTestAccess& d) {
        QWidget* window = d.Window();
        d.Load(r.f.Mib("GET,1.3.6.1.2.1.1.5.0,Name,,\nGET,1.3.6.1.2.1.1.3.0,Up,,\n"));
        auto* widget = window->findChild<QWidget*>(control);
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus());
        // Row 1 is the second row, and the file loaded above gives the Data list two. The Events
        // list is empty here because the file has no TRAP line, and the community box is no table,
        // so both skip this.
        if (auto* list = qobject_cast<QTableWidget*>(widget); list && list->rowCount() > 0) {
            list->selectRow(1);
        }
        QTest::keyClick(widget, static_cast<Qt::Key>(key));
    });
    // The dialog's own result tells Enter from Escape, and both from a dialog that stayed open.
    QCOMPARE(ended, INT_PTR(result));
    QVERIFY(files.Requests().empty());
    QVERIFY(r.f.boxes.Boxes().empty());
}

void KeysTest::ctrlOClicksLoad() {
    DataListRig r;
    const std::string path = r.f.Mib("GET,1.3.6.1.2.1.1.5.0,Name,,\nGET,1.3.6.1.2.1.1.3.0,Up,,\n");
    // The answer must be ready before the key is pressed, as Load asks for its file during the key
    // press.
    FileDialogAnswer files(path);
    RunDialog(r.dialog, [&](AgentMonitorDlgTestAccess& d) {
        QWidget* window = d.Window();
        auto* community = window->findChild<QLineEdit*>("IDC_COMMUNITY");
        // The focus is put in a text box, away from Load and the lists, to show that the shortcut
        // works across the dialog.
        community->setFocus();
        QTRY_VERIFY(community->hasFocus());
        QTest::keyClick(community, Qt::Key_O, Qt::ControlModifier);
        // Exactly one request means that one key press clicked Load once.
        QCOMPARE(files.Requests().size(), std::size_t{1});
        QVERIFY(files.Requests()[0].openFileDialog);
        QCOMPARE(files.Requests()[0].filters[0].description, std::string("MIB file(*.csv)"));
        // The label and the two rows show that the chosen file was really read, beyond the dialog
        // having been asked for.
        QCOMPARE(window->findChild<QLabel*>("IDC_MIB_FILE")->text(), QString::fromStdString(path));
        QCOMPARE(r.Data()->rowCount(), 2);
        QVERIFY(community->hasFocus()); // the focus stays where it was, as with a click
    });
}

void KeysTest::theMenuKeyOpensTheListsMenu_data() {
    QTest::addColumn<bool>("shiftF10"); // else the context menu event the menu key makes
    QTest::newRow("Shift+F10") << true;
    QTest::newRow("the menu key") << false;
}

void KeysTest::theMenuKeyOpensTheListsMenu() {
    QFETCH(bool, shiftF10);
    DataListRig r;
    const INT_PTR ended = RunDialog(r.dialog, [&](AgentMonitorDlgTestAccess& d) {
        QWidget* window = d.Window();
        d.Load(r.f.Mib("GET,1.3.6.1.2.1.1.5.0,Name,,\n"));
        QTableWidget* data = r.Data();
        data->setFocus();
        QTRY_VERIFY(data->hasFocus());
        // Copy is enabled only with a row selected, and the Shift+F10 case goes on to choose it.
        data->selectRow(0);
        QString seen;
        // The timer is set before the menu opens because the open menu holds up the code below. It
        // fires while the menu is up. With no menu, seen stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                seen = menu->accessibleName() + ": " + menu->actions().front()->text();
                if (shiftF10) {
                    QTest::keyClick(menu, Qt::Key_Down); // Copy
                    QTest::keyClick(menu, Qt::Key_Return);
                } else {
                    QTest::keyClick(menu, Qt::Key_Escape); // closes the menu, not the dialog
                }
                if (menu->isVisible()) {
                    menu->close(); // never left open for the test to hang on
                }
            }
        });
        // A known text tells a copy from none: it must be replaced after Copy and still be there
        // after Escape.
        QGuiApplication::clipboard()->setText("before");
        if (shiftF10) {
            QTest::keyClick(data, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // What X11's platform makes of the menu key.
            const QPoint at = data->visualRect(data->currentIndex()).center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, data->mapToGlobal(at));
            QApplication::sendEvent(data, &menu);
        }
        QCOMPARE(seen, QStringLiteral("Data list actions: &Copy\tCtrl+C"));
        // The single row is also the whole list, so the headings come first. The value is still 0
        // as no answer has come, and the empty unit leaves a tab at the end.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 shiftF10 ? QStringLiteral("OID\tName\tValue\tUnit\n1.3.6.1.2.1.1.5.0\tName\t0\t")
                          : QStringLiteral("before"));
        QVERIFY(window->isVisible());
    });
    // Neither Return nor Escape in the menu may reach the dialog, which would have ended with IDOK
    // or IDCANCEL instead.
    QCOMPARE(ended, INT_PTR(kLeftOpen));
}

QTEST_MAIN(KeysTest)
#include "KeysTest.moc"

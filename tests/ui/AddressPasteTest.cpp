// Pasting into the Target IP field of the real dialog (offscreen), through the
// clipboard as an operator does it: a dotted address fills all four fields
// from whichever field it is pasted into; anything else with a dot is refused
// whole and the old address stays, so nobody polls a device they did not name.
#include "platform/wnd/IPAddressCtrl.h"
#include "res/ResourceModule.h"
#include "tests/fakes/FakeWinSnmp.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/DialogDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Compares as text, so "000" and "0" would count as different.
QStringList Fields(AfxIpAddressWidget* address) {
    QStringList fields;
    for (int i = 0; i < 4; ++i) {
        fields << address->field(i)->text();
    }
    return fields;
}

// Null when no widget has that name or when it is of another type.
AfxIpAddressWidget* AddressOf(AgentMonitorDlgTestAccess& d) {
    return dynamic_cast<AfxIpAddressWidget*>(
        d.Window()->findChild<QWidget*>(QStringLiteral("IDC_TARGET_IP")));
}

const QStringList kBefore = {"127", "0", "0", "1"};

} // namespace

// Each test sets a known address, offers a text, pastes it by one route (keys, context menu or
// middle click) and compares all four fields. Qt Test runs the private slots in order and pairs
// the _data slot with its test by name.
class AddressPasteTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the resource module is in place before a dialog is
    // built.
    void initTestCase() {
        AfxSetResourceModule(&AgentmonResourceModule());
        fake::Reset();
    }
    void cleanupTestCase() { fake::Reset(); }
    void keysPasteTheAddressWholeOrNothing_data();
    void keysPasteTheAddressWholeOrNothing();
    void contextMenuPasteTakesTheWholeAddress();
    void middleClickPastesTheSelection();

private:
    CWinApp m_app; // untitled: the title comes from the string table
};

// Each row runs the key test once. The values must follow the order of the columns, whose names
// the QFETCH lines repeat.
void AddressPasteTest::keysPasteTheAddressWholeOrNothing_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("field");        // pasted into
    QTest::addColumn<bool>("selectField"); // its text selected first
    QTest::addColumn<QStringList>("after");
    // Differs from the old address in the last number only, so a paste into the first or second
    // field passes only if it reaches the last one.
    const QStringList pasted = {"127", "0", "0", "9"};
    QTest::newRow("into the first field") << "127.0.0.9" << 0 << false << pasted;
    QTest::newRow("into the second field") << "127.0.0.9" << 1 << false << pasted;
    QTest::newRow("into the last field, selected") << "127.0.0.9" << 3 << true << pasted;
    // Blanks at either end are dropped, while the refused "1 .2.3.4" below has one inside.
    QTest::newRow("blanks around") << " \t127.0.0.9 \n" << 2 << false << pasted;
    QTest::newRow("zeros and the largest")
        << "0.255.0.255" << 0 << false << QStringList{"0", "255", "0", "255"};
    // Leading zeros do not make a number octal: "010" becomes 10, not 8.
    QTest::newRow("three digits with a zero ahead")
        << "127.000.001.010" << 0 << false << QStringList{"127", "0", "1", "10"};
    // Among these are numbers above 255, too few or too many parts, empty parts, inner blanks,
    // signs and suffixes. "abc" and "::1" have no dot, so they are refused as the text of a single
    // field. Each text is also its row's name.
    for (const char* refused :
         {"300.1.1.1", "1.2.3", "abc", "1.2.3.4.5", "1..3.4", "1.2.3.", ".1.2.3", "1 .2.3.4",
          "1.2.3.4 x", "1.2.3.1000", "0x7f.0.0.1", "-1.2.3.4", "127.0.0.9/8", "::1"}) {
        QTest::newRow(refused) << refused << 1 << false << kBefore;
    }
    // Without a dot it is a part of an address: the field takes it as typed.
    QTest::newRow("a number into a selected field")
        << "42" << 3 << true << QStringList{"127", "0", "0", "42"};
    // The field's text is selected, so a refusal must also leave the selection unreplaced: the 1
    // stays.
    QTest::newRow("a number too large") << "256" << 3 << true << kBefore;
    // Four digits are refused whole, not cut to 123.
    QTest::newRow("four digits") << "1234" << 3 << true << kBefore;
    QTest::newRow("letters") << "x1" << 3 << true << kBefore;
}

void AddressPasteTest::keysPasteTheAddressWholeOrNothing() {
    QFETCH(QString, clipboard);
    QFETCH(int, field);
    QFETCH(bool, selectField);
    QFETCH(QStringList, after);
    BoxRecorder boxes;
    CAgentMonitorDlg dialog;
    // A failed check returns from the lambda only, so the test function still goes on after
    // RunDialog.
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        AfxIpAddressWidget* address = AddressOf(d);
        QVERIFY(address != nullptr);
        // Ctrl+V, and the other paste key of X desktops.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
            // The address is set again for each key, or the second paste would start from the
            // first one's result.
            d.SetTarget(127, 0, 0, 1);
            QLineEdit* edit = address->field(field);
            edit->setFocus();
            // Without a selection the cursor stands before the old digits; a plain insert would
            // join the two texts, so the expected fields show a real replacement.
            selectField ? edit->selectAll() : edit->setCursorPosition(0);
            QGuiApplication::clipboard()->setText(clipboard);
            QTest::keySequence(edit, keys);
            QCOMPARE(Fields(address), after);
            const std::array<int, 4> numbers = address->address(); // -1: a blank field
            QVERIFY(std::find(numbers.begin(), numbers.end(), -1) == numbers.end());
        }
    });
    // Refused texts are turned down silently: no row may bring up a message box.
    QVERIFY(boxes.Boxes().empty());
}

void AddressPasteTest::contextMenuPasteTakesTheWholeAddress() {
    BoxRecorder boxes;
    CAgentMonitorDlg dialog;
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        AfxIpAddressWidget* address = AddressOf(d);
        // One address that is taken and one that is refused, both pasted into the third field.
        for (const auto& [text, after] :
             {std::pair<QString, QStringList>{"127.0.0.9", {"127", "0", "0", "9"}},
              std::pair<QString, QStringList>{"300.1.1.1", kBefore}}) {
            d.SetTarget(127, 0, 0, 1);
            QGuiApplication::clipboard()->setText(text);
            QLineEdit* edit = address->field(2);
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    edit->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(edit, &event);
            QMenu* menu = nullptr;
            // The menu may appear only after some events have run, so this retries until a popup
            // is there. The inner parentheses hold the assignment.
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            QAction* paste = nullptr;
            for (QAction* action : menu->actions()) {
                // Searches within the text, because the action's label may also carry a mnemonic
                // mark and a shortcut.
                if (action->text().contains(QStringLiteral("Paste"))) {
                    paste = action;
                }
            }
            QVERIFY(paste != nullptr);
            // Triggering a disabled action does nothing, and the refused address would then pass
            // without a paste.
            QVERIFY(paste->isEnabled());
            paste->trigger();
            // trigger() leaves the menu open, and the next round would find this popup in place of
            // its own.
            menu->close();
            QCOMPARE(Fields(address), after);
        }
    });
    QVERIFY(boxes.Boxes().empty());
}

void AddressPasteTest::middleClickPastesTheSelection() {
    // Asked before the dialog is built, so a platform without a selection skips the whole test.
    if (!QGuiApplication::clipboard()->supportsSelection()) {
        QSKIP("this platform has no selection to paste with a middle click (X11 has)");
    }
    CAgentMonitorDlg dialog;
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        AfxIpAddressWidget* address = AddressOf(d);
        d.SetTarget(127, 0, 0, 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("127.0.0.77"), QClipboard::Selection);
        // The selection is separate from the clipboard and may arrive late, so the click waits
        // until it can be read back.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection),
                     QStringLiteral("127.0.0.77"));
        QTest::mouseClick(address->field(1), Qt::MiddleButton);
        // The outer parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(Fields(address), (QStringList{"127", "0", "0", "77"}));
        // Has dots but only three numbers, so it must be refused whole.
        QGuiApplication::clipboard()->setText(QStringLiteral("127.0.0"), QClipboard::Selection);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection),
                     QStringLiteral("127.0.0"));
        QTest::mouseClick(address->field(0), Qt::MiddleButton);
        // The address of the first click stays, which is why 77 and not 1 is expected.
        QCOMPARE(Fields(address), (QStringList{"127", "0", "0", "77"}));
    });
}

// Supplies main() with a QApplication. The .moc file is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(AddressPasteTest)
#include "AddressPasteTest.moc"

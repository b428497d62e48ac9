// The controls: the IP address control, the limited edit box and the list
// view in report view, driven with keys and mouse as an operator would.
#include "platform/wnd/Afx.h"
#include "platform/wnd/Edit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// Each test builds its own window on the stack, so no text, focus or selection carries over to the
// next. The typing and key tests wait until the window is active first, because a field can only
// take the focus in an active window.
class WndControlsTest : public QObject {
    Q_OBJECT

private slots:
    void ipAddressTyping_data();
    void ipAddressTyping();
    void ipAddressCrossesFieldsWithArrowsAndBackspace();
    void ipAddressIsOneTabStop();
    void ipAddressReadsFirstFieldFirst();
    void editLimitStopsTypingButKeepsProgramText();
    void listViewInReportView();
    void listViewSelectsWholeRowsAndSeveralOfThem();

private:
    // A window holding an edit box, the address control and another edit box.
    struct AddressWindow {
        // The window is the Qt parent of the three widgets and deletes them; the pointers below
        // own nothing. Being declared first, it is destroyed last, after `control`.
        QWidget window;
        QLineEdit* before;
        AfxIpAddressWidget* address;
        QLineEdit* after;
        CIPAddressCtrl control;

        // Qt's tab chain follows the order in which widgets are created, so creating them as
        // before, address, after is what the Tab test relies on.
        AddressWindow() {
            auto* layout = new QVBoxLayout(&window);
            before = new QLineEdit(&window);
            address = new AfxIpAddressWidget(&window);
            after = new QLineEdit(&window);
            layout->addWidget(before);
            layout->addWidget(address);
            layout->addWidget(after);
            control.Attach(address);
            window.show();
        }
        // Reads the texts from the widget rather than numbers through `control`, so that "01" and
        // an empty field stay distinguishable from 1 and 0.
        QStringList Fields() const {
            QStringList texts;
            for (int i = 0; i < 4; ++i) {
                texts << address->field(i)->text();
            }
            return texts;
        }
    };
};

void WndControlsTest::ipAddressTyping_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("dots move on") << "10.1.2.3" << QStringList{"10", "1", "2", "3"};
    // No dots here: the third digit fills a field and moves the focus, so the text splits after 3,
    // 6 and 9 digits.
    QTest::newRow("full fields move on")
        << "192168254100" << QStringList{"192", "168", "254", "100"};
    // The third digit of 127 has already moved on, so the first dot meets an empty field and is
    // ignored. The second dot follows a 0 and does move, which leaves "01" in the third field.
    QTest::newRow("mixed") << "127.0.01" << QStringList{"127", "0", "01", ""};
    // 2 and 25 are in range, but the 6 would make 256, so that key alone is refused.
    QTest::newRow("above 255 refused") << "256" << QStringList{"25", "", "", ""};
    // The third digit would make 300 and is refused. The field holds only two digits, so it takes
    // the dot to move on.
    QTest::newRow("300 keeps 30") << "300.7" << QStringList{"30", "7", "", ""};
    QTest::newRow("only digits") << "a1b-2 c" << QStringList{"12", "", "", ""};
    QTest::newRow("dot on an empty field stays") << "..5" << QStringList{"5", "", "", ""};
    // The dot after 4 has no field to go to and is swallowed; the 5 then joins the 4.
    QTest::newRow("no fifth field") << "1.2.3.4.5" << QStringList{"1", "2", "3", "45"};
    QTest::newRow("last field stops at three") << "1.2.3.2555" << QStringList{"1", "2", "3", "255"};
}

void WndControlsTest::ipAddressTyping() {
    QFETCH(QString, typed);
    QFETCH(QStringList, fields);
    AddressWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.address->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w.address->field(0)->hasFocus());
    // The focus widget is looked up again for each character, since a dot or a third digit moves
    // the focus. A pointer kept from the start would send everything to the first field.
    for (QChar c : typed) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    QCOMPARE(w.Fields(), fields);
}

void WndControlsTest::ipAddressCrossesFieldsWithArrowsAndBackspace() {
    AddressWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.control.SetAddress(10, 20, 30, 40);
    w.control.SetFieldFocus(1);
    QTRY_VERIFY(w.address->field(1)->hasFocus());
    QLineEdit* second = w.address->field(1);
    // Left crosses to the previous field only from the start of the text, so the cursor is put
    // there whatever taking the focus did to it.
    second->setCursorPosition(0);
    QTest::keyClick(second, Qt::Key_Left);
    QVERIFY(w.address->field(0)->hasFocus());
    // Crossing left lands behind the last digit, position 2 of "10". Going right again lands at
    // position 0, just where the Backspace step below needs the cursor.
    QCOMPARE(w.address->field(0)->cursorPosition(), 2);
    QTest::keyClick(w.address->field(0), Qt::Key_Right);
    QVERIFY(w.address->field(1)->hasFocus());
    QCOMPARE(w.address->field(1)->cursorPosition(), 0);
    // Backspace at the start of a field goes back; the next one deletes there.
    QTest::keyClick(second, Qt::Key_Backspace);
    QVERIFY(w.address->field(0)->hasFocus());
    QTest::keyClick(w.address->field(0), Qt::Key_Backspace);
    // Of the two Backspaces only the second deletes: 10 becomes 1, and the 20 that was left is
    // untouched.
    QCOMPARE(w.Fields(), (QStringList{"1", "20", "30", "40"}));
    // End and Home work on the whole control, not on one field: from the first field to the fourth
    // and back.
    QTest::keyClick(w.address->field(0), Qt::Key_End);
    QVERIFY(w.address->field(3)->hasFocus());
    QTest::keyClick(w.address->field(3), Qt::Key_Home);
    QVERIFY(w.address->field(0)->hasFocus());
}

void WndControlsTest::ipAddressIsOneTabStop() {
    AddressWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.before->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w.before->hasFocus());
    QTest::keyClick(w.before, Qt::Key_Tab);
    QVERIFY(w.address->field(0)->hasFocus());
    // The dot puts the focus in the second field, so the Tab that follows is sent from the middle
    // of the control and has to skip the remaining two fields.
    QTest::keyClicks(w.address->field(0), "1.2");
    QVERIFY(w.address->field(1)->hasFocus());
    // Tab leaves the control from any field.
    QTest::keyClick(w.address->field(1), Qt::Key_Tab);
    QVERIFY(w.after->hasFocus());
    QTest::keyClick(w.after, Qt::Key_Backtab);
    // Coming back lands on the first field, although the second was the one last used.
    QVERIFY(w.address->field(0)->hasFocus());
}

void WndControlsTest::ipAddressReadsFirstFieldFirst() {
    AddressWindow w;
    // The bytes start at 9 so that the zeros below must have been written by GetAddress.
    BYTE a = 9, b = 9, c = 9, d = 9;
    // The result is the number of fields that hold a value; blank ones are handed out as 0.
    QCOMPARE(w.control.GetAddress(a, b, c, d), 0);
    QVERIFY(w.control.IsBlank());
    QCOMPARE((std::vector<int>{a, b, c, d}), (std::vector<int>{0, 0, 0, 0}));

    w.control.SetAddress(192, 168, 254, 100);
    QCOMPARE(w.Fields(), (QStringList{"192", "168", "254", "100"}));
    QCOMPARE(w.control.GetAddress(a, b, c, d), 4);
    QCOMPARE((std::vector<int>{a, b, c, d}), (std::vector<int>{192, 168, 254, 100}));
    DWORD packed = 0;
    QCOMPARE(w.control.GetAddress(packed), 4);
    // The first field is the highest byte: 192, 168, 254, 100 are C0, A8, FE, 64.
    QCOMPARE(packed, DWORD(0xC0A8FE64u));

    w.control.SetAddress(DWORD(0x7F000001u));
    QCOMPARE(w.Fields(), (QStringList{"127", "0", "0", "1"}));

    // The third byte was 0 before and still reads 0, so only the count, now 3, tells a blank field
    // from a typed zero.
    w.address->field(2)->clear();
    QCOMPARE(w.control.GetAddress(a, b, c, d), 3);
    QCOMPARE((std::vector<int>{a, b, c, d}), (std::vector<int>{127, 0, 0, 1}));
    w.control.ClearAddress();
    QVERIFY(w.control.IsBlank());
}

void WndControlsTest::editLimitStopsTypingButKeepsProgramText() {
    QWidget window;
    auto* edit = new AfxEditWidget(&window);
    window.show();
    AfxLimitEditText(edit, 5);
    QTest::keyClicks(edit, "abcdefgh");
    QCOMPARE(edit->text(), QStringLiteral("abcde"));

    // A paste takes as much as fits.
    edit->clear();
    QTest::keyClicks(edit, "ab");
    // Two characters are in and the limit is 5, so three of the six go in and the rest is cut off.
    edit->insert(QStringLiteral("123456"));
    QCOMPARE(edit->text(), QStringLiteral("ab123"));

    // The limit counts characters, not bytes.
    edit->clear();
    // This letter takes two bytes in UTF-8. A limit of 5 bytes would stop after two of them; here
    // five of six go in.
    for (int i = 0; i < 6; ++i) {
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Eacute, QStringLiteral("\u00e9"),
                            Qt::NoModifier);
    }
    QCOMPARE(edit->text(), QStringLiteral("\u00e9\u00e9\u00e9\u00e9\u00e9"));

    // A text the program sets is kept whole; it can shrink but not grow.
    AfxSetEditTextUnlimited(edit, QStringLiteral("0123456789"));
    QCOMPARE(edit->text(), QStringLiteral("0123456789"));
    edit->end(false);
    // Ten characters are already over the limit of 5, so the x is refused. Backspace still works
    // and leaves nine.
    QTest::keyClicks(edit, "x");
    QCOMPARE(edit->text(), QStringLiteral("0123456789"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("012345678"));
}

void WndControlsTest::listViewInReportView() {
    QWidget window;
    auto* view = new AfxListViewWidget(&window);
    CListCtrl list;
    QVERIFY(list.Attach(view));
    window.show();

    QCOMPARE(list.InsertColumn(0, "OID", LVCFMT_LEFT, 100), 0);
    QCOMPARE(list.InsertColumn(1, "Name", LVCFMT_LEFT, 150), 1);
    // The result is the index the column really got, here 2 because two columns exist.
    QCOMPARE(list.InsertColumn(5, "Value", LVCFMT_LEFT, 200), 2); // past the end: appended
    QCOMPARE(list.GetColumnCount(), 3);
    QCOMPARE(view->horizontalHeaderItem(2)->text(), QStringLiteral("Value"));
    QCOMPARE(view->columnWidth(1), 150);
    QVERIFY(view->horizontalHeader()->defaultAlignment() & Qt::AlignLeft);

    QCOMPARE(list.InsertItem(0, "zz"), 0);
    QCOMPARE(list.InsertItem(1, "aa"), 1);
    QCOMPARE(list.InsertItem(7, "mm"), 2);
    // Inserting at 0 pushes the other rows down, so "zz" is row 1 when its third cell is set next.
    QCOMPARE(list.InsertItem(0, "first"), 0);
    QVERIFY(list.SetItemText(1, 2, "42"));
    // Valid rows are 0 to 3 and columns 0 to 2. A call outside them returns false and adds no row,
    // as the count afterwards shows.
    QVERIFY(!list.SetItemText(4, 0, "no such row"));
    QVERIFY(!list.SetItemText(0, 3, "no such column"));
    QVERIFY(!list.SetItemText(-1, 0, "negative"));
    QCOMPARE(list.GetItemCount(), 4);
    // Rows stay where they were put: nothing sorts them.
    const QStringList firstColumn = {view->item(0, 0)->text(), view->item(1, 0)->text(),
                                     view->item(2, 0)->text(), view->item(3, 0)->text()};
    QCOMPARE(firstColumn, (QStringList{"first", "zz", "aa", "mm"}));
    QCOMPARE(QString(list.GetItemText(1, 2)), QStringLiteral("42"));
    QCOMPARE(QString(list.GetItemText(1, 1)), QString());

    // A click on a header does nothing.
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->columnViewportPosition(0) + 10, 5));
    // Sorting would have put "aa" or "zz" on top, so "first" in row 0 shows that the click changed
    // nothing.
    QCOMPARE(view->item(0, 0)->text(), QStringLiteral("first"));
    QVERIFY(!view->isSortingEnabled());
    QVERIFY(!view->horizontalHeader()->sectionsClickable());
    QVERIFY(!view->item(0, 0)->flags().testFlag(Qt::ItemIsEditable));

    // Emptying the list removes its rows and keeps the columns.
    QVERIFY(list.DeleteAllItems());
    QCOMPARE(list.GetItemCount(), 0);
    QCOMPARE(list.GetColumnCount(), 3);
}

void WndControlsTest::listViewSelectsWholeRowsAndSeveralOfThem() {
    QWidget window;
    window.resize(600, 300);
    auto* view = new AfxListViewWidget(&window);
    // Three columns of 100 pixels and three rows fit in this size, so the cells clicked below are
    // visible.
    view->setGeometry(0, 0, 600, 300);
    CListCtrl list;
    list.Attach(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int c = 0; c < 3; ++c) {
        list.InsertColumn(c, "C", LVCFMT_LEFT, 100);
    }
    for (int r = 0; r < 3; ++r) {
        list.InsertItem(r, "row");
        list.SetItemText(r, 1, "b");
    }
    // The return value is the style before the call, 0 on a fresh control.
    QCOMPARE(list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), DWORD(0));
    QCOMPARE(list.GetExtendedStyle(), DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    QVERIFY(view->showGrid());

    // A click on any cell selects its whole row, across every column.
    const QRect cell = view->visualRect(view->model()->index(1, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view->selectionModel()->selectedRows().first().row(), 1);
    // One row of three columns counts as three selected cells, though only the last was clicked.
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 3);

    // Control-click adds another row.
    const QRect other = view->visualRect(view->model()->index(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, other.center());
    QCOMPARE(view->selectionModel()->selectedRows().size(), 2);

    // Setting styles sets exactly those given.
    list.SetExtendedStyle(0);
    QVERIFY(!view->showGrid());
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectItems);
}

QTEST_MAIN(WndControlsTest)
#include "WndControlsTest.moc"

// The windows layer's plumbing: dialog units, texts as UTF-8 bytes, file
// filters, message maps and window timers.
#include "platform/wnd/Afx.h"
#include "platform/wnd/DialogUnits.h"
#include "platform/wnd/QtPresenters.h"
#include "platform/wnd/TextCodec.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <vector>

namespace {

// Records what reaches it, through its message map and the default handling.
class RecordingWnd : public CWnd {
public:
    // Handlers and default handling write to the same list, so its order shows which path a
    // message took.
    std::vector<std::string> log;
    // Empty unless a test sets it. It lets a test kill the timer or destroy the window while the
    // tick is still being handled.
    std::function<void(UINT_PTR)> onTick; // runs inside the timer message

    void Handled(const std::string& what) { log.push_back(what); }

protected:
    void OnPaint() { Handled("paint"); }
    // The tick is logged before `onTick` runs, so it counts even if the callback destroys the
    // window. The base handler then passes the message to DefWindowProc, which adds a "default"
    // entry after the "timer" one. OnPaint calls no base handler and so leaves a single entry.
    void OnTimer(UINT_PTR id) {
        Handled("timer " + std::to_string(id));
        if (onTick) {
            onTick(id);
        }
        CWnd::OnTimer(id);
    }
    void OnSeven() { Handled("seven"); }
    void OnEight() { Handled("eight"); }
    LRESULT OnOwn(WPARAM wParam, LPARAM lParam) {
        Handled("own " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 0;
    }

    // What no map entry takes ends here, and so does what a handler passes on itself. It is logged
    // first and then given to the base class.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        Handled("default " + std::to_string(message));
        return CWnd::DefWindowProc(message, wParam, lParam);
    }

    DECLARE_MESSAGE_MAP()
};

// Both button entries answer the same message, WM_COMMAND; the control identifier decides between
// them.
BEGIN_MESSAGE_MAP(RecordingWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_BN_CLICKED(7, OnSeven)
ON_BN_CLICKED(8, OnEight)
ON_MESSAGE(WM_APP + 3, OnOwn)
END_MESSAGE_MAP()

// A derived map comes first; what it does not list falls through to the base's.
class DerivedWnd : public RecordingWnd {
protected:
    void OnOtherSeven() { Handled("derived seven"); }
    DECLARE_MESSAGE_MAP()
};

// Only button 7 is taken over. Button 8 and painting are not listed, so RecordingWnd's map answers
// them.
BEGIN_MESSAGE_MAP(DerivedWnd, RecordingWnd)
ON_BN_CLICKED(7, OnOtherSeven)
END_MESSAGE_MAP()

int Count(const std::vector<std::string>& log, const std::string& entry) {
    // Entries are compared whole, so "timer 5" does not count "timer 50". The cast gives the int
    // that QCOMPARE needs, as it wants the same type on both sides.
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

} // namespace

// Some tests call plain functions with known input, others send messages to a RecordingWnd and
// read its log. Timer ticks and posted messages need a running event loop; the QTRY_ macros run it
// while they wait, so a plain QCOMPARE in their place would look too early.
class WndLayerTest : public QObject {
    Q_OBJECT

private slots:
    void dialogUnitsFollowTheFont_data();
    void dialogUnitsFollowTheFont();
    void baseUnitsOfARealFontScaleTheTemplate();
    void bytesAreShownAsUtf8_data();
    void bytesAreShownAsUtf8();
    void fileFiltersAreParsed();
    void messageMapsRouteByMessageAndControl();
    void windowTimersTickThroughTheMessageMap();
    void postedMessagesComeAfterWhatIsQueued();
    void timerStoppedFromItsOwnTick();
    void stringBuffersAndFormatting();
    void controlsAreFoundByIdentifier();
};

void WndLayerTest::dialogUnitsFollowTheFont_data() {
    QTest::addColumn<int>("alphabetWidth");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dluX");
    QTest::addColumn<int>("dluY");
    QTest::addColumn<int>("pixelsX");
    QTest::addColumn<int>("pixelsY");
    // The 52 letters average (w / 26 + 1) / 2 wide; x = dlu * cx / 4 and
    // y = dlu * cy / 8, rounded half up.
    QTest::newRow("8x16 template width") << 416 << 16 << 314 << 219 << 628 << 438;
    QTest::newRow("average rounds up") << 390 << 16 << 4 << 8 << 8 << 16;   // 390/26=15 -> 8
    QTest::newRow("average rounds down") << 389 << 16 << 4 << 8 << 7 << 16; // 389/26=14 -> 7
    QTest::newRow("half pixel rounds up") << 364 << 15 << 3 << 1 << 5 << 2; // 7*3/4=5.25, 15/8=1.9
    QTest::newRow("exact halves") << 312 << 12 << 2 << 4 << 3 << 6;         // 6*2/4=3, 12*4/8=6
    // 260 / 26 = 10 gives cx 5. One unit is 5 / 4 = 1.25 pixels wide, shown as 1, and 13 / 8 =
    // 1.625 high, shown as 2.
    QTest::newRow("one unit of a small font") << 260 << 13 << 1 << 1 << 1 << 2;
    QTest::newRow("zero") << 416 << 16 << 0 << 0 << 0 << 0;
}

void WndLayerTest::dialogUnitsFollowTheFont() {
    QFETCH(int, alphabetWidth);
    QFETCH(int, height);
    QFETCH(int, dluX);
    QFETCH(int, dluY);
    QFETCH(int, pixelsX);
    QFETCH(int, pixelsY);
    const DialogBaseUnits units = AfxDialogBaseUnitsFromMetrics(alphabetWidth, height);
    QCOMPARE(AfxDluToPixelsX(dluX, units), pixelsX);
    QCOMPARE(AfxDluToPixelsY(dluY, units), pixelsY);
    // Width and height are scaled on their own, not as the distance between two scaled edges. With
    // cx 7, 3 units are 5 pixels; edges at 3 and 6 units would be 5 and 11, a width of 6.
    const CRect rect = AfxMapDialogRect(dluX, dluY, dluX, dluY, units);
    QCOMPARE(rect.left, pixelsX);
    QCOMPARE(rect.top, pixelsY);
    QCOMPARE(rect.Width(), pixelsX);
    QCOMPARE(rect.Height(), pixelsY);
}

void WndLayerTest::baseUnitsOfARealFontScaleTheTemplate() {
    // A larger font makes every dialog unit larger in both directions.
    QFont small = QApplication::font();
    // Both sizes are set here, so the comparison does not depend on the application's default
    // size.
    small.setPointSize(8);
    QFont large = small;
    large.setPointSize(20);
    const DialogBaseUnits a = AfxDialogBaseUnits(small);
    const DialogBaseUnits b = AfxDialogBaseUnits(large);
    QVERIFY(a.cx > 0 && a.cy > 0);
    QVERIFY2(b.cx > a.cx && b.cy > a.cy, "base units must grow with the font");
    QCOMPARE(a.cy, QFontMetrics(small).height());
}

void WndLayerTest::bytesAreShownAsUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("Up time") << QStringLiteral("Up time");
    QTest::newRow("two-byte") << QByteArray("Temp\xC3\xA9rature")
                              << QStringLiteral("Temp\u00e9rature");
    QTest::newRow("chinese") << QByteArray("\xE5\xBA\x94\xE7\x94\xA8")
                             << QStringLiteral("\u5e94\u7528");
    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600");
    // The literal is in two parts because a hex escape takes every hex digit that follows, and
    // "\xFFb" would be read as one character.
    QTest::newRow("lone high byte") << QByteArray("a\xFF"
                                                  "b")
                                    << QStringLiteral("a\uFFFDb");
    // E9 opens a three-byte sequence, but the text ends there, so one replacement character stands
    // for it.
    QTest::newRow("latin-1 text") << QByteArray("caf\xE9") << QStringLiteral("caf\uFFFD");
    // Each byte of an unfinished sequence shows on its own.
    QTest::newRow("cut sequence at end")
        << QByteArray("x\xE5\xBA") << QStringLiteral("x\uFFFD\uFFFD");
    QTest::newRow("markup stays text")
        << QByteArray("<b>bold</b>") << QStringLiteral("<b>bold</b>");
}

void WndLayerTest::bytesAreShownAsUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    // The bytes go in as a plain C string, so a row with a zero byte inside would be cut there.
    const QString decoded = AfxFromBytes(bytes.constData());
    // Every bad byte sequence shows as U+FFFD: replaced, never dropped.
    QCOMPARE(decoded, shown);
    // A replacement character no longer tells which byte it stood for, so only texts without one
    // can be turned back into the same bytes.
    if (!shown.contains(QChar::ReplacementCharacter)) {
        QCOMPARE(QByteArray::fromStdString(AfxToBytes(decoded)), bytes);
    }
}

void WndLayerTest::fileFiltersAreParsed() {
    // Descriptions and patterns alternate between single bars, and the double bar ends the list.
    const std::vector<FileFilterEntry> mib = AfxParseFileFilter("MIB file(*.csv)|*.csv||");
    QCOMPARE(mib.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(mib[0].description), QStringLiteral("MIB file(*.csv)"));
    QCOMPARE(mib[0].patterns, std::vector<std::string>{"*.csv"});
    // Shown exactly as written: its text already names the pattern.
    QCOMPARE(AfxQtNameFilter(mib[0]), QStringLiteral("MIB file(*.csv)"));

    const std::vector<FileFilterEntry> two =
        AfxParseFileFilter("Tables|*.csv;*.txt|All files (*.*)|*.*||");
    QCOMPARE(two.size(), std::size_t(2));
    QCOMPARE(two[0].patterns, (std::vector<std::string>{"*.csv", "*.txt"}));
    // This description does not name its patterns, so they are added in brackets with spaces
    // between them, the form Qt expects. The semicolon of the source text has already split them.
    QCOMPARE(AfxQtNameFilter(two[0]), QStringLiteral("Tables (*.csv *.txt)"));
    QCOMPARE(AfxQtNameFilter(two[1]), QStringLiteral("All files (*.*)"));

    QVERIFY(AfxParseFileFilter(nullptr).empty());
    QVERIFY(AfxParseFileFilter("").empty());
    // A description with no pattern after it makes no entry, so the result is as empty as for
    // null.
    QVERIFY(AfxParseFileFilter("no pattern").empty());
}

void WndLayerTest::messageMapsRouteByMessageAndControl() {
    // No widget is attached: SendMessage goes through the map at once and needs neither a window
    // nor the event loop.
    RecordingWnd wnd;
    wnd.SendMessage(WM_PAINT);
    // The low word carries the control identifier and the high word the notification, and both
    // must match an entry. Identifier 9, or notification 5 from button 7, therefore goes to the
    // default handling.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED));
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(8, BN_CLICKED));
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(9, BN_CLICKED)); // nobody's
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(7, 5));          // another notification
    wnd.SendMessage(WM_TIMER, 42);
    wnd.SendMessage(WM_DESTROY);
    const std::vector<std::string> expected = {
        "paint",
        "seven",
        "eight",
        "default " + std::to_string(WM_COMMAND),
        "default " + std::to_string(WM_COMMAND),
        "timer 42",
        "default " + std::to_string(WM_TIMER), // the handler's own default handling
        "default " + std::to_string(WM_DESTROY),
    };
    QCOMPARE(wnd.log, expected);

    DerivedWnd derived;
    derived.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED));
    derived.SendMessage(WM_COMMAND, MAKEWPARAM(8, BN_CLICKED));
    derived.SendMessage(WM_PAINT);
    QCOMPARE(derived.log, (std::vector<std::string>{"derived seven", "eight", "paint"}));
}

void WndLayerTest::windowTimersTickThroughTheMessageMap() {
    RecordingWnd wnd;
    QCOMPARE(wnd.SetTimer(1, 10, nullptr), UINT_PTR(0)); // no window yet
    auto* widget = new QWidget;
    QVERIFY(wnd.Attach(widget));
    QCOMPARE(wnd.SetTimer(5, 10, nullptr), UINT_PTR(5));
    QCOMPARE(wnd.SetTimer(6, 10, nullptr), UINT_PTR(6));
    QCOMPARE(wnd.SetTimer(5, 10, nullptr), UINT_PTR(5)); // restarts, does not add a timer
    QTRY_VERIFY(Count(wnd.log, "timer 5") >= 3 && Count(wnd.log, "timer 6") >= 3);

    // The first call finds the timer and stops it; the second returns false because it is gone.
    QVERIFY(wnd.KillTimer(5));
    QVERIFY(!wnd.KillTimer(5));
    const int fivesAtKill = Count(wnd.log, "timer 5");
    const int sixesAtKill = Count(wnd.log, "timer 6");
    // Timer 6 serves as the clock: once it has ticked three more times, timer 5, with the same
    // interval, would have ticked too if it were still running.
    QTRY_VERIFY(Count(wnd.log, "timer 6") >= sixesAtKill + 3);
    QCOMPARE(Count(wnd.log, "timer 5"), fivesAtKill);

    // A destroyed window's timers stop with it.
    QVERIFY(wnd.DestroyWindow());
    QVERIFY(wnd.GetSafeWidget() == nullptr);
    const int sixesAtDestroy = Count(wnd.log, "timer 6");
    // With the window gone, none of its timers can measure time, so an independent one with the
    // same interval does.
    int reference = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&reference] { ++reference; });
    other.start(10);
    QTRY_VERIFY(reference >= 5);
    QCOMPARE(Count(wnd.log, "timer 6"), sixesAtDestroy);
    // Destroying the window delivered WM_DESTROY exactly once.
    QCOMPARE(Count(wnd.log, "default " + std::to_string(WM_DESTROY)), 1);
}

void WndLayerTest::postedMessagesComeAfterWhatIsQueued() {
    RecordingWnd wnd;
    QCOMPARE(wnd.PostMessage(WM_APP + 3), FALSE); // no window yet
    auto* widget = new QWidget;
    QVERIFY(wnd.Attach(widget));
    // This call is queued before the message is posted, so it has to show up first in the log. A
    // PostMessage that ran the handler directly would reverse the two.
    QMetaObject::invokeMethod(
        widget, [&wnd] { wnd.Handled("queued before"); }, Qt::QueuedConnection);
    QCOMPARE(wnd.PostMessage(WM_APP + 3, 7, 9), TRUE);
    QVERIFY(wnd.log.empty()); // nothing runs before the loop does
    QTRY_COMPARE(wnd.log, (std::vector<std::string>{"queued before", "own 7 9"}));

    // One posted to a window that is destroyed before the loop runs is dropped.
    QCOMPARE(wnd.PostMessage(WM_APP + 3, 8, 0), TRUE);
    QVERIFY(wnd.DestroyWindow());
    bool later = false;
    // Once this flag is set the loop has run, so the dropped message had its chance to arrive.
    QTimer::singleShot(0, [&later] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(Count(wnd.log, "own 8 0"), 0);
}

void WndLayerTest::timerStoppedFromItsOwnTick() {
    int reference = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&reference] { ++reference; });
    // The two rounds stop the timer in different ways from inside its own tick: first by
    // KillTimer, then by destroying the window.
    for (const bool destroy : {false, true}) {
        RecordingWnd wnd;
        // The guarded pointer turns null if destroying the window deletes the widget, so the
        // delete at the end of the round frees a living widget or does nothing.
        QPointer<QWidget> widget = new QWidget;
        QVERIFY(wnd.Attach(widget));
        wnd.onTick = [&wnd, destroy](UINT_PTR id) {
            if (destroy) {
                wnd.DestroyWindow();
            } else {
                wnd.KillTimer(id);
            }
        };
        wnd.SetTimer(3, 5, nullptr);
        QTRY_COMPARE(Count(wnd.log, "timer 3"), 1);
        // Counting starts after the first tick. Five ticks of the same interval leave time for a
        // second "timer 3", which must not come.
        reference = 0;
        other.start(5);
        QTRY_VERIFY(reference >= 5);
        other.stop();
        QCOMPARE(Count(wnd.log, "timer 3"), 1);
        QCOMPARE(wnd.GetSafeWidget() == nullptr, destroy);
        wnd.Detach();
        delete widget.data();
    }
}

void WndLayerTest::stringBuffersAndFormatting() {
    CString text("abc");
    char* buffer = text.GetBuffer(10);
    // Room for 10 characters means 11 bytes with the terminator, which is the size given to
    // snprintf.
    std::snprintf(buffer, 11, "%s", "0123456789");
    text.ReleaseBuffer();
    QCOMPARE(text.GetLength(), 10);
    QVERIFY(text == "0123456789");
    // ReleaseBuffer measures the length again up to the terminator, so a zero at index 2 leaves
    // "01". Asking for only 4 characters did not cut the text already there.
    text.GetBuffer(4)[2] = '\0';
    text.ReleaseBuffer();
    QVERIFY(text == "01");
    text.Format("%s=%d%%", "load", 75);
    QVERIFY(text == "load=75%");
    // A result this long shows that formatting is not bound to a small fixed buffer.
    text.Format("%s", std::string(5000, 'x').c_str());
    QCOMPARE(text.GetLength(), 5000);
    QVERIFY(CString(nullptr).IsEmpty());
    // With a length given, the zero byte counts as a character; without one the text would end
    // after the "a".
    QCOMPARE(CString("a\0b", 3).GetLength(), 3);
}

void WndLayerTest::controlsAreFoundByIdentifier() {
    CWnd parent;
    QWidget window;
    QVERIFY(parent.Attach(&window));
    auto* label = new QLabel(&window);
    AfxSetControlId(label, 1004);
    auto* edit = new QLineEdit(&window);
    AfxSetControlId(edit, 1002);

    // Before a control is attached, a temporary view stands for it.
    CWnd* view = parent.GetDlgItem(1004);
    // The view is an object nobody attached by hand, yet it refers to the real label and knows its
    // identifier.
    QVERIFY(view && view->GetSafeWidget() == label);
    QCOMPARE(view->GetDlgCtrlID(), 1004);
    QVERIFY(parent.GetDlgItem(1099) == nullptr);

    CWnd status;
    QVERIFY(status.Attach(label));
    QVERIFY(!CWnd().Attach(label)); // one permanent object per control
    // Now that `status` is attached, the lookup returns that very object and no longer a temporary
    // view.
    QCOMPARE(parent.GetDlgItem(1004), &status);
    // Dropping the temporaries leaves the permanent object in place.
    parent.Detach();
    QVERIFY(parent.Attach(&window));
    QCOMPARE(parent.GetDlgItem(1004), &status);

    // The same call reaches a label and an edit box, which set their texts through different Qt
    // classes.
    parent.SetDlgItemText(1004, "Connect");
    parent.SetDlgItemText(1002, "harbor");
    CString text;
    // The return value is the length of the text, 7 for "Connect".
    QCOMPARE(parent.GetDlgItemText(1004, text), 7);
    QVERIFY(text == "Connect");
    QCOMPARE(label->text(), QStringLiteral("Connect"));
    QCOMPARE(edit->text(), QStringLiteral("harbor"));

    // Both objects let go of their widgets while `window` and its children still exist.
    status.Detach();
    parent.Detach();
}

QTEST_MAIN(WndLayerTest)
#include "WndLayerTest.moc"

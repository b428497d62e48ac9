// The value history window in the real dialog: opened by double-click, by
// "History…" and by Ctrl+H, plotting a counter as its rate and a gauge
// divided by its scale, following new answers, read by hover and by keys,
// following its item across loads; a row without numbers says so.
#include "desk/History.h"
#include "desk/HistoryWindow.h"
#include "tests/desk/DataListRig.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QMenu>
#include <QScreen>
#include <QTableWidget>
#include <QValueAxis>
#include <QtTest>

namespace {

// The OIDs of rows 0, 1 and 2 of kMib; the tests open windows by row number, so the order of the
// lines there matters.
constexpr const char* kIn = "1.3.6.1.2.1.2.2.1.10.1";
constexpr const char* kTemp = "1.3.6.1.4.1.99.1.1.0";
constexpr const char* kName = "1.3.6.1.2.1.1.5.0";
// Each line gives the OID, label, scale and unit. Scale 10 turns an answer of 215 into 21.5. The
// literal is split before "C" because C is a hex digit and would otherwise be read as part of the
// \xB0 escape.
constexpr const char* kMib = "GET,1.3.6.1.2.1.2.2.1.10.1,Octets in,1,bytes\n"
                             "GET,1.3.6.1.4.1.99.1.1.0,Temperature,10,\xC2\xB0"
                             "C\n"
                             "GET,1.3.6.1.2.1.1.5.0,System name,,\n"
                             "GET,1.3.6.1.2.1.1.3.0,Up,100,s\n";

using Lines = std::vector<std::vector<std::pair<std::int64_t, double>>>;

// Milliseconds since the epoch of `seconds` after kT0.
std::int64_t Ms(double seconds) {
    // kT0 is in microseconds while the window's points are in milliseconds, hence the division:
    // Ms(10) is 1700000010000.
    return kT0 / 1000 + static_cast<std::int64_t>(seconds * 1000);
}

// Turns the window's points into plain pairs, which QCOMPARE can compare with ==. Each inner
// vector is one unbroken line of the plot, so a gap shows up as a new inner vector.
Lines Shown(const desk::HistoryWindow* window) {
    Lines lines;
    for (const auto& line : window->Lines()) {
        lines.emplace_back();
        for (const auto& point : line) {
            lines.back().emplace_back(point.msecs, point.value);
        }
    }
    return lines;
}

// Connected, every row asked for once.
void Connect(AgentMonitorDlgTestAccess& d, DataListRig& r) {
    d.Load(r.f.Mib(kMib));
    d.SetTarget(127, 0, 0, 1);
    d.Connect();
    d.Tick();
}

// At `seconds`, the agent's answers for `oid` come in with the next tick.
void AnswerAt(AgentMonitorDlgTestAccess& d, DataListRig& r, double seconds, const char* oid,
              const fake::Value& value) {
    // The clock is set before the tick that takes in the answer, since the point is stamped with
    // the time at which it arrives.
    r.At(seconds);
    fake::Queue(Answer(oid, value));
    d.Tick();
}

// A double-click as the window system delivers it: press and release, then
// the second press as a double-click.
void DoubleClick(QTableWidget* view, int row) {
    // visualRect gives viewport coordinates, so the events must go to the viewport and not to the
    // table itself.
    const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The pointer moved over `at` (QTest moves the system's cursor instead,
// which the offscreen platform does not turn into events).
void MoveMouse(QWidget* widget, const QPoint& at) {
    // No button is held, so this reads as hovering and not as a drag.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

namespace QTest {
// QCOMPARE uses this to print lines that differ, with times in milliseconds after kT0: "[
// 10000:100 20000:200 ]". It has to stand before the first comparison of Lines, or the general
// template would be instantiated first.
template <> inline char* toString(const Lines& lines) {
    QString text;
    for (const auto& line : lines) {
        text += "[";
        for (const auto& [ms, value] : line) {
            text += QStringLiteral(" %1:%2").arg(ms - kT0 / 1000).arg(value);
        }
        text += " ]";
    }
    // The QString overload allocates the text; QCOMPARE frees it after printing.
    return QTest::toString(text);
}
} // namespace QTest

// Each private slot runs as a test and builds its own DataListRig, so no test sees another's
// clock, windows or points.
class HistoryTest : public QObject {
    Q_OBJECT

private slots:
    void doubleClickOpensALivePlotOfTheRate();
    void hoverAndKeysReadAPoint();
    void aRowWithoutNumbersSaysSo();
    void fromTheMenuAndAcrossLoads();
    void theReadingRoundsAsTheDataList();
    void anotherAgentStartsANewSeries();
    void largeNumbersAreLabelledWithPrefixes();
    void windowsOpenWholeOnTheScreen();
};

void HistoryTest::doubleClickOpensALivePlotOfTheRate() {
    DataListRig r;
    // A failed QVERIFY or QCOMPARE returns from the function around it, which is this lambda: the
    // remaining steps are skipped, but Run itself still returns normally.
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Connect(d, r);
        // The first answer only sets the base. The second gives (2000 - 1000) / 10 = 100 at 10
        // seconds and the third (4000 - 2000) / 10 = 200 at 20, so three answers make two points.
        AnswerAt(d, r, 0, kIn, fake::Counter32(1000));
        AnswerAt(d, r, 10, kIn, fake::Counter32(2000));
        AnswerAt(d, r, 20, kIn, fake::Counter32(4000));
        DoubleClick(r.Data(), 0);
        desk::HistoryWindow* window = r.features.history->WindowOf(0);
        QVERIFY(window != nullptr);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Octets in \u2013 history \u2013 127.0.0.1"));
        QCOMPARE(window->AgentLine(),
                 QStringLiteral("Answers of the agent 127.0.0.1 since 2023-11-14 22:13:20"));
        QCOMPARE(window->accessibleName(), QStringLiteral("Value history of Octets in"));
        QCOMPARE(window->Note(), QString());
        QCOMPARE(Shown(window), (Lines{{{Ms(10), 100}, {Ms(20), 200}}}));
        QCOMPARE(window->Reading(), QStringLiteral("Latest: 2023-11-14 22:13:40, 200.00 bytes/s"));
        auto* chart = window->findChild<QChartView*>()->chart();
        QCOMPARE(chart->axes(Qt::Vertical).front()->titleText(), QStringLiteral("bytes/s"));

        // It follows new answers: a point per answer, a new line after a reset.
        AnswerAt(d, r, 30, kIn, fake::Counter32(4500));
        QCOMPARE(Shown(window), (Lines{{{Ms(10), 100}, {Ms(20), 200}, {Ms(30), 50}}}));
        QCOMPARE(window->Reading(), QStringLiteral("Latest: 2023-11-14 22:13:50, 50.00 bytes/s"));
        // A counter below its last value gives no point and ends the line. The next answer starts
        // a new one with (600 - 100) / 10 = 50, stamped 50 seconds.
        AnswerAt(d, r, 40, kIn, fake::Counter32(100)); // the agent restarted
        AnswerAt(d, r, 50, kIn, fake::Counter32(600));
        QCOMPARE(Shown(window),
                 (Lines{{{Ms(10), 100}, {Ms(20), 200}, {Ms(30), 50}}, {{Ms(50), 50}}}));
        // A jump of more than half the range reads as going backwards (no
        // spike either); from there the counter wraps at 2^32 and the rate
        // goes on across the wrap.
        AnswerAt(d, r, 60, kIn, fake::Counter32(4294967000u));
        // From 4294967000 it is 296 steps to the wrap and 704 beyond it, so 1000 in 10 seconds: a
        // rate of 100.
        AnswerAt(d, r, 70, kIn, fake::Counter32(704));
        QCOMPARE(
            Shown(window),
            (Lines{{{Ms(10), 100}, {Ms(20), 200}, {Ms(30), 50}}, {{Ms(50), 50}}, {{Ms(70), 100}}}));
        // The agent goes mute: once the row is stale its line stops.
        d.Ticks(2 * d.DataRows() + 1);
        // This answer is a new base and no point. Joined to the old line it would have given 1000
        // / 30, about 33.3, at 100 seconds.
        AnswerAt(d, r, 100, kIn, fake::Counter32(1704));
        AnswerAt(d, r, 110, kIn, fake::Counter32(2704));
        QCOMPARE(Shown(window).size(), std::size_t{4});
        QCOMPARE(Shown(window).back(),
                 (std::vector<std::pair<std::int64_t, double>>{{Ms(110), 100}}));
        // Another double-click raises the same window.
        DoubleClick(r.Data(), 0);
        QCOMPARE(r.features.history->WindowOf(0), window);
    });
}

void HistoryTest::hoverAndKeysReadAPoint() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Connect(d, r);
        for (int i = 0; i < 4; ++i) {
            // Gives 200, 205, 220 and 245, divided by the row's scale of 10. The steps are uneven
            // so that each point has a value of its own and a wrong one cannot pass for its
            // neighbour.
            AnswerAt(d, r, 10 * i, kTemp, fake::Integer(200 + 5 * i * i));
        }
        // Opened only after the answers came in: the points are collected whether or not a window
        // is showing them.
        desk::HistoryWindow* window = r.features.history->Open(1);
        // Key events and focus need an active window, so this comes before the key presses below.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(Shown(window),
                 (Lines{{{Ms(0), 20}, {Ms(10), 20.5}, {Ms(20), 22}, {Ms(30), 24.5}}}));
        QCOMPARE(window->Reading(), QStringLiteral("Latest: 2023-11-14 22:13:50, 24.5 \u00B0C"));

        auto* view = window->findChild<QChartView*>();
        QTRY_COMPARE(QApplication::focusWidget(), view); // the keys reach the plot at once
        // The first key steps back from the latest point, and the reading changes from "Latest" to
        // "At" to show that a point is picked.
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(window->Reading(), QStringLiteral("At 2023-11-14 22:13:40, 22.0 \u00B0C"));
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(window->Reading(), QStringLiteral("At 2023-11-14 22:13:20, 20.0 \u00B0C"));
        // Already on the first point: the key must neither wrap round to the end nor clear the
        // reading.
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(window->Reading(), QStringLiteral("At 2023-11-14 22:13:20, 20.0 \u00B0C"));
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(window->Reading(), QStringLiteral("At 2023-11-14 22:13:30, 20.5 \u00B0C"));
        // End picks the last point, so it reads "At" even though the same point was "Latest"
        // before.
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(window->Reading(), QStringLiteral("At 2023-11-14 22:13:50, 24.5 \u00B0C"));

        // Hovering over a point reads it.
        QLineSeries* series = nullptr;
        // The chart may hold series of other kinds, so the type is checked before the cast.
        for (QAbstractSeries* s : view->chart()->series()) {
            if (s->type() == QAbstractSeries::SeriesTypeLine) {
                series = static_cast<QLineSeries*>(s);
            }
        }
        QVERIFY(series != nullptr);
        // Maps the point from plot values to the chart, then the scene, then the view. The y value
        // can be given as 20.5 because numbers this small are plotted undivided.
        const QPointF scene =
            view->chart()->mapToPosition(QPointF(static_cast<double>(Ms(10)), 20.5), series);
        const QPoint at = view->mapFromScene(view->chart()->mapToScene(scene));
        // Thirty pixels below the point is too far off to pick it, so the reading stays where the
        // End key left it.
        MoveMouse(view->viewport(), at + QPoint(0, 30));
        QCOMPARE(window->Reading(), QStringLiteral("At 2023-11-14 22:13:50, 24.5 \u00B0C"));
        MoveMouse(view->viewport(), at);
        QTRY_COMPARE(window->Reading(), QStringLiteral("At 2023-11-14 22:13:30, 20.5 \u00B0C"));

        // Escape closes it.
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(r.features.history->WindowOf(1) == nullptr);
    });
}

void HistoryTest::aRowWithoutNumbersSaysSo() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Connect(d, r);
        // The list can take focus, and Ctrl+H can reach it, only while the dialog is the active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(d.Window()));
        QTableWidget* data = r.Data();
        data->setFocus();
        QTRY_VERIFY(data->hasFocus());
        // The shortcut opens the history of the selected row, here the one holding text.
        data->selectRow(2);
        QTest::keyClick(data, Qt::Key_H, Qt::ControlModifier);
        desk::HistoryWindow* window = r.features.history->WindowOf(2);
        QVERIFY(window != nullptr);
        QCOMPARE(window->Note(),
                 QStringLiteral("No answer yet: the plot starts with the first one."));
        QCOMPARE(window->Changes(), QStringList{});
        AnswerAt(d, r, 1, kName, fake::Octets("agent"));
        QCOMPARE(window->Note(), QStringLiteral("The answers of this row are not numbers (OCTET "
                                                "STRING): the list shows when the value changed, "
                                                "and to what."));
        // isVisibleTo asks whether the plot would show if the window did, so the check does not
        // depend on the window being on screen.
        QVERIFY(!window->findChild<QChartView*>()->isVisibleTo(window));
        // The same value again is no change; each new one is listed, newest last.
        AnswerAt(d, r, 2, kName, fake::Octets("agent"));
        // The tags must come back as typed in the list of changes, not be taken as formatting.
        AnswerAt(d, r, 3, kName, fake::Octets("agent <b>two</b>"));
        // "agent" has been listed before, but an answer is compared only with the one just before
        // it, so going back to it counts as a change.
        AnswerAt(d, r, 4, kName, fake::Octets("agent"));
        QCOMPARE(window->Changes(),
                 (QStringList{"2023-11-14 22:13:21\tagent", "2023-11-14 22:13:23\tagent <b>two</b>",
                              "2023-11-14 22:13:24\tagent"}));
        auto* list = window->findChild<QTableWidget*>(QStringLiteral("HistoryChanges"));
        QVERIFY(list != nullptr && list->isVisibleTo(window));
        QCOMPARE(list->accessibleName(), QStringLiteral("Changes of System name"));

        // A counter's first answer has no rate yet; the second one has.
        desk::HistoryWindow* counter = r.features.history->Open(0);
        // The clock steps back from 4 to 2 seconds here. Only the counter's row is answered from
        // now on, so its own times still rise.
        AnswerAt(d, r, 2, kIn, fake::Counter32(5));
        QCOMPARE(counter->Note(),
                 QStringLiteral("A counter's rate needs two answers: waiting for the next one."));
        AnswerAt(d, r, 3, kIn, fake::Counter32(10));
        QCOMPARE(counter->Note(), QString());
        QVERIFY(counter->findChild<QChartView*>()->isVisibleTo(counter));
        // One point from two answers: (10 - 5) / 1 second, stamped with the second one.
        QCOMPARE(Shown(counter), (Lines{{{Ms(3), 5}}}));
    });
}

void HistoryTest::fromTheMenuAndAcrossLoads() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Connect(d, r);
        AnswerAt(d, r, 0, kTemp, fake::Integer(215));
        AnswerAt(d, r, 5, kTemp, fake::Integer(-15));
        r.Data()->selectRow(1);
        std::unique_ptr<QMenu> menu = r.desk.MenuFor(desk::List::Data);
        // Relies on the history entry being the last one in the menu. The action belongs to the
        // menu, which must therefore live until after the trigger.
        QAction* history = menu->actions().back();
        QVERIFY(history->text().startsWith(QStringLiteral("&History\u2026")));
        history->trigger();
        // A QPointer turns null when the window is destroyed, which the last part of this test
        // waits for; a plain pointer would dangle.
        QPointer<desk::HistoryWindow> window = r.features.history->WindowOf(1);
        QVERIFY(window);
        const Lines before{{{Ms(0), 21.5}, {Ms(5), -1.5}}};
        QCOMPARE(Shown(window), before);

        // The same file again: the window stays and keeps its points.
        d.Load(r.f.Mib(kMib));
        QCOMPARE(window->Row(), 1);
        QCOMPARE(Shown(window), before);
        // Its item on another row: the window follows it there.
        d.Load(r.f.Mib(std::string("GET,") + kTemp + ",Temperature,10,C\nGET," + kIn + ",In,,\n"));
        QVERIFY(window);
        QCOMPARE(window->Row(), 0);
        QCOMPARE(r.features.history->WindowOf(0), window.data());
        QCOMPARE(Shown(window), before);
        AnswerAt(d, r, 9, kTemp, fake::Integer(0));
        // The earlier points are kept, but the first answer after the loads starts a new line
        // instead of joining them.
        QCOMPARE(Shown(window), (Lines{{{Ms(0), 21.5}, {Ms(5), -1.5}}, {{Ms(9), 0}}}));
        // A file without it: the window closes.
        d.Load(r.f.Mib(std::string("GET,") + kName + ",System name,,\n"));
        QTRY_VERIFY(!window);
        QVERIFY(r.features.history->WindowOf(0) == nullptr);
    });
}

void HistoryTest::theReadingRoundsAsTheDataList() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Connect(d, r);
        // 6.25 is exact in binary, so this is a true tie. The plotted point keeps 6.25, while the
        // list and the reading must both round it to 6.2.
        AnswerAt(d, r, 0, "1.3.6.1.2.1.1.3.0", fake::TimeTicks(625)); // 6.25, a tie
        desk::HistoryWindow* window = r.features.history->Open(3);
        QCOMPARE(Shown(window), (Lines{{{Ms(0), 6.25}}}));
        QCOMPARE(d.Value(3), std::string("6.2"));
        QCOMPARE(window->Reading(), QStringLiteral("Latest: 2023-11-14 22:13:20, 6.2 s"));
    });
}

void HistoryTest::anotherAgentStartsANewSeries() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Connect(d, r);
        AnswerAt(d, r, 1, kTemp, fake::Integer(215));
        AnswerAt(d, r, 2, kName, fake::Octets("first"));
        // Both windows stay open through the changes of agent below, so the same pointers are
        // checked before and after.
        desk::HistoryWindow* temp = r.features.history->Open(1);
        desk::HistoryWindow* name = r.features.history->Open(2);
        QCOMPARE(Shown(temp), (Lines{{{Ms(1), 21.5}}}));
        QCOMPARE(name->Changes(), QStringList{"2023-11-14 22:13:22\tfirst"});

        // The same agent again goes on with its series.
        r.At(3);
        // Connecting again to the same address keeps the old points but breaks the line: the
        // answer at 4 seconds begins a second one.
        d.Connect();
        AnswerAt(d, r, 4, kTemp, fake::Integer(220));
        QCOMPARE(Shown(temp), (Lines{{{Ms(1), 21.5}}, {{Ms(4), 22}}}));

        // Another agent's answers under the same OIDs are a series of their own.
        r.At(5);
        d.SetTarget(127, 0, 0, 2);
        // The new series dates from this connect, at 5 seconds, and not from its first answer at
        // 6; the window's agent line reads 22:13:25.
        d.Connect();
        QCOMPARE(temp->windowTitle(),
                 QStringLiteral("Temperature \u2013 history \u2013 127.0.0.2"));
        QCOMPARE(temp->AgentLine(),
                 QStringLiteral("Answers of the agent 127.0.0.2 since 2023-11-14 22:13:25"));
        QCOMPARE(Shown(temp), Lines{});
        QCOMPARE(temp->Note(),
                 QStringLiteral("No answer yet: the plot starts with the first one."));
        QCOMPARE(name->Changes(), QStringList{});
        AnswerAt(d, r, 6, kTemp, fake::Integer(300));
        AnswerAt(d, r, 7, kName, fake::Octets("second"));
        QCOMPARE(Shown(temp), (Lines{{{Ms(6), 30}}}));
        QCOMPARE(name->Changes(), QStringList{"2023-11-14 22:13:27\tsecond"});
        QCOMPARE(name->windowTitle(),
                 QStringLiteral("System name \u2013 history \u2013 127.0.0.2"));
    });
}

void HistoryTest::largeNumbersAreLabelledWithPrefixes() {
    // Each case gives two gauge answers, the factor the axis labels are divided by and the prefix
    // that stands for it. From 500 to 990 nothing is divided; from 9000 to 9990 the factor is 1000
    // with "k".
    const struct {
        std::uint32_t low;
        std::uint32_t high;
        double factor;
        const char* suffix;
    } cases[] = {
        {5, 90, 1, ""},
        {500, 990, 1, ""},
        {9'000, 9'990, 1e3, "k"},
        {50'000, 90'000, 1e3, "k"},
        {5'000'000, 9'000'000, 1e6, "M"},
        {3'000'000'000u, 4'000'000'000u, 1e9, "G"},
    };
    // A fresh rig for each case keeps the series apart. A failed check leaves only the lambda, so
    // the remaining cases still run.
    for (const auto& c : cases) {
        DataListRig r;
        r.Run([&](AgentMonitorDlgTestAccess& d) {
            d.Load(r.f.Mib("GET,1.3.6.1.2.1.2.2.1.5.1,Speed,,bit/s\n"));
            d.SetTarget(127, 0, 0, 1);
            d.Connect();
            AnswerAt(d, r, 1, "1.3.6.1.2.1.2.2.1.5.1", fake::Gauge32(c.low));
            AnswerAt(d, r, 2, "1.3.6.1.2.1.2.2.1.5.1", fake::Gauge32(c.high));
            desk::HistoryWindow* window = r.features.history->Open(0);
            QVERIFY(window != nullptr);
            QCOMPARE(window->LabelFactor(), c.factor);
            auto* axis = qobject_cast<QValueAxis*>(
                window->findChild<QChartView*>()->chart()->axes(Qt::Vertical).front());
            QVERIFY(axis != nullptr);
            // Every string ends with the empty suffix, so the first half proves nothing in the
            // cases without a prefix. The second half covers them: the format must end in "f"
            // exactly when no prefix is expected.
            QVERIFY2(axis->labelFormat().endsWith(QLatin1String(c.suffix)) &&
                         axis->labelFormat().endsWith(QLatin1Char('f')) == (c.suffix[0] == 0),
                     qPrintable(axis->labelFormat()));
            // The plot holds the values divided; the points read stay whole.
            QCOMPARE(axis->max() * c.factor >= c.high, true);
            QCOMPARE(Shown(window), (Lines{{{Ms(1), c.low}, {Ms(2), c.high}}}));
            // The reading shows all the digits, such as 4000000000, and not the shortened form of
            // the axis.
            QVERIFY(window->Reading().contains(QString::number(c.high)));
        });
    }
}

void HistoryTest::windowsOpenWholeOnTheScreen() {
    DataListRig r;
    r.Run([&](AgentMonitorDlgTestAccess& d) {
        Connect(d, r);
        QWidget* dialog = d.Window();
        const QRect area = dialog->screen()->availableGeometry();
        // The dialog at the top right (no room on its right), then at the
        // bottom left: each window whole on the screen.
        for (const QPoint corner : {QPoint(area.right() - dialog->width(), area.top()),
                                    QPoint(area.left(), area.bottom() - dialog->height())}) {
            dialog->move(corner);
            // The three windows stay open together, so each is placed while the earlier ones are
            // still there.
            for (int row = 0; row < 3; ++row) {
                desk::HistoryWindow* window = r.features.history->Open(row);
                QVERIFY(window != nullptr);
                // frameGeometry includes the title bar and borders, so these have to be on the
                // screen too.
                const QRect placed = window->frameGeometry();
                QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(placed.x())
                                                               .arg(placed.y())
                                                               .arg(placed.width())
                                                               .arg(placed.height())));
            }
            // Closed before the dialog moves, because a row whose window is still open would get
            // that same window back instead of one placed afresh for the new corner.
            for (int row = 0; row < 3; ++row) {
                r.features.history->WindowOf(row)->close();
            }
            QTRY_VERIFY(r.features.history->WindowOf(0) == nullptr);
        }
    });
}

// Creates the QApplication and runs the slots in order. The include below is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(HistoryTest)
#include "HistoryTest.moc"

/*
 * Plots one row's answers and keeps the plot in step with the row history. Rebuild reads the whole
 * ring and Refresh only what came since; both hand samples in order to Take, which runs them
 * through the curve and adds any resulting point to m_points and to a chart line. Update then
 * chooses between plot, note and list of changes, sets the axes and ends in Read, which places the
 * marker and writes the reading. m_points holds undivided values, while the lines and the marker
 * hold them divided by m_factor, so whatever changes the factor has to go through Scale.
 */
#include "desk/HistoryWindow.h"

#include "desk/ToolWindow.h"
#include "history/RowHistory.h"
#include "history/ValueText.h"
#include "platform/wnd/TextCodec.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace desk {

namespace {

// Whole milliseconds are enough here, as the text ends at seconds; the result is in local time,
// like the title of the time axis.
QString TimeText(std::int64_t micros) {
    return QDateTime::fromMSecsSinceEpoch(micros / 1000)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A QDateTimeAxis places points by milliseconds since the epoch. The division is done on integers
// first, so 1999 microseconds become 1, not 1.999.
double Msecs(std::int64_t micros) {
    return static_cast<double>(micros / 1000);
}

} // namespace

// The row must exist, as its item is read at once, and `rows` is kept by reference, so it has to
// outlive the window.
HistoryWindow::HistoryWindow(const history::RowHistory& rows, int row, QWidget* dialog)
    : QWidget(dialog, Qt::Window), m_rows(rows), m_row(row), m_agent(new QLabel(this)),
      m_changes(new QTableWidget(0, 2, this)), m_note(new QLabel(this)),
      m_reading(new QLabel(this)), m_view(new QChartView(this)), m_chart(new QChart),
      m_time(new QDateTimeAxis(m_chart)), m_values(new QValueAxis(m_chart)),
      m_marker(new QScatterSeries(m_chart)) {
    // Closing deletes the window, so whoever keeps a pointer to it needs one that notices, as the
    // QPointers in History do.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HistoryWindow"));

    const MibItem& item = rows.Row(row).item;
    m_oid = AfxFromBytes(item.oid);
    m_name = AfxFromBytes(item.name);
    m_unit = AfxFromBytes(item.unit);
    m_curve = history::Curve(item.scale);
    const QString title = m_name.isEmpty() ? m_oid : m_name;
    m_title = title;
    MakeToolWindow(*this, QStringLiteral("%1 \u2013 history").arg(title));
    Retitle();
    setAccessibleName(QStringLiteral("Value history of %1").arg(title));

    // The chart takes the window's colours, so a dark desktop gets a dark plot.
    const QPalette colours = palette();
    m_chart->legend()->hide();
    m_chart->setBackgroundBrush(colours.brush(QPalette::Base));
    m_chart->setBackgroundRoundness(0);
    // The casts give both entries one type, without which the braced list would not compile.
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(m_time), static_cast<QAbstractAxis*>(m_values)}) {
        axis->setLabelsBrush(colours.brush(QPalette::Text));
        axis->setTitleBrush(colours.brush(QPalette::Text));
        axis->setGridLineColor(colours.color(QPalette::Mid));
    }
    m_time->setFormat(QStringLiteral("HH:mm:ss"));
    m_time->setTitleText(QStringLiteral("Local time"));
    m_chart->addAxis(m_time, Qt::AlignBottom);
    m_chart->addAxis(m_values, Qt::AlignLeft);
    m_marker->setMarkerSize(9);
    m_marker->setColor(colours.color(QPalette::Highlight));
    // A series can be attached only to axes its chart already has, and only once it is in that
    // chart itself, hence axes first, then the series, then attachAxis.
    m_chart->addSeries(m_marker);
    m_marker->attachAxis(m_time);
    m_marker->attachAxis(m_values);

    // The view came with a chart of its own, which it gives up, not deletes.
    QChart* made = m_view->chart();
    m_view->setChart(m_chart);
    delete made;
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setAccessibleName(QStringLiteral("Plot of %1").arg(title));
    m_view->setAccessibleDescription(QStringLiteral(
        "Left and Right read the points one by one, Home and End the first and the last"));
    // The filter sees the arrow keys before the view does, which would otherwise take them for
    // scrolling.
    m_view->installEventFilter(this);
    m_note->setWordWrap(true);
    // Their texts are their accessible names, so a screen reader reads them.
    m_note->setAccessibleDescription(QStringLiteral("Note"));
    m_reading->setAccessibleDescription(QStringLiteral("Point read"));
    m_reading->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_agent->setAccessibleDescription(QStringLiteral("Agent"));
    m_changes->setObjectName(QStringLiteral("HistoryChanges"));
    m_changes->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Value")});
    m_changes->horizontalHeader()->setStretchLastSection(true);
    m_changes->verticalHeader()->hide();
    m_changes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_changes->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table for the next widget instead of walking through its cells.
    m_changes->setTabKeyNavigation(false);
    m_changes->setAccessibleName(QStringLiteral("Changes of %1").arg(title));
    m_changes->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_agent);
    layout->addWidget(m_note);
    // Table and plot have the same stretch, but Update shows at most one of them, so the visible
    // one gets all the spare height.
    layout->addWidget(m_changes, 1);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_reading);

    auto* close = new QShortcut(QKeySequence::Cancel, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    resize(640, 400);
    // Comes after the widgets, axes and marker are set up, since Rebuild adds lines to the chart
    // and fills the labels.
    Rebuild();
    setFocusProxy(m_view);
}

HistoryWindow::~HistoryWindow() = default;

// Points of the former row are thrown away, because their sample numbers count in that row's ring.
// Name, OID and unit stay as the constructor read them: it is the same item in another place.
void HistoryWindow::Follow(int row) {
    m_row = row;
    m_curve = history::Curve(m_rows.Row(row).item.scale);
    Rebuild();
}

// A Refresh would not do: m_taken counts the pushes of the earlier history, and one that started
// again could reach the same count and look unchanged.
void HistoryWindow::AgentChanged() {
    Retitle();
    Rebuild();
}

void HistoryWindow::Retitle() {
    const std::string& agent = m_rows.Agent();
    if (agent.empty()) {
        setWindowTitle(QStringLiteral("%1 \u2013 history").arg(m_title));
        m_agent->hide();
        return;
    }
    const QString name = QString::fromStdString(agent);
    setWindowTitle(QStringLiteral("%1 \u2013 history \u2013 %2").arg(m_title, name));
    m_agent->setText(QStringLiteral("Answers of the agent %1 since %2")
                         .arg(name, TimeText(m_rows.AgentSince())));
    m_agent->show();
}

// Starts over from what the ring holds now, and goes back to reading the latest point.
void HistoryWindow::Rebuild() {
    for (QLineSeries* line : m_lines) {
        // removeSeries gives the line back to the caller, so it must be deleted here.
        m_chart->removeSeries(line);
        delete line;
    }
    m_lines.clear();
    m_points.clear();
    m_read = SIZE_MAX;
    m_curve = history::Curve(m_rows.Row(m_row).item.scale);
    const history::Ring& ring = m_rows.History(m_row);
    // Samples are numbered by all pushes ever made, not by their place in the ring. With 700
    // pushed and 512 held, ring[0] is sample 188 and the newest is 699.
    const std::uint64_t first = ring.Pushed() - ring.Size();
    for (std::size_t i = 0; i < ring.Size(); ++i) {
        Take(ring[i], first + i);
    }
    m_taken = ring.Pushed();
    Update();
}

// Takes only the tail of the ring: with 512 held and 3 fresh, indices 509 to 511. The curve
// carries on from its earlier samples, so none may be skipped or given twice.
void HistoryWindow::Refresh() {
    const history::Ring& ring = m_rows.History(m_row);
    const std::uint64_t fresh = ring.Pushed() - m_taken;
    if (fresh == 0) {
        return;
    }
    if (fresh > ring.Size()) {
        Rebuild(); // answers came faster than the ring holds them: start from what it has
        return;
    }
    const std::uint64_t first = ring.Pushed() - ring.Size();
    for (std::size_t i = ring.Size() - static_cast<std::size_t>(fresh); i < ring.Size(); ++i) {
        Take(ring[i], first + i);
    }
    m_taken = ring.Pushed();
    // Points whose samples have left the ring go too, which keeps m_points no longer than the
    // ring.
    DropOlderThan(first);
    Update();
}

void HistoryWindow::Take(const history::Sample& sample, std::uint64_t number) {
    // The kind of the last numeric sample decides whether values read as rates; other samples
    // leave m_rate as it was.
    if (history::IsNumber(sample.kind)) {
        m_rate = history::IsCounter(sample.kind);
    }
    // The curve gets every sample, even one that yields no point, such as a counter's first
    // answer, which the next rate is worked out from.
    const history::Curve::Step step = m_curve.Add(sample);
    if (!step.point) {
        return;
    }
    // A new line leaves a gap in the plot. The second test covers a curve that wants to go on with
    // a line DropOlderThan has already deleted.
    if (step.newLine || m_lines.empty()) {
        auto* line = new QLineSeries;
        line->setPen(QPen(palette().color(QPalette::Link), 2));
        m_chart->addSeries(line);
        line->attachAxis(m_time);
        line->attachAxis(m_values);
        // The position comes in the chart's coordinates, milliseconds and divided values; ReadNear
        // uses only the time.
        connect(line, &QLineSeries::hovered, this, [this](const QPointF& at, bool entered) {
            if (entered) {
                ReadNear(at);
            }
        });
        m_lines.push_back(line);
        // The marker of the point read stays on top of every line.
        m_chart->removeSeries(m_marker);
        // Taking a series out of the chart also detaches its axes, so both are attached again.
        m_chart->addSeries(m_marker);
        m_marker->attachAxis(m_time);
        m_marker->attachAxis(m_values);
    }
    QLineSeries* line = m_lines.back();
    // The line gets the divided value and m_points the plain one, so a later change of factor
    // starts from exact numbers.
    line->append(Msecs(step.point->micros), step.point->value / m_factor);
    m_points.push_back({number, step.point->micros, step.point->value, line});
}

// Points and lines are both filled in sample order, so the oldest point is always the first of its
// own line and remove(0) takes the matching one.
void HistoryWindow::DropOlderThan(std::uint64_t oldest) {
    while (!m_points.empty() && m_points.front().sample < oldest) {
        QLineSeries* line = m_points.front().line;
        line->remove(0);
        if (line->count() == 0) {
            m_chart->removeSeries(line);
            m_lines.erase(std::find(m_lines.begin(), m_lines.end(), line));
            delete line;
        }
        m_points.pop_front();
        // The index moves along with the points: reading point 5 becomes 4 and still means the
        // same one. If the point being read is itself dropped, the window returns to the latest.
        if (m_read != SIZE_MAX) {
            m_read = m_read == 0 ? SIZE_MAX : m_read - 1;
        }
    }
}

// Brings everything visible in line with m_points; both Rebuild and Refresh end here. One point is
// enough to show the plot, even when the newest answer is not a number; Read mentions that case
// instead.
void HistoryWindow::Update() {
    const history::Ring& ring = m_rows.History(m_row);
    const std::optional<history::LastAnswer>& last = m_rows.Row(m_row).answer;
    bool answered = false;
    for (std::size_t i = 0; i < ring.Size() && !answered; ++i) {
        // Breaks are not answers, so a ring with nothing else still counts as unanswered.
        answered = ring[i].kind != history::Kind::Break;
    }
    QString note;
    bool listed = false;
    if (m_points.empty()) {
        if (!answered) {
            note = QStringLiteral("No answer yet: the plot starts with the first one.");
        } else if (last && history::KindOf(last->syntax) == history::Kind::NotNumber) {
            note = QStringLiteral("The answers of this row are not numbers (%1): the list "
                                  "shows when the value changed, and to what.")
                       .arg(QString::fromStdString(history::SyntaxName(last->syntax)));
            listed = true;
        } else {
            note = QStringLiteral("A counter's rate needs two answers: waiting for the next one.");
        }
    }
    // An empty note stands for "plot shown"; the list appears only together with a note.
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    m_view->setVisible(note.isEmpty());
    m_changes->setVisible(listed);
    if (listed) {
        ShowChanges();
    }

    m_values->setTitleText(
        m_rate ? (m_unit.isEmpty() ? QStringLiteral("per second") : m_unit + QStringLiteral("/s"))
               : m_unit);
    if (!m_points.empty()) {
        std::int64_t from = m_points.front().micros;
        std::int64_t to = m_points.back().micros;
        // Points within 3 seconds get an axis starting 10 seconds before the last one. A single
        // point would otherwise give a range of no width.
        if (to - from < 10'000'000) {
            from = to - 10'000'000; // at least ten seconds wide
        }
        m_time->setRange(QDateTime::fromMSecsSinceEpoch(from / 1000),
                         QDateTime::fromMSecsSinceEpoch(to / 1000));
        const auto [low, high] =
            std::minmax_element(m_points.begin(), m_points.end(),
                                [](const Point& a, const Point& b) { return a.value < b.value; });
        const double bottom = low->value;
        const double top = high->value;
        // Five per cent of the spread, or for a flat line five per cent of its value but at least
        // 1: a constant 200 gets 10 on each side, a constant 4 gets 1.
        const double margin =
            top > bottom ? (top - bottom) * 0.05 : std::max(1.0, std::abs(top) * 0.05);
        // A rate or a count that never went below 0 keeps 0 as its floor.
        // Large numbers read as 1.5M rather than 1500000.0.
        const double largest = std::max(std::abs(bottom), std::abs(top));
        double factor = 1;
        const char* prefix = "";
        // Largest first, so the first match wins: 2,500,000 gives 1e6 and "M", while 999 matches
        // none and keeps factor 1.
        for (const auto& [at, letter] :
             {std::pair{1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e3, "k"}}) {
            if (largest >= at) {
                factor = at;
                prefix = letter;
                break;
            }
        }
        // The range below is in divided units, so the lines must be divided by the same factor.
        Scale(factor);
        // With values from 2 to 102 the margin is 5 and the lower end would be -3; it is held at
        // 0. Only data that goes below 0 gets an axis that does.
        m_values->setRange((bottom >= 0 ? std::max(0.0, bottom - margin) : bottom - margin) /
                               factor,
                           (top + margin) / factor);
        // This may change both range and tick count, so the step between labels is worked out only
        // afterwards.
        m_values->applyNiceNumbers();
        // As many decimals as the steps between the labels need.
        const double step =
            (m_values->max() - m_values->min()) / std::max(1, m_values->tickCount() - 1);
        // A step of 0.05 has a logarithm of about -1.3, rounded down to -2, so 2 decimals; a step
        // of 20 gives -1, clamped to 0.
        const int decimals =
            step > 0 ? std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 3) : 0;
        // One decimal and "M" make the printf format "%.1fM".
        m_values->setLabelFormat(
            QStringLiteral("%.%1f%2").arg(decimals).arg(QLatin1String(prefix)));
    }
    // Needed even if the same point stays read: the factor may have changed, or a newer point may
    // be the latest.
    Read(m_read);
}

// SIZE_MAX, or an index past the end, means "the latest", which moves on as answers come; a valid
// index stays on its point.
void HistoryWindow::Read(std::size_t point) {
    m_read = point < m_points.size() ? point : SIZE_MAX;
    if (m_points.empty()) {
        m_marker->clear();
        m_reading->setText(QString());
        return;
    }
    const Point& shown = m_points[m_read == SIZE_MAX ? m_points.size() - 1 : m_read];
    m_marker->replace(QList<QPointF>{{Msecs(shown.micros), shown.value / m_factor}});
    QString text =
        (m_read == SIZE_MAX ? QStringLiteral("Latest: ") : QStringLiteral("At ")) + Describe(shown);
    const history::Ring& ring = m_rows.History(m_row);
    if (m_read == SIZE_MAX && !ring.Empty() && ring.Newest().kind == history::Kind::NotNumber) {
        text += QStringLiteral(" (the last answer is not a number)");
    }
    m_reading->setText(text);
}

// Picks the point nearest in time. The search relies on m_points being in order of time.
void HistoryWindow::ReadNear(const QPointF& at) {
    if (m_points.empty()) {
        return;
    }
    const auto micros = static_cast<std::int64_t>(at.x()) * 1000;
    auto next = std::lower_bound(m_points.begin(), m_points.end(), micros,
                                 [](const Point& p, std::int64_t t) { return p.micros < t; });
    // Between points at 10 s and 20 s, 13 s reads the first, and 15 s, a tie, the second. Past the
    // end it steps back to the last, which exists because the deque is not empty.
    if (next == m_points.end() ||
        (next != m_points.begin() && micros - std::prev(next)->micros < next->micros - micros)) {
        --next;
    }
    Read(static_cast<std::size_t>(next - m_points.begin()));
}

// Gives the undivided value, so a point beside the label 2.5M reads 2500000.
QString HistoryWindow::Describe(const Point& point) const {
    QString unit =
        m_rate ? (m_unit.isEmpty() ? QStringLiteral("per second") : m_unit + QStringLiteral("/s"))
               : m_unit;
    return TimeText(point.micros) + QStringLiteral(", ") + ValueText(point.value) +
           (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
}

QString HistoryWindow::ValueText(double value) const {
    // printf's rounding, as the Data list's: 6.25 reads 6.2 in both.
    char text[64];
    // Tested before the scale, so a rate has two decimals whether or not its item is scaled.
    if (m_rate) {
        std::snprintf(text, sizeof text, "%.2f", value);
    } else if (m_rows.Row(m_row).item.scale > 1) {
        std::snprintf(text, sizeof text, "%.1f", value);
    } else {
        std::snprintf(text, sizeof text, "%.0f", value);
    }
    return QString::fromLatin1(text);
}

// Handled keys return true and stop here; other keys, and all keys while there are no points, go
// on to the view. Steps start from the point shown, so the first Left from the latest reads the
// one before it, and both ends hold.
bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view || event->type() != QEvent::KeyPress || m_points.empty()) {
        return QWidget::eventFilter(watched, event);
    }
    const std::size_t last = m_points.size() - 1;
    const std::size_t at = m_read == SIZE_MAX ? last : m_read;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
        Read(at > 0 ? at - 1 : 0);
        return true;
    case Qt::Key_Right:
        Read(std::min(at + 1, last));
        return true;
    case Qt::Key_Home:
        Read(0);
        return true;
    case Qt::Key_End:
        // Fixes the reading on the point that is last now; it does not move on with newer answers.
        Read(last);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Multiplies the factor back in, so the values do not depend on the prefix the axis happens to
// use.
std::vector<std::vector<HistoryWindow::Shown>> HistoryWindow::Lines() const {
    std::vector<std::vector<Shown>> lines;
    for (const QLineSeries* line : m_lines) {
        std::vector<Shown> points;
        for (const QPointF& point : line->points()) {
            points.push_back({static_cast<std::int64_t>(point.x()), point.y() * m_factor});
        }
        lines.push_back(std::move(points));
    }
    return lines;
}

void HistoryWindow::Scale(double factor) {
    // An exact comparison is enough, as the factor is one of a few constants and not a computed
    // number.
    if (factor == m_factor) {
        return;
    }
    m_factor = factor;
    for (QLineSeries* line : m_lines) {
        QList<QPointF> points;
        // Filled in the order of m_points, which DropOlderThan counts on when it removes a line's
        // first point.
        for (const Point& point : m_points) {
            if (point.line == line) {
                points.append({Msecs(point.micros), point.value / factor});
            }
        }
        line->replace(points);
    }
}

void HistoryWindow::ShowChanges() {
    const std::deque<history::Change>& changes = m_rows.Changes(m_row);
    m_changes->setRowCount(static_cast<int>(changes.size()));
    int row = 0;
    for (const history::Change& change : changes) {
        const QString texts[] = {TimeText(change.micros), AfxFromBytes(change.text.c_str())};
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = m_changes->item(row, column);
            // Rows just added by setRowCount have no items yet; older ones are reused with new
            // text.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                m_changes->setItem(row, column, item);
            }
            item->setText(texts[column]);
        }
        ++row;
    }
    m_changes->resizeColumnToContents(0);
    m_changes->scrollToBottom();
}

QStringList HistoryWindow::Changes() const {
    QStringList rows;
    // isVisibleTo asks whether the table would show if the window did, so this also works before
    // the window is shown. Rows left from an earlier listing are not reported once the table is
    // hidden.
    for (int row = 0; m_changes->isVisibleTo(this) && row < m_changes->rowCount(); ++row) {
        rows << m_changes->item(row, 0)->text() + QLatin1Char('\t') +
                    m_changes->item(row, 1)->text();
    }
    return rows;
}

QString HistoryWindow::AgentLine() const {
    return m_agent->isVisibleTo(this) ? m_agent->text() : QString();
}

QString HistoryWindow::Note() const {
    return m_note->text();
}

QString HistoryWindow::Reading() const {
    return m_reading->text();
}

} // namespace desk

// A window that plots one Data row's answers over time: the number, or a
// counter's rate per second, divided by the item's scale, the unit on the
// value axis. It follows new answers as they come; hovering over the line,
// or the arrow keys, Home and End on the plot, read a point; Escape closes it.
// A row whose answers are no numbers lists when its value changed and to
// what instead. The title and a line above the plot name the agent; large
// numbers are labelled with k, M and G.
#pragma once

#include "history/Curve.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <vector>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QTableWidget;
class QValueAxis;

namespace history {
class RowHistory;
}

namespace desk {

class HistoryWindow final : public QWidget {
public:
    HistoryWindow(const history::RowHistory& rows, int row, QWidget* dialog);
    ~HistoryWindow() override;

    int Row() const { return m_row; }
    const QString& Oid() const { return m_oid; }
    // The item moved to another row (a file loaded again): plot it from there.
    void Follow(int row);
    // Takes the answers the row history got since the last call.
    void Refresh();
    // Connect reached an agent: its history may have started again.
    void AgentChanged();

    // What the window shows, for reading it without pixels.
    struct Shown {
        std::int64_t msecs; // since the epoch
        double value;
    };
    std::vector<std::vector<Shown>> Lines() const;
    QString Note() const;    // empty while the plot is shown
    QString Reading() const; // the point read, or the latest
    QString AgentLine() const;
    // The changes listed (a row without numbers), "time\tvalue" each.
    QStringList Changes() const;
    // What the value axis' labels are divided by (1, 1e3, 1e6, 1e9 or 1e12).
    double LabelFactor() const { return m_factor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Point {
        std::uint64_t sample; // the sample it came from, counted as the ring counts
        std::int64_t micros;
        double value;
        QLineSeries* line;
    };

    void Rebuild();
    void Retitle();
    void ShowChanges();
    // Puts the points on the lines divided by `factor`.
    void Scale(double factor);
    void Take(const history::Sample& sample, std::uint64_t number);
    void DropOlderThan(std::uint64_t oldest);
    void Update();
    void Read(std::size_t point);
    void ReadNear(const QPointF& at);
    QString Describe(const Point& point) const;
    QString ValueText(double value) const;

    const history::RowHistory& m_rows;
    int m_row;
    QString m_oid;
    QString m_name;
    QString m_unit;
    bool m_rate = false;
    history::Curve m_curve{0};
    std::uint64_t m_taken = 0; // samples of the ring seen so far
    std::deque<Point> m_points;
    std::vector<QLineSeries*> m_lines;
    std::size_t m_read = SIZE_MAX; // the point read by hover or keys, else the latest

    QString m_title;
    double m_factor = 1;
    QLabel* m_agent;
    QTableWidget* m_changes;
    QLabel* m_note;
    QLabel* m_reading;
    QChartView* m_view;
    QChart* m_chart;
    QDateTimeAxis* m_time;
    QValueAxis* m_values;
    QScatterSeries* m_marker;
};

} // namespace desk

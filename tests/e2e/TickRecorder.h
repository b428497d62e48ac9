// Watches the dialog's poll timer from outside: every tick of the one 200 ms
// timer is stamped as it arrives (and, if asked, the status field is read
// then, showing what the tick before left), so a test can tell whether the
// ticks keep their pace while something else goes on.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

class TickRecorder : public QObject {
public:
    explicit TickRecorder(std::function<std::string()> status = {}, int periodMs = 200)
        : m_status(std::move(status)), m_periodMs(periodMs) {
        m_ticks.reserve(4096);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TickRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }
    TickRecorder(const TickRecorder&) = delete;
    TickRecorder& operator=(const TickRecorder&) = delete;

    // Forgets what was seen so far.
    void Restart() {
        m_ticks.clear();
        m_statuses.clear();
    }

    std::size_t Ticks() const { return m_ticks.size(); }
    // The ticks that began after `from` and no later than `to`.
    std::size_t TicksBetween(std::chrono::steady_clock::time_point from,
                             std::chrono::steady_clock::time_point to) const {
        return static_cast<std::size_t>(std::count_if(
            m_ticks.begin(), m_ticks.end(), [&](const auto& t) { return t > from && t <= to; }));
    }
    // Each text the status field held at a tick, with how often.
    const std::map<std::string, int>& Statuses() const { return m_statuses; }

    // The gaps between successive ticks in milliseconds, sorted.
    std::vector<double> Intervals() const {
        std::vector<double> gaps;
        for (std::size_t i = 1; i < m_ticks.size(); ++i) {
            gaps.push_back(
                std::chrono::duration<double, std::milli>(m_ticks[i] - m_ticks[i - 1]).count());
        }
        std::sort(gaps.begin(), gaps.end());
        return gaps;
    }
    // The q-quantile (0.5 the median, 1 the largest) of the gaps; 0 with no gap.
    double Quantile(double q) const {
        const std::vector<double> gaps = Intervals();
        if (gaps.empty()) {
            return 0;
        }
        const auto at = static_cast<std::size_t>(q * static_cast<double>(gaps.size() - 1) + 0.5);
        return gaps[std::min(at, gaps.size() - 1)];
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            auto* timer = qobject_cast<QTimer*>(watched);
            if (timer != nullptr && timer->interval() == m_periodMs &&
                static_cast<QTimerEvent*>(event)->timerId() == timer->timerId()) {
                m_ticks.push_back(std::chrono::steady_clock::now());
                if (m_status) {
                    ++m_statuses[m_status()];
                }
            }
        }
        return false;
    }

private:
    std::function<std::string()> m_status;
    int m_periodMs;
    std::vector<std::chrono::steady_clock::time_point> m_ticks;
    std::map<std::string, int> m_statuses;
};

} // namespace e2e

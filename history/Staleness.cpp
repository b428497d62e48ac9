#include "history/Staleness.h"

#include <algorithm>

namespace history {

void Staleness::Restart(int rows) {
    m_deadline.assign(rows > 0 ? static_cast<std::size_t>(rows) : 0, kStale);
    m_nextLook = kStale;
}

void Staleness::Answered(int row) {
    if (row < 0 || row >= Rows()) {
        return;
    }
    // An answer in this tick leaves its row at an age of 1 once the tick is
    // over; with n rows each is asked for once in n ticks, so an age past 2n
    // means two rounds went by without an answer.
    const std::uint64_t deadline = m_ticks + 2 * m_deadline.size() + 1;
    m_deadline[static_cast<std::size_t>(row)] = deadline;
    m_nextLook = std::min(m_nextLook, deadline);
}

void Staleness::Tick(std::vector<int>& turned) {
    turned.clear();
    ++m_ticks;
    if (m_ticks < m_nextLook) {
        return;
    }
    m_nextLook = kStale;
    for (std::size_t row = 0; row < m_deadline.size(); ++row) {
        std::uint64_t& deadline = m_deadline[row];
        if (deadline <= m_ticks) {
            deadline = kStale;
            turned.push_back(static_cast<int>(row));
        } else if (deadline != kStale) {
            m_nextLook = std::min(m_nextLook, deadline);
        }
    }
}

} // namespace history

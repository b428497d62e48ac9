#include "history/Staleness.h"

namespace history {

void Staleness::Restart(int rows) {
    const std::size_t n = rows > 0 ? static_cast<std::size_t>(rows) : 0;
    m_answeredAt.assign(n, 0);
    m_stale.assign(n, true);
}

void Staleness::Answered(int row) {
    if (row < 0 || row >= Rows()) {
        return;
    }
    m_answeredAt[static_cast<std::size_t>(row)] = m_ticks;
    m_stale[static_cast<std::size_t>(row)] = false;
}

void Staleness::Tick(std::vector<int>& turned) {
    turned.clear();
    ++m_ticks;
    // An answer in this tick leaves its row at an age of 1 once the tick is
    // over; with n rows each is asked for once in n ticks, so an age past 2n
    // means two rounds went by without an answer.
    const std::uint64_t limit = 2 * m_stale.size();
    for (std::size_t row = 0; row < m_stale.size(); ++row) {
        if (!m_stale[row] && m_ticks - m_answeredAt[row] > limit) {
            m_stale[row] = true;
            turned.push_back(static_cast<int>(row));
        }
    }
}

} // namespace history

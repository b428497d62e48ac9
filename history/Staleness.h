// Which Data rows show a value that no answer has refreshed lately. The
// clock is the poll tick: with n rows a round is n ticks (every row asked for
// once), and a row is stale once two full rounds went by without an answer
// for it, or when it had none since the last Load or Connect (the "0" that
// Load writes is no value of the agent's).
#pragma once

#include <cstdint>
#include <vector>

namespace history {

class Staleness {
public:
    // Load and Connect: every row is stale until its first answer.
    void Restart(int rows);
    void Answered(int row);
    // One tick is over; the rows that turned stale with it are put in `turned`.
    void Tick(std::vector<int>& turned);

    int Rows() const { return static_cast<int>(m_stale.size()); }
    bool Stale(int row) const {
        return row < 0 || row >= Rows() || m_stale[static_cast<std::size_t>(row)];
    }

private:
    std::vector<std::uint64_t> m_answeredAt; // the tick count when the last answer came
    std::vector<bool> m_stale;
    std::uint64_t m_ticks = 0;
};

} // namespace history

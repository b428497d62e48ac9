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

    int Rows() const { return static_cast<int>(m_deadline.size()); }
    bool Stale(int row) const {
        return row < 0 || row >= Rows() || m_deadline[static_cast<std::size_t>(row)] == kStale;
    }

private:
    static constexpr std::uint64_t kStale = UINT64_MAX;

    // Per row, the tick count at which it turns stale unless answered before.
    std::vector<std::uint64_t> m_deadline;
    std::uint64_t m_ticks = 0;
    // No row turns stale before this tick: the rows are looked at only then,
    // about once a round while answers come.
    std::uint64_t m_nextLook = kStale;
};

} // namespace history

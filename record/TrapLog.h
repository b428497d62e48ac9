// The last messages received, in arrival order, bounded twice: at most
// `capacity` messages and at most `budget` bytes of them (what their entries
// hold in memory). Appending is constant time apart from the entries pushed
// out, and each new message pushes out the oldest ones until both bounds
// hold again, counting them as dropped. The newest message is always kept,
// and kept whole, even one that alone passes the budget. Every message gets
// a sequence number (0 for the first ever), so a view can tell which of the
// rows it shows are still here.
//
// The budget is what keeps the memory bounded: ten thousand typical traps
// take about 4 MiB, while ten thousand of the largest a datagram can carry
// (a 64 KiB trap of long OIDs is about 375 KB as text) would take 3.7 GB.
// With 32 MiB the log keeps every one of ten thousand traps of up to 3 KB,
// or the last hundred or so of the largest; and a filter over all of it
// stays quick.
#pragma once

#include "record/LogEntry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace record {

class TrapLog {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;
    static constexpr std::size_t kDefaultBudget = 32 << 20;

    explicit TrapLog(std::size_t capacity = kDefaultCapacity, std::size_t budget = kDefaultBudget);

    // Returns the entry as kept.
    const LogEntry& Append(LogEntry&& entry);
    // Called just before the oldest entry is pushed out, while it is still
    // here and the new one not yet (the log as it was before the Append).
    void OnDropping(std::function<void()> dropping) { m_dropping = std::move(dropping); }

    std::size_t Capacity() const { return m_capacity; }
    std::size_t Budget() const { return m_budget; }
    std::size_t Size() const { return m_size; }
    // What the kept entries hold (LogEntry::Bytes of each).
    std::size_t Bytes() const { return m_bytes; }
    // Messages appended since construction, and those pushed out of the ring.
    std::uint64_t Total() const { return m_total; }
    std::uint64_t Dropped() const { return m_total - m_size; }

    // The entry at position i, 0 the oldest kept, for i < Size().
    const LogEntry& At(std::size_t i) const;
    // The entry with this sequence number, or nullptr when it was dropped or
    // has not come yet.
    const LogEntry* BySequence(std::uint64_t sequence) const;

private:
    void DropOldest();

    std::size_t m_capacity;
    std::size_t m_budget;
    std::vector<LogEntry> m_ring; // grows up to the capacity, then is reused
    std::size_t m_first = 0;      // ring index of the oldest entry
    std::size_t m_size = 0;
    std::size_t m_bytes = 0;
    std::uint64_t m_total = 0;
    std::function<void()> m_dropping;
};

} // namespace record

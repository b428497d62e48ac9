// The last messages received, in arrival order, in a ring of fixed capacity:
// appending is constant time, and once the ring is full each new message
// pushes the oldest out and counts it as dropped. Every message gets a
// sequence number (0 for the first ever), so a view can tell which of the
// rows it shows are still here.
#pragma once

#include "record/LogEntry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace record {

class TrapLog {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    explicit TrapLog(std::size_t capacity = kDefaultCapacity);

    // Returns the entry as kept.
    const LogEntry& Append(LogEntry&& entry);

    std::size_t Capacity() const { return m_capacity; }
    std::size_t Size() const { return m_size; }
    // Messages appended since construction, and those pushed out of the ring.
    std::uint64_t Total() const { return m_total; }
    std::uint64_t Dropped() const { return m_total - m_size; }

    // The entry at position i, 0 the oldest kept, for i < Size().
    const LogEntry& At(std::size_t i) const;
    // The entry with this sequence number, or nullptr when it was dropped or
    // has not come yet.
    const LogEntry* BySequence(std::uint64_t sequence) const;

private:
    std::size_t m_capacity;
    std::vector<LogEntry> m_ring; // grows up to the capacity, then is reused
    std::size_t m_first = 0;      // ring index of the oldest entry
    std::size_t m_size = 0;
    std::uint64_t m_total = 0;
};

} // namespace record

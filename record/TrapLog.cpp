/*
 * Keeps the newest entries in a ring that overwrites its oldest slot when full. Positions count
 * from m_first, and sequence numbers are turned into positions by subtracting the number dropped.
 */
#include "record/TrapLog.h"

#include <utility>

namespace record {

// At least one slot, since indices are taken modulo the capacity.
TrapLog::TrapLog(std::size_t capacity) : m_capacity(capacity > 0 ? capacity : 1) {
    // Never moved once made: appending stays constant time, not just amortised.
    m_ring.reserve(m_capacity);
}

const LogEntry& TrapLog::Append(LogEntry&& entry) {
    ++m_total;
    if (m_size < m_capacity) {
        if (m_ring.size() < m_capacity) {
            m_ring.push_back(std::move(entry));
            ++m_size;
            return m_ring.back();
        }
        LogEntry& slot = m_ring[(m_first + m_size) % m_capacity];
        slot = std::move(entry);
        ++m_size;
        return slot;
    }
    // m_size stays as it is while m_total has grown, which is what raises Dropped() by one.
    LogEntry& slot = m_ring[m_first];
    slot = std::move(entry);
    m_first = (m_first + 1) % m_capacity;
    return slot;
}

const LogEntry& TrapLog::At(std::size_t i) const {
    return m_ring[(m_first + i) % m_capacity];
}

const LogEntry* TrapLog::BySequence(std::uint64_t sequence) const {
    const std::uint64_t oldest = Dropped();
    if (sequence < oldest || sequence >= m_total) {
        return nullptr;
    }
    // With 5 dropped, sequence 7 is position 2.
    return &At(static_cast<std::size_t>(sequence - oldest));
}

} // namespace record

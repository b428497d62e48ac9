#include "record/TrapLog.h"

#include <utility>

namespace record {

TrapLog::TrapLog(std::size_t capacity, std::size_t budget)
    : m_capacity(capacity > 0 ? capacity : 1), m_budget(budget) {
    // Never moved once made: appending stays constant time, not just amortised.
    m_ring.reserve(m_capacity);
}

const LogEntry& TrapLog::Append(LogEntry&& entry) {
    const std::size_t bytes = entry.Bytes();
    while (m_size > 0 && (m_size == m_capacity || m_bytes + bytes > m_budget)) {
        DropOldest();
    }
    ++m_total;
    const std::size_t at = (m_first + m_size) % m_capacity;
    if (at == m_ring.size()) {
        m_ring.push_back(std::move(entry));
    } else {
        m_ring[at] = std::move(entry);
    }
    ++m_size;
    m_bytes += m_ring[at].Bytes();
    return m_ring[at];
}

void TrapLog::DropOldest() {
    if (m_dropping) {
        m_dropping();
    }
    LogEntry& oldest = m_ring[m_first];
    m_bytes -= oldest.Bytes();
    // Its texts go now, not when the slot is next used: moved out and freed
    // here. (Assigning an empty entry would keep the buffer's room.)
    { const LogEntry gone = std::move(oldest); }
    m_first = (m_first + 1) % m_capacity;
    --m_size;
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

/*
 * Keeps one map entry for each sender and request id, and a list of answered informs in time order
 * beside it. Waits stores an entry with its Response, and Answered hands that Response out and
 * starts the retry window. Old records are dropped during Look and Answered, so no timer is
 * needed.
 */
#include "platform/winsnmp/InformLedger.h"

namespace winsnmp {

InformLedger::Key InformLedger::KeyOf(Endpoint from, std::int32_t requestId) {
    return {(std::uint64_t{from.address} << 16) | from.port, requestId};
}

// Stops at the first record still in date, so the clock readings passed in must not run backwards.
// A waiting entry is never erased here.
void InformLedger::Expire(std::int64_t nowMicros) {
    while (!m_answeredOrder.empty() &&
           (nowMicros - m_answeredOrder.front().second > kRetryWindowMicros ||
            m_answeredOrder.size() > kMaxAnswered)) {
        const auto [key, at] = m_answeredOrder.front();
        m_answeredOrder.pop_front();
        const auto found = m_entries.find(key);
        // Only the entry this record was made for: the key may have come back since.
        if (found != m_entries.end() && found->second.answered &&
            found->second.answeredMicros == at) {
            m_entries.erase(found);
        }
    }
}

InformLedger::Seen InformLedger::Look(Endpoint from, std::int32_t requestId,
                                      std::int64_t nowMicros) {
    Expire(nowMicros);
    const auto found = m_entries.find(KeyOf(from, requestId));
    if (found == m_entries.end()) {
        return Seen::New;
    }
    return found->second.answered ? Seen::Answered : Seen::Waiting;
}

void InformLedger::Waits(Endpoint from, std::int32_t requestId, Octets response) {
    m_entries[KeyOf(from, requestId)] = Entry{false, 0, std::move(response)};
}

Octets InformLedger::Answered(Endpoint from, std::int32_t requestId, std::int64_t nowMicros) {
    const Key key = KeyOf(from, requestId);
    Entry& entry = m_entries[key];
    // Taken before the entry is overwritten. A repeated call gets an empty Response but restarts
    // the window.
    Octets response = entry.answered ? Octets() : std::move(entry.response);
    entry = Entry{true, nowMicros, {}};
    m_answeredOrder.emplace_back(key, nowMicros);
    Expire(nowMicros);
    return response;
}

void InformLedger::Forget(Endpoint from, std::int32_t requestId) {
    const auto found = m_entries.find(KeyOf(from, requestId));
    if (found != m_entries.end() && !found->second.answered) {
        m_entries.erase(found);
    }
}

} // namespace winsnmp

// The informs of one session that are waiting on the queue or were answered
// lately, by sender and request id. A sender that hears no Response in time
// sends the same inform again; the ledger tells such a retry apart from a new
// inform, so that it is answered again but handed to callers only once (a
// second hand-out would undo whatever callers did between the two, such as a
// clear that came in a trap meanwhile). Not locked by itself: the session's
// transport guards it.
#pragma once

#include "platform/winsnmp/Intake.h"

#include <cstdint>
#include <deque>
#include <unordered_map>

namespace winsnmp {

class InformLedger {
public:
    // How long a sender may go on retrying an answered inform. net-snmp's
    // tools give up after six seconds by default; a minute also covers
    // senders that back off, and a new inform from the same port reuses a
    // request id far later than that.
    static constexpr std::int64_t kRetryWindowMicros = 60'000'000;
    // Answered informs remembered at most; the oldest are forgotten first.
    static constexpr std::size_t kMaxAnswered = 4096;

    enum class Seen {
        New,      // not seen, or answered longer ago than the window
        Waiting,  // on the queue, not yet taken or answered
        Answered, // taken and answered within the window
    };

    // `nowMicros` is a steady clock's reading; it also forgets what has expired.
    Seen Look(Endpoint from, std::int32_t requestId, std::int64_t nowMicros);
    // The inform was put on the queue; its Response is kept here until it is taken.
    void Waits(Endpoint from, std::int32_t requestId, Octets response);
    // It was taken by a caller: remembered as answered, and the Response it
    // waited with handed back to be sent (empty when there was none).
    Octets Answered(Endpoint from, std::int32_t requestId, std::int64_t nowMicros);
    // It left the queue unanswered (its registration ended).
    void Forget(Endpoint from, std::int32_t requestId);
    std::size_t Size() const { return m_entries.size(); }

private:
    struct Key {
        std::uint64_t sender = 0; // address and port
        std::int32_t requestId = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::uint64_t>()(key.sender * 0x9E3779B97F4A7C15ull ^
                                              static_cast<std::uint32_t>(key.requestId));
        }
    };
    struct Entry {
        bool answered = false;
        std::int64_t answeredMicros = 0;
        Octets response; // while it waits
    };
    static Key KeyOf(Endpoint from, std::int32_t requestId);
    void Expire(std::int64_t nowMicros);

    std::unordered_map<Key, Entry, KeyHash> m_entries;
    // Answered informs in the order they were answered, for expiry.
    std::deque<std::pair<Key, std::int64_t>> m_answeredOrder;
};

} // namespace winsnmp

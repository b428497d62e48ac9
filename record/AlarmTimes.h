// When each alarm of the loaded MIB file was set and cleared, for the Events
// list's tooltips. Kept per alarm OID from the set-event and clear-event
// traps that named it, and forgotten when a MIB file is loaded.
#pragma once

#include "record/LogEntry.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace record {

struct AlarmTime {
    std::int64_t raisedMicros = 0;    // when it last became active; 0 while not active
    std::uint64_t setCount = 0;       // set-event traps naming it since the load
    std::int64_t lastSetMicros = 0;   // 0: never
    std::int64_t lastClearMicros = 0; // 0: never
};

class AlarmTimes {
public:
    // What the trap interpretation did with one alarm at `micros`.
    void Note(const Action& action, std::int64_t micros);
    void Reset() { m_times.clear(); }

    // nullptr when no trap named the alarm since the load.
    const AlarmTime* Find(const std::string& oid) const;

private:
    // Only alarms of the file get here (at most one per TRAP item).
    std::unordered_map<std::string, AlarmTime> m_times;
};

// The tooltip of an Events row: raised at, how often set, last set and clear.
std::string AlarmTimeText(const AlarmTime& time);

} // namespace record

/*
 * Folds each trap step's outcome into one record per alarm OID and words that record as tooltip
 * text, with a time of 0 read as not active or never.
 */
#include "record/AlarmTimes.h"

#include "record/LogText.h"

namespace record {

void AlarmTimes::Note(const Action& action, std::int64_t micros) {
    switch (action.kind) {
    case watch::TrapStep::Set: {
        AlarmTime& time = m_times[action.oid];
        time.raisedMicros = micros;
        ++time.setCount;
        time.lastSetMicros = micros;
        break;
    }
    case watch::TrapStep::AlreadyActive:
    // A repeat leaves raisedMicros alone: Set at 100, then AlreadyActive at 250, gives raised 100,
    // last set 250, count 2.
    case watch::TrapStep::TableFull: {
        AlarmTime& time = m_times[action.oid];
        ++time.setCount;
        time.lastSetMicros = micros;
        break;
    }
    case watch::TrapStep::Cleared:
    case watch::TrapStep::NotActive: {
        // A clear for an OID not yet in the map still makes a record, with setCount 0.
        AlarmTime& time = m_times[action.oid];
        time.raisedMicros = 0;
        time.lastClearMicros = micros;
        break;
    }
    case watch::TrapStep::NoSuchAlarm:
    case watch::TrapStep::Notification:
    case watch::TrapStep::NotAnAlarm:
        break;
    }
}

// The pointer survives later insertions into the map, but not Reset.
const AlarmTime* AlarmTimes::Find(const std::string& oid) const {
    const auto found = m_times.find(oid);
    return found != m_times.end() ? &found->second : nullptr;
}

std::string AlarmTimeText(const AlarmTime& time) {
    const auto when = [](std::int64_t micros) {
        return micros != 0 ? LocalTime(micros) : std::string("never");
    };
    std::string text;
    if (time.raisedMicros != 0) {
        text += "Raised " + LocalTime(time.raisedMicros) + "\n";
    }
    text += "Set " + std::to_string(time.setCount) + (time.setCount == 1 ? " time" : " times") +
            " since the MIB file was loaded\n";
    text += "Last set " + when(time.lastSetMicros) + "\n";
    text += "Last clear " + when(time.lastClearMicros);
    return text;
}

} // namespace record

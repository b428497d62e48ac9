// What the trap interpretation did with one OID-valued binding, as the
// dialog tells its watchers and as the trap log keeps it.
#pragma once

namespace watch {

enum class TrapStep {
    // The steps that concern an alarm, in the order the trap log's entries
    // number them.
    Set,           // the alarm became active
    AlreadyActive, // a set for an alarm that was active already
    Cleared,       // the alarm stopped being active
    NotActive,     // a clear for a configured alarm that was not active
    TableFull,     // a set refused because every slot was taken
    NoSuchAlarm,   // a set or a clear naming no TRAP item of the loaded file
    // And the two that do not.
    Notification, // snmpTrapOID.0: the bindings after it fall under this notification
    NotAnAlarm,   // an OID value under a notification that is neither set nor clear
};

// Whether a step concerns an alarm (a set or a clear, done or refused),
// rather than naming the notification or being no alarm at all.
constexpr bool IsAlarmStep(TrapStep step) {
    return step != TrapStep::Notification && step != TrapStep::NotAnAlarm;
}

} // namespace watch

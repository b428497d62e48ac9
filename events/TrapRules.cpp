/*
 * Sorts trap bindings by exact comparison of their dotted text and explains refusals. LookUp
 * gathers what the configuration holds for an alarm, and RefusedSet or RefusedClear turns those
 * facts into the step a watcher is told. For a clear, the facts must be gathered before
 * RemoveEvent, as the name goes with the slot.
 */
#include "events/TrapRules.h"

#include "core/TrapOids.h"

#include <cstring>

namespace events {

bool IsSnmpTrapOid(const char* name) {
    return std::strcmp(name, kSnmpTrapOid) == 0;
}

Notification NotificationOf(const char* trapOid) {
    if (std::strcmp(trapOid, kSetEventOid) == 0) {
        return Notification::SetEvent;
    }
    if (std::strcmp(trapOid, kClearEventOid) == 0) {
        return Notification::ClearEvent;
    }
    return Notification::Other;
}

EventFacts LookUp(CMibConfig& config, const char* oid) {
    EventFacts facts;
    if (const EventSlot* slot = config.FindActiveEvent(oid)) {
        // Only a TRAP item of the file loaded now can be active: loading
        // empties the table, and AddEvent takes nothing else.
        facts.active = true;
        facts.configured = true;
        // Copies the whole 128-byte field, so the source array must be at least that large.
        std::memcpy(facts.name, slot->name, sizeof facts.name);
        return facts;
    }
    if (const MibItem* item = config.FindTrapItem(oid)) {
        facts.configured = true;
        std::memcpy(facts.name, item->name, sizeof facts.name);
    }
    return facts;
}

// The order matters: an active alarm is also configured, so testing configured first would report
// it as a full table.
watch::TrapStep RefusedSet(const EventFacts& facts) {
    return facts.active       ? watch::TrapStep::AlreadyActive
           : facts.configured ? watch::TrapStep::TableFull
                              : watch::TrapStep::NoSuchAlarm;
}

watch::TrapStep RefusedClear(const EventFacts& facts) {
    return facts.configured ? watch::TrapStep::NotActive : watch::TrapStep::NoSuchAlarm;
}

} // namespace events

// What a trap's bindings mean to the active-event table: snmpTrapOID.0 names
// the notification, and each OID-valued binding after it names an alarm that
// the set notification switches on and the clear notification switches off.
// The dialog applies these rules as it reads each binding.
#pragma once

#include "mib/MibConfig.h"
#include "watch/DialogWatcher.h"

namespace events {

enum class Notification {
    SetEvent,   // the alarms named after it become active
    ClearEvent, // the alarms named after it stop being active
    Other,      // nothing after it changes the table
};

// Whether a binding's name, as dotted text, is snmpTrapOID.0.
bool IsSnmpTrapOid(const char* name);
// Which notification the remembered snmpTrapOID.0 value names.
Notification NotificationOf(const char* trapOid);

// What the table and the TRAP items hold for an alarm OID, for telling a
// watcher why a set or a clear changed nothing. Read only; the rules
// themselves never need it.
struct EventFacts {
    bool active = false;
    bool configured = false;
    char name[128] = "";
};
EventFacts LookUp(CMibConfig& config, const char* oid);

// Why AddEvent (for a set) or RemoveEvent (for a clear) left the table as it was.
watch::TrapStep RefusedSet(const EventFacts& facts);
watch::TrapStep RefusedClear(const EventFacts& facts);

} // namespace events

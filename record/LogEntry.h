// One message of the agent's, as the record keeps it: where and when it came
// from, what it was, its bindings as text and what the program did with it.
// Every text is valid UTF-8, so it can go to the window, a JSON line or a CSV
// file as it is. The community is not kept: nothing here ever carries it.
#pragma once

#include "platform/winsnmp/WinSnmp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace record {

struct LoggedBinding {
    std::string oid;   // dotted
    std::string value; // as the Data list shows it, or 0x... for bytes that are not text
};

enum class ActionKind {
    Set,           // the alarm became active
    AlreadyActive, // set again while active
    Cleared,       // the alarm stopped being active
    NotActive,     // a clear for an alarm that was not active
    TableFull,     // a set refused: every slot taken
    NoSuchAlarm,   // a set or clear naming no alarm of the loaded file
};

struct Action {
    ActionKind kind = ActionKind::NoSuchAlarm;
    std::string oid;  // the alarm's OID as the trap named it
    std::string name; // its name in the MIB file ("" for NoSuchAlarm)
};

struct LogEntry {
    std::int64_t timeMicros = 0; // arrival, system clock, since the Unix epoch
    bool hasSource = false;
    std::uint32_t address = 0; // host order
    std::uint16_t port = 0;
    std::int32_t version = 1; // 0 SNMPv1, 1 SNMPv2c
    smiINT pdu = 0;           // SNMP_PDU_V1TRAP, SNMP_PDU_TRAP or SNMP_PDU_INFORM
    std::string notification; // the snmpTrapOID.0 value, "" when the message had none
    std::vector<LoggedBinding> bindings;
    std::vector<Action> actions;
};

} // namespace record

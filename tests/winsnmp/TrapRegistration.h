// A session of its own that asks the SNMP layer for 127.0.0.1's traps on
// `trapPort`, as Connect does; the caller ends it with SnmpCleanup.
#pragma once

#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"

#include <cstdint>
#include <string>

struct TrapRegistration {
    HSNMP_SESSION session = 0;
    SNMPAPI_STATUS status = SNMPAPI_FAILURE;
};

inline TrapRegistration RegisterForTraps(std::uint16_t trapPort, const std::string& community) {
    SnmpConfigurePorts({16100, trapPort});
    SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr);
    TrapRegistration registration;
    registration.session = SnmpOpen(nullptr, 0);
    const HSNMP_ENTITY target = SnmpStrToEntity(registration.session, "127.0.0.1");
    std::string bytes = community;
    smiOCTETS octets{static_cast<smiUINT32>(bytes.size()),
                     reinterpret_cast<smiBYTE*>(bytes.data())};
    const HSNMP_CONTEXT context = SnmpStrToContext(registration.session, &octets);
    registration.status =
        SnmpRegister(registration.session, 0, target, context, nullptr, SNMPAPI_ON);
    return registration;
}

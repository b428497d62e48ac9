// Asks the SNMP layer for traps on UDP port 162, once, and exits 0 when the
// trap socket opened, 3 when it did not. The privilege test runs a copy of it
// as the user nobody, with and without the capability the package grants.
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"

#include <unistd.h>

int main() {
    SnmpConfigurePorts({16100, 162});
    SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr);
    const HSNMP_SESSION session = SnmpOpen(nullptr, 0);
    const HSNMP_ENTITY target = SnmpStrToEntity(session, "127.0.0.1");
    char community[] = "probe";
    smiOCTETS octets{sizeof community - 1, reinterpret_cast<smiBYTE*>(community)};
    const HSNMP_CONTEXT context = SnmpStrToContext(session, &octets);
    const SNMPAPI_STATUS status = SnmpRegister(session, 0, target, context, nullptr, SNMPAPI_ON);
    SnmpCleanup();
    // No exit handlers: a leak checker cannot look at a process that a file
    // capability made undumpable.
    _exit(status == SNMPAPI_SUCCESS ? 0 : 3);
}

// Asks the SNMP layer for traps on UDP port 162, once, and exits 0 when the
// trap socket opened, 3 when it did not. The privilege test runs a copy of it
// as the user nobody, with and without the capability the package grants.
#include "tests/winsnmp/TrapRegistration.h"

#include <unistd.h>

int main() {
    const SNMPAPI_STATUS status = RegisterForTraps(162, "probe").status;
    SnmpCleanup();
    // No exit handlers: a leak checker cannot look at a process that a file
    // capability made undumpable.
    _exit(status == SNMPAPI_SUCCESS ? 0 : 3);
}

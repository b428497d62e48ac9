// The SNMP settings the program starts with: the command line's choices over
// the defaults of net-snmp's snmp.conf, over net-snmp's own defaults
// (noAuthNoPriv, MD5, DES), so that agentmon asks the agent exactly what
// snmpget would with the same settings.
#pragma once

#include "app/Options.h"
#include "app/SnmpConf.h"
#include "platform/winsnmp/SnmpSecurity.h"

#include <string>
#include <vector>

struct SecuritySetup {
    SnmpSecurity security;
    // What the operator is to be told once the dialog is on screen: snmp.conf
    // files refused, values that could not be used.
    std::vector<std::string> problems;
};

// Pure: `conf` is what snmp.conf gave (read only for SNMPv3).
SecuritySetup ChooseSecurity(const SnmpV3Choices& choices, const SnmpConfRead& conf);

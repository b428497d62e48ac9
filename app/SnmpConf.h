// net-snmp's per-user client settings (snmp.conf) as agentmon reads them, so
// that an operator's existing set-up for snmpget and snmpwalk works here as
// it is: the SNMPv3 defaults (defSecurityName, defSecurityLevel, defAuthType,
// defPrivType, defContext) and the passphrases (defAuthPassphrase,
// defPrivPassphrase, and defPassphrase for both), which agentmon takes from nowhere else but the
// SNMPv3 window. Read as net-snmp reads them: directive names in any case, an optional "[snmp]" in
// front, the value being the rest of the line without the blanks around it (a '#' inside it is part
// of it), or the text between double quotes when it starts with one; a later line wins.
#pragma once

#include "platform/winsnmp/SnmpSecurity.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SnmpConfDefaults {
    std::optional<std::string> user; // defSecurityName
    std::optional<SnmpSecurityLevel> level;
    std::optional<SnmpAuthProtocol> auth; // defAuthType
    std::optional<SnmpPrivProtocol> priv; // defPrivType
    std::optional<std::string> context;   // defContext
    std::optional<SnmpSecret> authPassphrase;
    std::optional<SnmpSecret> privPassphrase;
    std::optional<SnmpSecret> passphrase; // defPassphrase: where the two above are not set
    // Lines whose value could not be used: "FILE:LINE: defAuthType SHA-1024
    // is not one of ...". Never a passphrase.
    std::vector<std::string> problems;
};

// Reads the lines of `text` into `into`, over what earlier files gave it;
// `name` names the file in problems. Pure.
void ParseSnmpConf(std::string_view text, const std::string& name, SnmpConfDefaults& into);

// The files net-snmp's commands read for the user, in the order they read
// them: snmp.conf and snmp.local.conf in each folder of SNMPCONFPATH (a list
// separated by ':') when that is set, else ~/.snmp/snmp.conf. `home` is the
// home folder, null or empty when none is known.
std::vector<std::string> SnmpConfFiles(const char* snmpConfPath, const char* home);

struct SnmpConfRead {
    SnmpConfDefaults defaults;
    // Files that hold a passphrase but can be read by other users: not used
    // at all, each with the text of the box that tells the operator so.
    std::vector<std::string> refused;
};

// Reads each of `files` that exists (a missing one is no problem, as for
// net-snmp). The file's text is wiped from memory once it is parsed.
SnmpConfRead ReadSnmpConf(const std::vector<std::string>& files);

// What the program reads: the files of SNMPCONFPATH or the home folder.
SnmpConfRead ReadUserSnmpConf();

// The command line, parsed into what the program is asked to do. Pure: no
// output and no side effects, so every form can be tested directly.
#pragma once

#include "platform/winsnmp/SnmpSecurity.h"
#include "ui/StartupOptions.h"

#include <cstdint>
#include <optional>
#include <string>

// What the command line says about SNMPv3; each one left unset falls back to
// net-snmp's snmp.conf (defSecurityName, defSecurityLevel ...), then to
// net-snmp's own default. Passphrases are never among them.
struct SnmpV3Choices {
    std::optional<SnmpVersionSetting> version; // --snmp-version; unset: SNMPv2c
    std::optional<std::string> user;           // --user
    std::optional<SnmpSecurityLevel> level;    // --security-level
    std::optional<SnmpAuthProtocol> auth;      // --auth-protocol
    std::optional<SnmpPrivProtocol> priv;      // --priv-protocol
    std::optional<std::string> context;        // --context
};

enum class AppAction {
    Usage,       // the command line was not understood
    RunDialog,   // the dialog, with what --target and --mib changed about its start
    CheckMib,    // --check FILE [--strict]: list what the MIB reader makes of FILE
    ShowVersion, // --version: the version record's product name and version
    ShowHelp,    // --help: the usage and what each option does
};

struct AppOptions {
    AppAction action = AppAction::Usage;
    std::string checkPath;
    bool strict = false; // --strict: --check's warnings count like boxes
    StartupOptions startup;
    // The SNMP layer's ports. The community is not among the options: a
    // command line can be read by every user through the process list.
    std::uint16_t agentPort = 161;
    std::uint16_t trapPort = 162;
    // The record beside the dialog: --log FILE appends the trap log to FILE
    // as JSON Lines; --notify sends desktop notifications. Both off by default.
    std::string logPath;
    bool notify = false;
    SnmpV3Choices v3;
    std::string error; // what was wrong, for the usage message
};

AppOptions ParseAppOptions(int argc, const char* const* argv);

// A strict dotted IPv4 address: four decimal numbers of 0 to 255, one to
// three digits each, nothing before, between or after.
bool ParseDottedAddress(const char* text, BYTE (&address)[4]);

// The dialog's start as the command line asks for it. A file named with --mib
// is read by the name as given, which also works where its full path is too
// long to open (more than 4,095 bytes); the MIB file field shows the full
// path, like that of a file chosen with Load (the name itself when no full
// path can be made).
StartupOptions DialogStartup(const AppOptions& options);

// The usage text shown on standard error, one line per form.
const char* AppUsageText();
// What --help shows after the usage text.
const char* AppHelpText();

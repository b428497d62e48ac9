// The command line, parsed into what the program is asked to do. Pure: no
// output and no side effects, so every form can be tested directly.
#pragma once

#include "ui/StartupOptions.h"

#include <cstdint>
#include <string>

enum class AppAction {
    Usage,       // the command line was not understood
    RunDialog,   // the dialog, with what --target and --mib changed about its start
    CheckMib,    // --check FILE: list what the MIB reader makes of FILE
    ShowVersion, // --version: the version record's product name and version
    ShowHelp,    // --help: the usage and what each option does
};

struct AppOptions {
    AppAction action = AppAction::Usage;
    std::string checkPath;
    StartupOptions startup;
    // The SNMP layer's ports. The community is not among the options: a
    // command line can be read by every user through the process list.
    std::uint16_t agentPort = 161;
    std::uint16_t trapPort = 162;
    // The record beside the dialog: --log FILE appends the trap log to FILE
    // as JSON Lines; --notify sends desktop notifications. Both off by default.
    std::string logPath;
    bool notify = false;
    std::string error; // what was wrong, for the usage message
};

AppOptions ParseAppOptions(int argc, const char* const* argv);

// A strict dotted IPv4 address: four decimal numbers of 0 to 255, one to
// three digits each, nothing before, between or after.
bool ParseDottedAddress(const char* text, BYTE (&address)[4]);

// The usage text shown on standard error, one line per form.
const char* AppUsageText();
// What --help shows after the usage text.
const char* AppHelpText();

// The command line, parsed into what the program is asked to do. Pure: no
// output and no side effects, so every form can be tested directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum class AppAction {
    Usage,       // the command line was not understood
    CheckMib,    // --check FILE: list what the MIB reader makes of FILE
    ShowHelp,    // --help
    ShowVersion, // --version
    RunDialog,   // the monitor itself, with the settings below
};

struct AppOptions {
    AppAction action = AppAction::Usage;
    std::string checkPath;
    std::string error; // what was wrong, for the usage message

    // RunDialog. The community is deliberately not among them: a command line
    // can be read by anyone through the process list.
    std::array<std::uint8_t, 4> target{192, 168, 254, 100};
    std::string mibPath; // empty: no file loaded at start
    std::uint16_t agentPort = 161;
    std::uint16_t trapPort = 162;
};

AppOptions ParseAppOptions(int argc, const char* const* argv);

// The usage text shown on standard error, one line per form.
const char* AppUsageText();
// The --help text (usage and what each option means).
const char* AppHelpText();

// The command line, parsed into what the program is asked to do. Pure: no
// output and no side effects, so every form can be tested directly.
#pragma once

#include <string>

enum class AppAction {
    Usage,    // the command line was not understood
    CheckMib, // --check FILE: list what the MIB reader makes of FILE
};

struct AppOptions {
    AppAction action = AppAction::Usage;
    std::string checkPath;
    std::string error; // what was wrong, for the usage message
};

AppOptions ParseAppOptions(int argc, const char* const* argv);

// The usage text shown on standard error, one line per form.
const char* AppUsageText();

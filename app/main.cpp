#include "app/MibCheck.h"
#include "app/Options.h"

#include <cstdio>

int main(int argc, char** argv) {
    const AppOptions options = ParseAppOptions(argc, argv);
    switch (options.action) {
    case AppAction::CheckMib: {
        const int status = RunMibCheck(options.checkPath.c_str(), stdout);
        if (status == kCheckWriteFailed) {
            std::fputs("agentmon: cannot write the listing to standard output\n", stderr);
        }
        return status;
    }
    case AppAction::ShowHelp:
        std::fputs(AppUsageText(), stdout);
        std::fputs("\n", stdout);
        std::fputs(AppHelpText(), stdout);
        return 0;
    case AppAction::ShowVersion:
        std::fputs("agentmon " AGENTMON_VERSION "\n", stdout);
        return 0;
    case AppAction::RunDialog:
        std::fputs("agentmon: this build has no dialog\n", stderr);
        return 1;
    case AppAction::Usage:
        break;
    }
    std::fprintf(stderr, "agentmon: %s\n%s", options.error.c_str(), AppUsageText());
    return 2;
}

#include "app/MibCheck.h"
#include "app/Options.h"

#include <cstdio>

int main(int argc, char** argv) {
    const AppOptions options = ParseAppOptions(argc, argv);
    if (options.action == AppAction::CheckMib) {
        const int status = RunMibCheck(options.checkPath.c_str(), stdout);
        if (status == kCheckWriteFailed) {
            std::fputs("agentmon: cannot write the listing to standard output\n", stderr);
        }
        return status;
    }
    std::fprintf(stderr, "agentmon: %s\n%s", options.error.c_str(), AppUsageText());
    return 2;
}

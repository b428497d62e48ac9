#include "app/Options.h"

#include <string_view>
#include <utility>

namespace {

AppOptions Refuse(std::string error) {
    AppOptions options;
    options.error = std::move(error);
    return options;
}

} // namespace

AppOptions ParseAppOptions(int argc, const char* const* argv) {
    AppOptions options;
    bool haveCheck = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--check") {
            if (haveCheck) {
                return Refuse("--check given more than once");
            }
            if (i + 1 >= argc) {
                return Refuse("--check needs a FILE");
            }
            haveCheck = true;
            options.checkPath = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Refuse("unknown option " + std::string(arg));
        } else {
            return Refuse("unexpected argument " + std::string(arg));
        }
    }
    if (!haveCheck) {
        return Refuse("nothing to do");
    }
    options.action = AppAction::CheckMib;
    return options;
}

const char* AppUsageText() {
    return "usage: agentmon --check FILE\n";
}

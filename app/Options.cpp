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

bool ParseDottedAddress(const char* text, BYTE (&address)[4]) {
    if (!text) {
        return false;
    }
    BYTE parsed[4] = {};
    const char* p = text;
    for (int field = 0; field < 4; ++field) {
        if (field > 0 && *p++ != '.') {
            return false;
        }
        int value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9' && digits < 4) {
            value = value * 10 + (*p - '0');
            ++digits;
            ++p;
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return false;
        }
        parsed[field] = static_cast<BYTE>(value);
    }
    if (*p != '\0') {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        address[i] = parsed[i];
    }
    return true;
}

AppOptions ParseAppOptions(int argc, const char* const* argv) {
    AppOptions options;
    bool haveCheck = false;
    bool haveVersion = false;
    bool haveTarget = false;
    bool haveMib = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--check" || arg == "--target" || arg == "--mib") {
            bool& seen = arg == "--check" ? haveCheck : arg == "--target" ? haveTarget : haveMib;
            if (seen) {
                return Refuse(std::string(arg) + " given more than once");
            }
            if (i + 1 >= argc) {
                return Refuse(std::string(arg) +
                              (arg == "--target" ? " needs an address A.B.C.D" : " needs a FILE"));
            }
            seen = true;
            const char* value = argv[++i];
            if (arg == "--check") {
                options.checkPath = value;
            } else if (arg == "--mib") {
                if (*value == '\0') {
                    return Refuse("--mib needs a FILE");
                }
                options.startup.mibPath = value;
            } else if (!ParseDottedAddress(value, options.startup.target)) {
                return Refuse("--target needs an address A.B.C.D, not " + std::string(value));
            }
        } else if (arg == "--version") {
            haveVersion = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Refuse("unknown option " + std::string(arg));
        } else {
            return Refuse("unexpected argument " + std::string(arg));
        }
    }
    const int forms = (haveCheck ? 1 : 0) + (haveVersion ? 1 : 0) + (haveTarget || haveMib ? 1 : 0);
    if (forms > 1 || (haveVersion && argc != 2)) {
        return Refuse("--check and --version each stand alone");
    }
    if (haveCheck) {
        options.action = AppAction::CheckMib;
    } else if (haveVersion) {
        options.action = AppAction::ShowVersion;
    } else {
        options.action = AppAction::RunDialog;
    }
    return options;
}

const char* AppUsageText() {
    return "usage: agentmon [--target A.B.C.D] [--mib FILE]\n"
           "       agentmon --check FILE\n"
           "       agentmon --version\n";
}

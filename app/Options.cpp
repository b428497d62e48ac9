#include "app/Options.h"

#include <string_view>
#include <utility>

namespace {

AppOptions Refuse(std::string error) {
    AppOptions options;
    options.error = std::move(error);
    return options;
}

// Decimal digits only, at most `limit`; no sign, no blanks.
bool ParseNumber(std::string_view text, unsigned long limit, unsigned long& out) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value > limit) {
        return false;
    }
    out = value;
    return true;
}

// Four numbers from 0 to 255 with three dots between them, nothing else.
bool ParseAddress(std::string_view text, std::array<std::uint8_t, 4>& out) {
    std::array<std::uint8_t, 4> address{};
    for (std::size_t part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.');
        const bool last = part == 3;
        if (last != (dot == std::string_view::npos)) {
            return false;
        }
        const std::string_view number = last ? text : text.substr(0, dot);
        unsigned long value = 0;
        if (number.size() > 3 || !ParseNumber(number, 255, value)) {
            return false;
        }
        address[part] = static_cast<std::uint8_t>(value);
        if (!last) {
            text.remove_prefix(dot + 1);
        }
    }
    out = address;
    return true;
}

bool ParsePort(std::string_view text, std::uint16_t& out) {
    unsigned long value = 0;
    if (!ParseNumber(text, 65535, value) || value == 0) {
        return false;
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

AppOptions ParseAppOptions(int argc, const char* const* argv) {
    AppOptions options;
    bool haveCheck = false;
    bool haveTarget = false;
    bool haveMib = false;
    bool haveAgentPort = false;
    bool haveTrapPort = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "--version") {
            if (argc != 2) {
                return Refuse(std::string(arg) + " takes no other argument");
            }
            options.action = arg == "--help" ? AppAction::ShowHelp : AppAction::ShowVersion;
            return options;
        }
        bool* seen = nullptr;
        if (arg == "--check") {
            seen = &haveCheck;
        } else if (arg == "--target") {
            seen = &haveTarget;
        } else if (arg == "--mib") {
            seen = &haveMib;
        } else if (arg == "--agent-port") {
            seen = &haveAgentPort;
        } else if (arg == "--trap-port") {
            seen = &haveTrapPort;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Refuse("unknown option " + std::string(arg));
        } else {
            return Refuse("unexpected argument " + std::string(arg));
        }
        if (*seen) {
            return Refuse(std::string(arg) + " given more than once");
        }
        *seen = true;
        if (i + 1 >= argc) {
            return Refuse(std::string(arg) + (arg == "--check" || arg == "--mib" ? " needs a FILE"
                                              : arg == "--target" ? " needs an address A.B.C.D"
                                                                  : " needs a port number"));
        }
        const std::string_view value = argv[++i];
        if (arg == "--check") {
            options.checkPath = value;
        } else if (arg == "--mib") {
            options.mibPath = value;
        } else if (arg == "--target") {
            if (!ParseAddress(value, options.target)) {
                return Refuse("--target needs an IPv4 address A.B.C.D, not " + std::string(value));
            }
        } else if (!ParsePort(value,
                              arg == "--agent-port" ? options.agentPort : options.trapPort)) {
            return Refuse(std::string(arg) + " needs a port number from 1 to 65535, not " +
                          std::string(value));
        }
    }
    if (haveCheck) {
        if (haveTarget || haveMib || haveAgentPort || haveTrapPort) {
            return Refuse("--check takes no other option");
        }
        options.action = AppAction::CheckMib;
        return options;
    }
    options.action = AppAction::RunDialog;
    return options;
}

const char* AppUsageText() {
    return "usage: agentmon [--target A.B.C.D] [--mib FILE] [--agent-port N] [--trap-port N]\n"
           "       agentmon --check FILE\n"
           "       agentmon --help | --version\n";
}

const char* AppHelpText() {
    return "agentmon: watches one SNMP agent: polls the GET items of a MIB file and shows\n"
           "the events that its traps switch on and off.\n"
           "\n"
           "  --target A.B.C.D   the agent's address put into the address field\n"
           "                     (default 192.168.254.100)\n"
           "  --mib FILE         load FILE at start, as if chosen with Load\n"
           "  --agent-port N     the port requests go to (default 161)\n"
           "  --trap-port N      the port traps are received on (default 162)\n"
           "  --check FILE       list what the MIB reader makes of FILE, without a window\n"
           "  --help, --version  this text; the program's version\n"
           "\n"
           "The community is taken from the environment variable AGENTMON_COMMUNITY when\n"
           "it is set, else it is the dialog's default; it can be changed in the dialog.\n";
}

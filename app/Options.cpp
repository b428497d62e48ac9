/*
 * Turns argv into an AppOptions value and supplies the usage and help texts. ParseAppOptions reads
 * the arguments once from left to right, noting which options were seen, and then checks that the
 * combination makes sense. A mistake leaves at once through Refuse, so the caller gets either a
 * complete request or an error text with the action Usage. DialogStartup is a later step for the
 * dialog form: it takes the parsed options and adds the label for the MIB file.
 */
#include "app/Options.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

// Starts from fresh options, so values parsed before the mistake are dropped. The action keeps its
// default, Usage, which is what tells main to print the error.
AppOptions Refuse(std::string error) {
    AppOptions options;
    options.error = std::move(error);
    return options;
}

// A port: decimal digits only, 1 to 65535.
bool ParsePort(std::string_view text, std::uint16_t& port) {
    // Five digits keep the value at 99999 or less, so the sum below cannot overflow. Leading zeros
    // count towards the five: "00080" gives 80, "000080" is refused.
    if (text.empty() || text.size() > 5) {
        return false;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) {
        return false;
    }
    // Written only on success; a refused text leaves the caller's port as it was.
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

bool ParseDottedAddress(const char* text, BYTE (&address)[4]) {
    if (!text) {
        return false;
    }
    // Collected here first, so that the caller's address changes only when the whole text is good.
    BYTE parsed[4] = {};
    const char* p = text;
    for (int field = 0; field < 4; ++field) {
        // Fields 1 to 3 must follow a dot, which is consumed here. "1.2.3" fails at field 3, where
        // the end of the text stands in the dot's place.
        if (field > 0 && *p++ != '.') {
            return false;
        }
        int value = 0;
        int digits = 0;
        // Takes up to four digits, one more than allowed, so that "1234" is seen as too long and
        // not cut to 123. Digits are read as decimal even after a zero: "010" is 10.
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
    // Anything left after the fourth number, even a blank, refuses the text.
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
    bool haveHelp = false;
    bool haveTarget = false;
    bool haveMib = false;
    bool haveAgentPort = false;
    bool haveTrapPort = false;
    bool haveStrict = false;
    bool haveLog = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--agent-port" || arg == "--trap-port") {
            const bool agent = arg == "--agent-port";
            // A reference, so that one branch serves both options while each keeps its own flag
            // against repeats.
            bool& seen = agent ? haveAgentPort : haveTrapPort;
            if (seen) {
                return Refuse(std::string(arg) + " given more than once");
            }
            if (i + 1 >= argc) {
                return Refuse(std::string(arg) + " needs a port number");
            }
            seen = true;
            // The next argument is taken as the value whatever it looks like, and the loop then
            // skips it. "--agent-port --notify" thus fails as a bad port and does not switch
            // notifications on.
            const char* value = argv[++i];
            if (!ParsePort(value, agent ? options.agentPort : options.trapPort)) {
                return Refuse(std::string(arg) + " needs a port number from 1 to 65535, not " +
                              std::string(value));
            }
        } else if (arg == "--check" || arg == "--target" || arg == "--mib" || arg == "--log") {
            bool& seen = arg == "--check"    ? haveCheck
                         : arg == "--target" ? haveTarget
                         : arg == "--mib"    ? haveMib
                                             : haveLog;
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
            } else if (arg == "--mib" || arg == "--log") {
                // DialogStartup takes an empty mibPath to mean that no file was named, so an empty
                // name must not get through as if it were one.
                if (*value == '\0') {
                    return Refuse(std::string(arg) + " needs a FILE");
                }
                (arg == "--mib" ? options.startup.mibPath : options.logPath) = value;
            } else if (!ParseDottedAddress(value, options.startup.target)) {
                return Refuse("--target needs an address A.B.C.D, not " + std::string(value));
            }
        } else if (arg == "--strict") {
            if (haveStrict) {
                return Refuse("--strict given more than once");
            }
            haveStrict = true;
        } else if (arg == "--notify") {
            // options.notify serves as its own "seen" flag, since nothing else sets it.
            if (options.notify) {
                return Refuse("--notify given more than once");
            }
            options.notify = true;
        } else if (arg == "--version") {
            // A repeat is not refused here; the argc test after the loop catches it, for --help as
            // well.
            haveVersion = true;
        } else if (arg == "--help") {
            haveHelp = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Refuse("unknown option " + std::string(arg));
        } else {
            // A lone "-" and an empty argument end up here too, as the test above wants a dash
            // with something after it.
            return Refuse("unexpected argument " + std::string(arg));
        }
    }
    // The dialog's options count together as one form: "--mib F --notify" is one, while "--check F
    // --mib G" makes two and is refused below.
    const bool dialogOptions =
        haveTarget || haveMib || haveAgentPort || haveTrapPort || haveLog || options.notify;
    const int forms =
        (haveCheck ? 1 : 0) + (haveVersion ? 1 : 0) + (haveHelp ? 1 : 0) + (dialogOptions ? 1 : 0);
    // --strict is not counted as a form, so "--version --strict" counts one; the argc test refuses
    // it.
    if (forms > 1 || ((haveVersion || haveHelp) && argc != 2)) {
        return Refuse("--check, --version and --help each stand alone");
    }
    if (haveStrict && !haveCheck) {
        return Refuse("--strict goes with --check");
    }
    options.strict = haveStrict;
    // At most one of these flags is set by now, so the order of the tests does not matter. With no
    // arguments the last branch opens the dialog.
    if (haveCheck) {
        options.action = AppAction::CheckMib;
    } else if (haveHelp) {
        options.action = AppAction::ShowHelp;
    } else if (haveVersion) {
        options.action = AppAction::ShowVersion;
    } else {
        options.action = AppAction::RunDialog;
    }
    return options;
}

StartupOptions DialogStartup(const AppOptions& options) {
    StartupOptions startup = options.startup;
    if (!startup.mibPath.empty()) {
        std::error_code error;
        // Resolved against the current directory; a failure is reported in error, and the label
        // then falls back to the name as given.
        const std::filesystem::path full = std::filesystem::absolute(startup.mibPath, error);
        // lexically_normal works on the text alone: "/a/b/../c.mib" becomes "/a/c.mib" without
        // looking at symbolic links. Only the label is changed this way; mibPath stays as given.
        startup.mibLabel =
            error || full.empty() ? startup.mibPath : full.lexically_normal().string();
    }
    return startup;
}

// Ends with a line end, which main relies on when it prints this after an error or before the help
// text.
const char* AppUsageText() {
    return "usage: agentmon [--target A.B.C.D] [--mib FILE] [--agent-port N] [--trap-port N]\n"
           "                [--log FILE] [--notify]\n"
           "       agentmon --check FILE [--strict]\n"
           "       agentmon --version\n"
           "       agentmon --help\n";
}

// The default ports named here repeat the initial values in AppOptions, so a change to one needs
// the other.
const char* AppHelpText() {
    return "Watches one SNMP agent: polls the GET items of a MIB file and shows the\n"
           "events that the agent's traps switch on and off.\n"
           "\n"
           "  --target A.B.C.D  the agent's address put into the address field\n"
           "                    (default 192.168.254.100)\n"
           "  --mib FILE        load FILE at start, as if chosen with Load\n"
           "  --agent-port N    the UDP port requests go to (default 161)\n"
           "  --trap-port N     the UDP port traps are received on (default 162)\n"
           "  --log FILE        append every trap and inform received to FILE, one JSON\n"
           "                    object per line (rotate it with logrotate's copytruncate)\n"
           "  --notify          desktop notifications when an alarm becomes active and\n"
           "                    when the agent stops answering\n"
           "  --check FILE      list what the MIB reader makes of FILE, without a window;\n"
           "                    warnings on standard error name what cannot work\n"
           "  --strict          with --check: a warning gives exit status 1, as a box does\n"
           "  --version         the program's name and version\n"
           "  --help            this text\n"
           "\n"
           "The community is never taken from the command line: it is the value of\n"
           "AGENTMON_COMMUNITY when that is set, else the dialog's default, and it can\n"
           "be changed in the dialog.\n"
           "\n"
           "Ctrl+L, or \"Trap log...\" in the Events list's menu, opens the trap log.\n";
}

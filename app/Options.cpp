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

enum class V3Option { NotOne, Taken, Refused };

template <typename T>
V3Option Choose(std::optional<T>& slot, std::string_view arg, const char* value,
                bool (*parse)(std::string_view, T&), const char* forms, std::string& error) {
    if (slot) {
        error = std::string(arg) + " given more than once";
        return V3Option::Refused;
    }
    T parsed{};
    if (value == nullptr || !parse(value, parsed)) {
        error = std::string(arg) + " needs " + forms;
        if (value != nullptr) {
            error += ", not " + std::string(value);
        }
        return V3Option::Refused;
    }
    slot = parsed;
    return V3Option::Taken;
}

bool TakeName(std::string_view text, std::string& name) {
    name = text;
    return true;
}

bool TakeNonEmptyName(std::string_view text, std::string& name) {
    name = text;
    return !text.empty();
}

// The SNMPv3 options, named as net-snmp's commands call the same settings
// (their -v, -u, -l, -a, -x and -n). `value` is the argument after `arg`, or
// null at the end of the line.
V3Option ParseV3Option(std::string_view arg, const char* value, SnmpV3Choices& v3,
                       std::string& error) {
    if (arg == "--snmp-version") {
        return Choose(v3.version, arg, value, SnmpParseVersion, "1, 2c or 3", error);
    }
    if (arg == "--user") {
        return Choose(v3.user, arg, value, TakeNonEmptyName, "a user NAME", error);
    }
    if (arg == "--security-level") {
        return Choose(v3.level, arg, value, SnmpParseSecurityLevel,
                      "noAuthNoPriv, authNoPriv or authPriv", error);
    }
    if (arg == "--auth-protocol") {
        return Choose(v3.auth, arg, value, SnmpParseAuthProtocol,
                      "MD5, SHA, SHA-224, SHA-256, SHA-384 or SHA-512", error);
    }
    if (arg == "--priv-protocol") {
        return Choose(v3.priv, arg, value, SnmpParsePrivProtocol, "DES, AES, AES-192 or AES-256",
                      error);
    }
    if (arg == "--context") {
        // An empty context is the default one, and may be asked for.
        return Choose(v3.context, arg, value, TakeName, "a context NAME", error);
    }
    return V3Option::NotOne;
}

bool AnyV3Choice(const SnmpV3Choices& v3) {
    return v3.version || v3.user || v3.level || v3.auth || v3.priv || v3.context;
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
        std::string v3Error;
        const V3Option v3 =
            ParseV3Option(arg, i + 1 < argc ? argv[i + 1] : nullptr, options.v3, v3Error);
        if (v3 == V3Option::Refused) {
            return Refuse(v3Error);
        }
        if (v3 == V3Option::Taken) {
            ++i;
        } else if (arg == "--agent-port" || arg == "--trap-port") {
            const bool agent = arg == "--agent-port";
            bool& seen = agent ? haveAgentPort : haveTrapPort;
            if (seen) {
                return Refuse(std::string(arg) + " given more than once");
            }
            if (i + 1 >= argc) {
                return Refuse(std::string(arg) + " needs a port number");
            }
            seen = true;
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
            if (options.notify) {
                return Refuse("--notify given more than once");
            }
            options.notify = true;
        } else if (arg == "--version") {
            haveVersion = true;
        } else if (arg == "--help") {
            haveHelp = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Refuse("unknown option " + std::string(arg));
        } else {
            return Refuse("unexpected argument " + std::string(arg));
        }
    }
    const bool dialogOptions = haveTarget || haveMib || haveAgentPort || haveTrapPort || haveLog ||
                               options.notify || AnyV3Choice(options.v3);
    const int forms =
        (haveCheck ? 1 : 0) + (haveVersion ? 1 : 0) + (haveHelp ? 1 : 0) + (dialogOptions ? 1 : 0);
    if (forms > 1 || ((haveVersion || haveHelp) && argc != 2)) {
        return Refuse("--check, --version and --help each stand alone");
    }
    const SnmpV3Choices& v3 = options.v3;
    if ((v3.user || v3.level || v3.auth || v3.priv || v3.context) &&
        v3.version != SnmpVersionSetting::V3) {
        return Refuse("--user, --security-level, --auth-protocol, --priv-protocol and --context "
                      "go with --snmp-version 3");
    }
    if (haveStrict && !haveCheck) {
        return Refuse("--strict goes with --check");
    }
    options.strict = haveStrict;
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

const char* AppUsageText() {
    return "usage: agentmon [--target A.B.C.D] [--mib FILE] [--agent-port N] [--trap-port N]\n"
           "                [--log FILE] [--notify] [--snmp-version 1|2c|3] [--user NAME]\n"
           "                [--security-level LEVEL] [--auth-protocol PROTOCOL]\n"
           "                [--priv-protocol PROTOCOL] [--context NAME]\n"
           "       agentmon --check FILE [--strict]\n"
           "       agentmon --version\n"
           "       agentmon --help\n";
}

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
           "  --snmp-version V  1, 2c (the default) or 3; with 3 every request is SNMPv3\n"
           "                    and only SNMPv3 traps and informs are taken\n"
           "  --user NAME       the SNMPv3 user (default: snmp.conf's defSecurityName)\n"
           "  --security-level LEVEL\n"
           "                    noAuthNoPriv (the default), authNoPriv or authPriv\n"
           "  --auth-protocol PROTOCOL\n"
           "                    MD5 (the default), SHA, SHA-224, SHA-256, SHA-384 or SHA-512\n"
           "  --priv-protocol PROTOCOL\n"
           "                    DES (the default), AES, AES-192 or AES-256\n"
           "  --context NAME    the SNMPv3 context (default: the agent's default context)\n"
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
           "SNMPv3 passphrases are never taken from the command line or the environment:\n"
           "they are net-snmp's defAuthPassphrase and defPrivPassphrase in snmp.conf\n"
           "(in each folder of SNMPCONFPATH, else ~/.snmp/snmp.conf), which must not be\n"
           "readable by other users, or they are typed into the SNMPv3 window (Ctrl+3,\n"
           "or the Community field's menu).\n"
           "\n"
           "Ctrl+L, or \"Trap log...\" in the Events list's menu, opens the trap log.\n";
}

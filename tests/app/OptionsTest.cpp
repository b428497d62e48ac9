// Parsing the command line: the dialog's start options, --check FILE,
// --version, and every other form refused.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Calls the parser as main would, with the program's name in front. No null pointer follows the
// last argument, unlike in main's argv, so here the parser has only the count to go by.
AppOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "agentmon");
    return ParseAppOptions(static_cast<int>(args.size()), args.data());
}

// --check takes its value without looking at it, so "--check --check" names a file called
// "--check" and an empty path is accepted as well. --mib differs: its empty value is refused
// below.
TEST(OptionsTest, CheckTakesTheNextArgumentWhateverItLooksLike) {
    for (const char* path : {"mib.csv", "-", "--check", "", "a file with blanks"}) {
        SCOPED_TRACE(path);
        const AppOptions options = Parse({"--check", path});
        EXPECT_EQ(options.action, AppAction::CheckMib);
        EXPECT_EQ(options.checkPath, path);
        EXPECT_TRUE(options.error.empty());
    }
}

// Options are judged once all are read: --strict in front of --check cannot be refused at the
// moment it is met.
TEST(OptionsTest, StrictGoesWithCheckBeforeOrAfterIt) {
    for (const auto& args : {std::vector<const char*>{"--check", "mib.csv", "--strict"},
                             std::vector<const char*>{"--strict", "--check", "mib.csv"}}) {
        const AppOptions options = Parse(args);
        EXPECT_EQ(options.action, AppAction::CheckMib);
        EXPECT_EQ(options.checkPath, "mib.csv");
        EXPECT_TRUE(options.strict);
    }
    // Guards the default, which the two rows above would not notice if it were true.
    EXPECT_FALSE(Parse({"--check", "mib.csv"}).strict);
}

TEST(OptionsTest, AnythingElseIsAUsageError) {
    // The rows follow a few rules: an option lacking its value, the same option twice, the
    // "--name=value" form, a stray word, and options that do not belong to the chosen action.
    // Ports must be plain digits from 1 to 65535, so "+161" and " 161" are refused although strtol
    // would take them, and 99999999999999999999, too large even for 64 bits, must not wrap into
    // the range. A new option needs its rows here for a missing value, a repeat, and its use with
    // --check, --version and --help.
    const std::vector<std::vector<const char*>> refused = {
        {"--check"},
        {"--check", "a", "--check", "b"},
        {"--check", "a", "b"},
        {"--verbose"},
        {"-c", "a"},
        {"mib.csv"},
        {"--check=mib.csv"},
        {"--target"},
        {"--target", "127.0.0.1", "--target", "127.0.0.2"},
        {"--mib"},
        {"--mib", ""},
        {"--mib", "a.csv", "--mib", "b.csv"},
        {"--check", "a.csv", "--target", "127.0.0.1"},
        {"--check", "a.csv", "--version"},
        {"--version", "--mib", "a.csv"},
        {"--version", "--version"},
        {"--target=127.0.0.1"},
        {"--agent-port"},
        {"--agent-port", "0"},
        {"--agent-port", "65536"},
        {"--agent-port", "-1"},
        {"--agent-port", "+161"},
        {"--agent-port", "16a"},
        {"--agent-port", ""},
        {"--agent-port", " 161"},
        {"--trap-port", "99999999999999999999"},
        {"--trap-port", "162", "--trap-port", "163"},
        {"--check", "a.csv", "--trap-port", "1620"},
        {"--version", "--agent-port", "1610"},
        {"--help", "--target", "127.0.0.1"},
        {"--help", "--help"},
        {"--help", "--version"},
        {"--community", "harbor"},
        {"--strict"},
        {"--strict", "--mib", "a.csv"},
        {"--strict", "--version"},
        {"--check", "a.csv", "--strict", "--strict"},
        {"--log"},
        {"--log", ""},
        {"--log", "a.jsonl", "--log", "b.jsonl"},
        {"--log=a.jsonl"},
        {"--notify", "--notify"},
        {"--notify=yes"},
        {"--check", "a.csv", "--log", "a.jsonl"},
        {"--check", "a.csv", "--notify"},
        {"--version", "--notify"},
        {"--help", "--log", "a.jsonl"},
        {"--snmp-version"},
        {"--snmp-version", "2"},
        {"--snmp-version", "v3"},
        {"--snmp-version", ""},
        {"--snmp-version", "3", "--snmp-version", "3"},
        {"--snmp-version=3"},
        {"--check", "a.csv", "--snmp-version", "3"},
        {"--version", "--snmp-version", "2c"},
        {"--snmp-version", "3", "--user"},
        {"--snmp-version", "3", "--user", ""},
        {"--snmp-version", "3", "--user", "a", "--user", "b"},
        {"--snmp-version", "3", "--security-level", "authpriv!"},
        {"--snmp-version", "3", "--security-level"},
        {"--snmp-version", "3", "--auth-protocol", "SHA-1024"},
        {"--snmp-version", "3", "--auth-protocol", "none"},
        {"--snmp-version", "3", "--priv-protocol", "3DES"},
        {"--snmp-version", "3", "--priv-protocol", "AES-512"},
        {"--snmp-version", "3", "--context"},
        {"--snmp-version", "3", "--context", "a", "--context", "b"},
        // The SNMPv3 settings without SNMPv3 are a mistake, not a wish.
        {"--user", "alice"},
        {"--snmp-version", "2c", "--security-level", "authPriv"},
        {"--auth-protocol", "SHA"},
        {"--snmp-version", "1", "--context", "bridge1"},
        // Passphrases are not options: they would show in the process list.
        {"--snmp-version", "3", "--auth-passphrase", "secret-passphrase"},
        {"--snmp-version", "3", "-A", "secret-passphrase"},
    };
    for (const auto& args : refused) {
        // The arguments are joined so that a failure tells which row it was; the rows have no
        // names.
        std::string joined;
        for (const char* arg : args) {
            joined += std::string(arg) + " ";
        }
        SCOPED_TRACE(joined);
        const AppOptions options = Parse(args);
        EXPECT_EQ(options.action, AppAction::Usage);
        // Usage without a message would leave the user guessing, so every refusal must also say
        // why.
        EXPECT_FALSE(options.error.empty());
    }
}

TEST(OptionsTest, NoArgumentsRunTheDialogAsBuilt) {
    const AppOptions options = Parse({});
    EXPECT_EQ(options.action, AppAction::RunDialog);
    // The address is copied into a vector because two plain arrays would be compared as pointers,
    // and a vector also prints its bytes on a mismatch.
    EXPECT_EQ(std::vector<BYTE>(options.startup.target, options.startup.target + 4),
              (std::vector<BYTE>{192, 168, 254, 100}));
    // An empty path stands for "no --mib given". It cannot be confused with a given one, as --mib
    // "" is a usage error.
    EXPECT_EQ(options.startup.mibPath, "");
}

TEST(OptionsTest, TargetAndMibChangeTheDialogsStart) {
    // The two options come in the opposite order to their names here, so neither may depend on the
    // other having been read.
    const AppOptions options = Parse({"--mib", "/tmp/demo.csv", "--target", "127.0.0.1"});
    EXPECT_EQ(options.action, AppAction::RunDialog);
    EXPECT_EQ(std::vector<BYTE>(options.startup.target, options.startup.target + 4),
              (std::vector<BYTE>{127, 0, 0, 1}));
    EXPECT_EQ(options.startup.mibPath, "/tmp/demo.csv");
    EXPECT_EQ(Parse({"--version"}).action, AppAction::ShowVersion);
}

TEST(OptionsTest, PortsGoToTheLayerAndHelpStandsAlone) {
    const AppOptions defaults = Parse({"--target", "127.0.0.1"});
    // Giving one start option must leave the others at their defaults, here the standard SNMP
    // ports.
    EXPECT_EQ(defaults.agentPort, 161);
    EXPECT_EQ(defaults.trapPort, 162);

    const AppOptions options = Parse({"--trap-port", "16200", "--target", "127.0.0.1",
                                      "--agent-port", "65535", "--mib", "demo.csv"});
    // Stops the test if the line was refused, since the fields checked next would then mean
    // nothing, and prints the parser's reason.
    ASSERT_EQ(options.action, AppAction::RunDialog) << options.error;
    EXPECT_EQ(options.agentPort, 65535);
    EXPECT_EQ(options.trapPort, 16200);
    EXPECT_EQ(options.startup.mibPath, "demo.csv");
    EXPECT_EQ(Parse({"--agent-port", "1"}).agentPort, 1);
    // Leading zeros do not make the number octal: "00162" is 162, where octal would give 114.
    EXPECT_EQ(Parse({"--trap-port", "00162"}).trapPort, 162);

    EXPECT_EQ(Parse({"--help"}).action, AppAction::ShowHelp);
    // The message must quote the refused value, not just name the option.
    EXPECT_NE(Parse({"--agent-port", "70000"}).error.find("70000"), std::string::npos);
}

TEST(OptionsTest, LogAndNotifyAreOffUnlessAskedFor) {
    const AppOptions defaults = Parse({"--target", "127.0.0.1"});
    EXPECT_EQ(defaults.logPath, "");
    EXPECT_FALSE(defaults.notify);

    // "--traps.jsonl" follows --log and is therefore its path, although it looks like an option.
    // --trap-port after it shows that exactly one argument was taken.
    const AppOptions options =
        Parse({"--notify", "--log", "--traps.jsonl", "--trap-port", "16200"});
    ASSERT_EQ(options.action, AppAction::RunDialog) << options.error;
    EXPECT_EQ(options.logPath, "--traps.jsonl");
    EXPECT_TRUE(options.notify);
    EXPECT_EQ(options.trapPort, 16200);
    EXPECT_EQ(Parse({"--log", "/var/log/agentmon/traps.jsonl"}).logPath,
              "/var/log/agentmon/traps.jsonl");
    // --notify needs no --log beside it.
    EXPECT_EQ(Parse({"--notify"}).action, AppAction::RunDialog);
}

TEST(OptionsTest, SnmpVersionAndTheV3SettingsAreNetSnmpsNames) {
    const AppOptions defaults = Parse({"--target", "127.0.0.1"});
    // An unset choice tests as false, which keeps "not given" apart from a value given on the
    // command line, even an empty one.
    EXPECT_FALSE(defaults.v3.version); // the program as it was: SNMPv2c
    EXPECT_FALSE(defaults.v3.user);

    // All the settings at once, with --target after them, to show that none swallows or resets
    // another. The table below then tries the remaining values one at a time.
    const AppOptions options = Parse({"--snmp-version", "3", "--user", "alice", "--security-level",
                                      "authPriv", "--auth-protocol", "SHA-256", "--priv-protocol",
                                      "AES-192", "--context", "bridge1", "--target", "127.0.0.1"});
    ASSERT_EQ(options.action, AppAction::RunDialog) << options.error;
    EXPECT_EQ(options.v3.version, SnmpVersionSetting::V3);
    EXPECT_EQ(options.v3.user, "alice");
    EXPECT_EQ(options.v3.level, SnmpSecurityLevel::AuthPriv);
    EXPECT_EQ(options.v3.auth, SnmpAuthProtocol::SHA256);
    EXPECT_EQ(options.v3.priv, SnmpPrivProtocol::AES192);
    EXPECT_EQ(options.v3.context, "bridge1");

    // One option, its value and the test to pass. `holds` is a function because the rows look at
    // different members of different types, which a single expected value could not cover.
    struct Case {
        const char* option;
        const char* value;
        std::function<bool(const SnmpV3Choices&)> holds;
    };
    // The last two rows are the odd ones. An empty --context is accepted and counts as given,
    // while an empty --user is refused above. In "--user --context" the second word is the user's
    // name, so the context must stay unset.
    const std::vector<Case> cases = {
        {"--snmp-version", "1", [](auto& v) { return v.version == SnmpVersionSetting::V1; }},
        {"--snmp-version", "2c", [](auto& v) { return v.version == SnmpVersionSetting::V2c; }},
        {"--security-level", "noAuthNoPriv",
         [](auto& v) { return v.level == SnmpSecurityLevel::NoAuthNoPriv; }},
        {"--security-level", "authNoPriv",
         [](auto& v) { return v.level == SnmpSecurityLevel::AuthNoPriv; }},
        {"--auth-protocol", "MD5", [](auto& v) { return v.auth == SnmpAuthProtocol::MD5; }},
        {"--auth-protocol", "SHA", [](auto& v) { return v.auth == SnmpAuthProtocol::SHA; }},
        {"--auth-protocol", "SHA-224", [](auto& v) { return v.auth == SnmpAuthProtocol::SHA224; }},
        {"--auth-protocol", "SHA-384", [](auto& v) { return v.auth == SnmpAuthProtocol::SHA384; }},
        {"--auth-protocol", "SHA-512", [](auto& v) { return v.auth == SnmpAuthProtocol::SHA512; }},
        {"--priv-protocol", "DES", [](auto& v) { return v.priv == SnmpPrivProtocol::DES; }},
        {"--priv-protocol", "AES", [](auto& v) { return v.priv == SnmpPrivProtocol::AES; }},
        {"--priv-protocol", "AES-256", [](auto& v) { return v.priv == SnmpPrivProtocol::AES256; }},
        {"--context", "", [](auto& v) { return v.context == ""; }},
        {"--user", "--context", [](auto& v) { return v.user == "--context" && !v.context; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        // The other settings are refused unless version 3 is chosen, so they get "--snmp-version
        // 3" in front. The version rows must go without it, because giving that option twice is an
        // error.
        const bool v3Only = std::string(c.option) != "--snmp-version";
        const AppOptions parsed =
            v3Only ? Parse({"--snmp-version", "3", c.option, c.value}) : Parse({c.option, c.value});
        // A refused line ends the test here, before `holds` looks at choices that were not made.
        ASSERT_EQ(parsed.action, AppAction::RunDialog) << parsed.error;
        EXPECT_TRUE(c.holds(parsed.v3));
    }
    // The message names the option and what it got.
    const std::string error = Parse({"--snmp-version", "3", "--auth-protocol", "SHA-1024"}).error;
    EXPECT_NE(error.find("--auth-protocol"), std::string::npos) << error;
    EXPECT_NE(error.find("SHA-1024"), std::string::npos) << error;
}

TEST(OptionsTest, DottedAddressIsStrict) {
    // `address` counts only where `valid` is true; the refused rows leave it empty.
    struct Case {
        const char* text;
        bool valid;
        std::vector<BYTE> address;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", true, {127, 0, 0, 1}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"010.001.0.7", true, {10, 1, 0, 7}},
        {"256.0.0.1", false, {}},
        {"1.2.3", false, {}},
        {"1.2.3.4.5", false, {}},
        {"1.2.3.4 ", false, {}},
        {" 1.2.3.4", false, {}},
        {"1..3.4", false, {}},
        {"1.2.3.0004", false, {}},
        {"1.2.3.-4", false, {}},
        {"a.b.c.d", false, {}},
        {"", false, {}},
        {"localhost", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BYTE address[4] = {9, 9, 9, 9};
        EXPECT_EQ(ParseDottedAddress(c.text, address), c.valid);
        // A refused text must leave the caller's address untouched, including parts that were
        // fine: "1.2.3.0004" may not leave 1.2.3 behind.
        const std::vector<BYTE> expected = c.valid ? c.address : std::vector<BYTE>{9, 9, 9, 9};
        EXPECT_EQ(std::vector<BYTE>(address, address + 4), expected);
        // The same text again through the command line, so that --target cannot be looser or
        // stricter than the function it relies on.
        EXPECT_EQ(Parse({"--target", c.text}).action,
                  c.valid ? AppAction::RunDialog : AppAction::Usage);
    }
}

} // namespace

// Parsing the command line: the monitor's settings, --check FILE, --help,
// --version, and every other form refused with a message.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

AppOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "agentmon");
    return ParseAppOptions(static_cast<int>(args.size()), args.data());
}

std::string Joined(const std::vector<const char*>& args) {
    std::string joined;
    for (const char* arg : args) {
        joined += std::string(arg) + " ";
    }
    return joined;
}

TEST(OptionsTest, CheckTakesTheNextArgumentWhateverItLooksLike) {
    for (const char* path : {"mib.csv", "-", "--check", "", "a file with blanks", "--target"}) {
        SCOPED_TRACE(path);
        const AppOptions options = Parse({"--check", path});
        EXPECT_EQ(options.action, AppAction::CheckMib);
        EXPECT_EQ(options.checkPath, path);
        EXPECT_TRUE(options.error.empty());
    }
}

TEST(OptionsTest, NoArgumentsRunTheDialogWithItsDefaults) {
    const AppOptions options = Parse({});
    EXPECT_EQ(options.action, AppAction::RunDialog);
    EXPECT_EQ(options.target, (std::array<std::uint8_t, 4>{192, 168, 254, 100}));
    EXPECT_EQ(options.mibPath, "");
    EXPECT_EQ(options.agentPort, 161);
    EXPECT_EQ(options.trapPort, 162);
}

TEST(OptionsTest, DialogSettingsInAnyOrder) {
    const AppOptions options = Parse({"--trap-port", "16200", "--mib", "--odd name.csv", "--target",
                                      "127.0.0.1", "--agent-port", "65535"});
    ASSERT_EQ(options.action, AppAction::RunDialog) << options.error;
    EXPECT_EQ(options.target, (std::array<std::uint8_t, 4>{127, 0, 0, 1}));
    EXPECT_EQ(options.mibPath, "--odd name.csv");
    EXPECT_EQ(options.agentPort, 65535);
    EXPECT_EQ(options.trapPort, 16200);

    struct Address {
        const char* text;
        std::array<std::uint8_t, 4> bytes;
    };
    for (const Address& a :
         {Address{"0.0.0.0", {0, 0, 0, 0}}, Address{"255.255.255.255", {255, 255, 255, 255}},
          Address{"10.200.3.040", {10, 200, 3, 40}}}) {
        SCOPED_TRACE(a.text);
        const AppOptions parsed = Parse({"--target", a.text});
        EXPECT_EQ(parsed.action, AppAction::RunDialog) << parsed.error;
        EXPECT_EQ(parsed.target, a.bytes);
    }
}

TEST(OptionsTest, HelpAndVersionStandAlone) {
    EXPECT_EQ(Parse({"--help"}).action, AppAction::ShowHelp);
    EXPECT_EQ(Parse({"--version"}).action, AppAction::ShowVersion);
}

TEST(OptionsTest, AnythingElseIsAUsageError) {
    const std::vector<std::vector<const char*>> refused = {
        {"--check"},
        {"--check", "a", "--check", "b"},
        {"--check", "a", "b"},
        {"--check", "a", "--target", "127.0.0.1"},
        {"--mib", "a", "--check", "b"},
        {"--verbose"},
        {"-c", "a"},
        {"mib.csv"},
        {"--check=mib.csv"},
        {"--target"},
        {"--target", "127.0.0"},
        {"--target", "127.0.0.1.5"},
        {"--target", "256.0.0.1"},
        {"--target", "127.0.0.1 "},
        {"--target", "127..0.1"},
        {"--target", "+1.2.3.4"},
        {"--target", "0x7f.0.0.1"},
        {"--target", "localhost"},
        {"--target", "1.2.3.0004"},
        {"--target", "127.0.0.1", "--target", "127.0.0.2"},
        {"--mib"},
        {"--mib", "a", "--mib", "b"},
        {"--agent-port"},
        {"--agent-port", "0"},
        {"--agent-port", "65536"},
        {"--agent-port", "-1"},
        {"--agent-port", "16a"},
        {"--agent-port", ""},
        {"--trap-port", "99999999999999999999"},
        {"--trap-port", "162", "--trap-port", "163"},
        {"--help", "--version"},
        {"--version", "--target", "127.0.0.1"},
        {"--target", "127.0.0.1", "--help"},
        {"--community", "harbor"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(Joined(args));
        const AppOptions options = Parse(args);
        EXPECT_EQ(options.action, AppAction::Usage);
        EXPECT_FALSE(options.error.empty());
    }
}

TEST(OptionsTest, MessagesNameTheOffendingArgument) {
    EXPECT_NE(Parse({"--target", "300.1.1.1"}).error.find("300.1.1.1"), std::string::npos);
    EXPECT_NE(Parse({"--agent-port", "70000"}).error.find("70000"), std::string::npos);
    EXPECT_NE(Parse({"--bogus"}).error.find("--bogus"), std::string::npos);
}

} // namespace

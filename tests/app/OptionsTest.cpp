// Parsing the command line: the dialog's start options, --check FILE,
// --version, and every other form refused.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

AppOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "agentmon");
    return ParseAppOptions(static_cast<int>(args.size()), args.data());
}

TEST(OptionsTest, CheckTakesTheNextArgumentWhateverItLooksLike) {
    for (const char* path : {"mib.csv", "-", "--check", "", "a file with blanks"}) {
        SCOPED_TRACE(path);
        const AppOptions options = Parse({"--check", path});
        EXPECT_EQ(options.action, AppAction::CheckMib);
        EXPECT_EQ(options.checkPath, path);
        EXPECT_TRUE(options.error.empty());
    }
}

TEST(OptionsTest, AnythingElseIsAUsageError) {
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
    };
    for (const auto& args : refused) {
        std::string joined;
        for (const char* arg : args) {
            joined += std::string(arg) + " ";
        }
        SCOPED_TRACE(joined);
        const AppOptions options = Parse(args);
        EXPECT_EQ(options.action, AppAction::Usage);
        EXPECT_FALSE(options.error.empty());
    }
}

TEST(OptionsTest, NoArgumentsRunTheDialogAsBuilt) {
    const AppOptions options = Parse({});
    EXPECT_EQ(options.action, AppAction::RunDialog);
    EXPECT_EQ(std::vector<BYTE>(options.startup.target, options.startup.target + 4),
              (std::vector<BYTE>{192, 168, 254, 100}));
    EXPECT_EQ(options.startup.mibPath, "");
}

TEST(OptionsTest, TargetAndMibChangeTheDialogsStart) {
    const AppOptions options = Parse({"--mib", "/tmp/demo.csv", "--target", "127.0.0.1"});
    EXPECT_EQ(options.action, AppAction::RunDialog);
    EXPECT_EQ(std::vector<BYTE>(options.startup.target, options.startup.target + 4),
              (std::vector<BYTE>{127, 0, 0, 1}));
    EXPECT_EQ(options.startup.mibPath, "/tmp/demo.csv");
    EXPECT_EQ(Parse({"--version"}).action, AppAction::ShowVersion);
}

TEST(OptionsTest, DottedAddressIsStrict) {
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
        const std::vector<BYTE> expected = c.valid ? c.address : std::vector<BYTE>{9, 9, 9, 9};
        EXPECT_EQ(std::vector<BYTE>(address, address + 4), expected);
        EXPECT_EQ(Parse({"--target", c.text}).action,
                  c.valid ? AppAction::RunDialog : AppAction::Usage);
    }
}

} // namespace

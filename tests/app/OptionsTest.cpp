// Parsing the command line: --check FILE, and every other form refused.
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
        {},
        {"--check"},
        {"--check", "a", "--check", "b"},
        {"--check", "a", "b"},
        {"--verbose"},
        {"-c", "a"},
        {"mib.csv"},
        {"--check=mib.csv"},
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

} // namespace

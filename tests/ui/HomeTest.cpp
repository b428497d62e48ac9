// The dialog tests leave the home they were started in as it was: whatever
// they (the file dialog remembering its folder, among others) write for "the
// user" goes to a home of their own that goes away with them.
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::vector<std::string> EverythingUnder(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        found.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    return found;
}

TEST(Home, DialogTestsWriteNothingIntoTheHomeTheyStartIn) {
    for (const char* program : {AGENTMON_WND_PRESENTERS_TEST, AGENTMON_UI_DIALOG_TEST}) {
        SCOPED_TRACE(program);
        TempDir home;
        // As a user's session has it: HOME set, the XDG folders left to their defaults.
        const kit::Ran ran =
            kit::RunProgram({program},
                            {{"HOME=" + home.Path(), "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=",
                              "XDG_DATA_HOME=", "XDG_STATE_HOME=", "XDG_RUNTIME_DIR="},
                             {},
                             {}},
                            std::chrono::seconds(120));
        EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
        EXPECT_EQ(EverythingUnder(home.Path()), std::vector<std::string>{});
    }
}

} // namespace

// The MIB fuzzer's seed corpus and every input it ever found, replayed in the
// ordinary build: each file must load exactly as the oracle reads it.
#include "tests/robust/LoadJudge.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::filesystem::path> CaseFiles(const char* folder) {
    return kit::FilesIn(std::filesystem::path(AGENTMON_MIB_FUZZ_DIR) / folder);
}

TEST(MibFuzzCases, SeedsAndFindingsLoadAsTheOracleReadsThem) {
    TempDir dir;
    const std::vector<std::filesystem::path> seeds = CaseFiles("corpus");
    ASSERT_FALSE(seeds.empty()) << "no seed corpus under " << AGENTMON_MIB_FUZZ_DIR;
    std::vector<std::filesystem::path> files = seeds;
    for (const auto& finding : CaseFiles("regressions")) {
        files.push_back(finding);
    }
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.parent_path().filename().string() + "/" + file.filename().string());
        const std::string bytes = kit::ReadFile(file);
        auto config = std::make_unique<CMibConfig>();
        ASSERT_TRUE(Prime(*config, dir));
        const Observed seen = LoadObserved(*config, dir.Write("case.csv", bytes));
        EXPECT_EQ(JudgeLoaded(*config, seen, ReadMibOracle(bytes)), "");
    }
}

} // namespace

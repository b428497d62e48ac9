// The MIB fuzzer's seed corpus and every input it ever found, replayed in the
// ordinary build: each file must load exactly as the oracle reads it.
#include "robust/LoadJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::filesystem::path> CaseFiles(const char* folder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(AGENTMON_MIB_FUZZ_DIR) / folder;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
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
        const std::string bytes = Slurp(file);
        auto config = std::make_unique<CMibConfig>();
        ASSERT_TRUE(Prime(*config, dir));
        const Observed seen = LoadObserved(*config, dir.Write("case.csv", bytes));
        EXPECT_EQ(JudgeLoaded(*config, seen, ReadMibOracle(bytes)), "");
    }
}

} // namespace

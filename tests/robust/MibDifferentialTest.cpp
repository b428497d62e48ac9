// The reader against the oracle on many small generated files: pieces of
// records, separators, comments, NUL and 0xFF bytes, and runs of lengths at the
// field limits. The seed is fixed, so a failure names a file that stays failing.
#include "tests/robust/LoadJudge.h"
#include "tests/support/ReadFaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>

namespace {

class Generator {
public:
    explicit Generator(std::uint32_t seed) : m_rng(seed) {}

    std::string File() {
        std::string file;
        if (Pick(16) == 0) {
            // Close to the 100-record limits.
            file += ManyRecords(Pick(2) == 0 ? "GET" : "TRAP", 95 + static_cast<int>(Pick(7)));
        }
        for (std::size_t pieces = 1 + Pick(40); pieces > 0; --pieces) {
            file += Piece();
        }
        return file;
    }

private:
    std::size_t Pick(std::size_t n) { return m_rng() % n; }

    std::string Piece() {
        static const char* const kFixed[] = {
            "GET",          "TRAP", ",",    ",",
            "\n",           "\r",   "#",    ".",
            "\r\n",         " ",    "get",  "GET,1.2,n,1,u\n",
            "TRAP,1.3,t\n", "-",    "GET,", "TRAP,",
        };
        static const std::size_t kRunLengths[] = {126, 127, 128, 129, 254, 255, 256, 257, 258, 300};
        static const char kRunBytes[] = {'x', '7', '.', ' ', '\0', '\xFF'};
        switch (Pick(6)) {
        case 0:
            return std::string(1, static_cast<char>('0' + Pick(10)));
        case 1:
            return std::string(1, Pick(2) == 0 ? '\0' : '\xFF');
        case 2:
            return std::string(kRunLengths[Pick(std::size(kRunLengths))],
                               kRunBytes[Pick(std::size(kRunBytes))]);
        default:
            return kFixed[Pick(std::size(kFixed))];
        }
    }

    std::mt19937 m_rng;
};

std::string Escaped(const std::string& bytes) {
    std::string out;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        char hex[8];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// Reads of 9 to 72 bytes: the blocks then end at every place in the fields,
// inside the reader's 16- and 64-byte steps too.
FileReadFunction ShortReads() {
    auto calls = std::make_shared<unsigned>(0);
    return [calls](int fd, void* buffer, std::size_t count) -> ssize_t {
        const std::size_t most = 9 + (*calls)++ * 7 % 64;
        return ::read(fd, buffer, count < most ? count : most);
    };
}

// What ended a load, for the coverage line: the text of its last box without numbers.
std::string Ending(const std::vector<std::string>& boxes) {
    if (boxes.empty()) {
        return "no box";
    }
    std::string text = boxes.back();
    return text.substr(0, text.find(" at line"));
}

// 20,000 files; AGENTMON_MIB_DIFFERENTIAL_FILES=N fewer for a quick run
// (scripts/test --quick), still enough to reach every ending below.
int FileCount() {
    const char* set = std::getenv("AGENTMON_MIB_DIFFERENTIAL_FILES");
    const int count = set != nullptr ? std::atoi(set) : 0;
    return count > 0 ? count : 20000;
}

TEST(MibDifferential, ReaderAgreesWithTheOracleOnGeneratedFiles) {
    const int fileCount = FileCount();
    TempDir dir;
    Generator generator(20240607);
    auto config = std::make_unique<CMibConfig>();
    const std::string path = dir.Path() + "/generated.csv";
    int mismatches = 0;
    std::string firstMismatch;
    std::map<std::string, int> endings;
    long records = 0;
    const int descriptorsBefore = OpenDescriptorCount();
    const auto start = std::chrono::steady_clock::now();

    for (int i = 0; i < fileCount; ++i) {
        const std::string bytes = generator.File();
        dir.Write("generated.csv", bytes);
        // The previous file's first trap as an active event, for the load to empty.
        if (const MibItem* trap = config->GetTrapItemForListing(0)) {
            config->AddEvent(trap->oid);
        }
        std::optional<ScopedReadFunction> reads;
        if (i % 8 == 7) {
            reads.emplace(ChoppyReads());
        } else if (i % 8 == 3) {
            reads.emplace(ShortReads());
        }
        const Observed seen = LoadObserved(*config, path, {}, false);
        reads.reset();
        const OracleResult expected = ReadMibOracle(bytes);
        const std::string verdict = JudgeLoaded(*config, seen, expected);
        if (!verdict.empty() && mismatches++ == 0) {
            firstMismatch = "file " + std::to_string(i) + " \"" + Escaped(bytes) + "\": " + verdict;
        }
        ++endings[Ending(expected.boxes)];
        records += static_cast<long>(expected.gets.size() + expected.traps.size());
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\n%d generated files in %.2f s, %ld records, %d mismatches; loads ended by:\n",
                fileCount, seconds, records, mismatches);
    for (const auto& [ending, count] : endings) {
        std::printf("  %6d  %s\n", count, ending.c_str());
    }
    std::fflush(stdout);
    EXPECT_EQ(mismatches, 0) << firstMismatch;
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore) << "descriptors left open";
    // The generator has to reach every way a load can end, or it proves little.
    for (const char* ending :
         {"no box", "MODE cann't be empty", "OID cann't be empty", "OID too long",
          "ATTR must GET or TRAP", "Data too long", "GET items must be less than 100",
          "TRAP items must be less than 100"}) {
        EXPECT_GT(endings[ending], 0) << ending;
    }
}

} // namespace

// The --check listing, in process: escaping and the order of its lines.
#include "app/MibCheck.h"
#include "tests/support/MibSamples.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Runs RunMibCheck on paths in a temporary folder and compares the whole listing text and the
// status. Check points the output at a memory stream and returns both results in a Listing. The
// tests cover the escaping function alone, the line order with escaped fields, an escaped path,
// and stderr staying empty.
struct Listing {
    int status = -1;
    std::string text;
};

Listing Check(const std::string& path) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&data, &size);
    Listing listing;
    listing.status = RunMibCheck(path.c_str(), out);
    // The buffer and its size are complete only once the stream is closed, so they are read after
    // this. The buffer then belongs to the caller, hence the free below.
    std::fclose(out);
    listing.text.assign(data, size);
    std::free(data);
    return listing;
}

TEST(EscapeTest, EveryByteThatCouldBreakALineIsEscaped) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text, 100% \"quoted\" ~", "plain text, 100% \"quoted\" ~"},
        {"back\\slash", "back\\\\slash"},
        {"tab\tline\nreturn\r", "tab\\x09line\\x0areturn\\x0d"},
        {"\x01\x1f\x20\x7e\x7f", "\\x01\\x1f ~\\x7f"},
        {"caf\xC3\xA9 \xFF\x80", "caf\\xc3\\xa9 \\xff\\x80"},
        {"\\x41", "\\\\x41"}, // an escape-looking text stays distinguishable
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(EscapeForListing(c.in.c_str()), c.out);
    }
}

TEST(MibCheckTest, BoxesFirstThenGetThenTrapRecordsEscaped) {
    TempDir dir;
    const std::string path =
        dir.Write("mib.csv", "TRAP,1.9,al\\arm\tX\nGET,1.2,n\xE9,-1,%\nGET,1.3," +
                                 Repeat('x', 256) + ",2,u\nGET,1.4,d,3,v\r\nget\n");
    const Listing listing = Check(path);
    EXPECT_EQ(listing.status, kCheckBoxes);
    EXPECT_EQ(listing.text, "box: Data too long at line 3, col 266\n"
                            "box: ATTR must GET or TRAP at line 6\n"
                            "GET\t0\t1.2\tn\\xe9\t65535\t%\n"
                            "GET\t1\t1.3\t\t2\tu\n"
                            "GET\t2\t1.4\td\t3\tv\n"
                            "TRAP\t0\t1.9\tal\\\\arm\\x09X\n");
}

TEST(MibCheckTest, PathInTheBoxIsEscapedToo) {
    TempDir dir;
    const std::string path = dir.Path() + "/no\nsuch\\file";
    const Listing listing = Check(path);
    EXPECT_EQ(listing.status, kCheckBoxes);
    EXPECT_EQ(listing.text,
              "box: Cann't open config file " + dir.Path() + "/no\\x0asuch\\\\file\n");
}

TEST(MibCheckTest, BoxesDoNotReachTheDefaultPresenter) {
    TempDir dir;
    ::testing::internal::CaptureStderr();
    const Listing listing = Check(dir.Path() + "/missing.csv");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(listing.status, kCheckBoxes);
    EXPECT_EQ(err, "");
}

} // namespace

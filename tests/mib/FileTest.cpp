// CFile: block reading must hand out exactly the bytes, positions and ends of
// reading one byte at a time, and tell a read error from the end of the file.
#include "platform/base/File.h"
#include "tests/support/ReadFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Byte i is (i * 131 + i / 7) mod 256, so byte 1 is 131 and byte 7 is 918 mod 256 = 150. Without
// the i / 7 term the bytes would repeat every 256; with it, bytes 4096 apart always differ (byte 0
// is 0, byte 4096 is 73), so a block read twice or skipped shows up in a comparison.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    }
    return bytes;
}

// Reads until a call returns less than `chunk`; when the size is a multiple of it, that takes one
// more call, which returns 0. The file must stand at position 0, since the position is compared
// with the bytes gathered here, and `chunk` must not be 0, or the loop would never end.
std::string ReadAll(CFile& file, UINT chunk) {
    std::string bytes;
    std::string buffer(chunk, '\0');
    for (;;) {
        const UINT got = file.Read(buffer.data(), chunk);
        bytes.append(buffer, 0, got);
        EXPECT_EQ(file.GetPosition(), bytes.size());
        if (got < chunk) {
            return bytes;
        }
    }
}

TEST(FileTest, ReadsExactlyTheBytesInAnyChunking) {
    TempDir dir;
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 10000u}) {
        const std::string bytes = Pattern(size);
        const std::string path = dir.Write("data", bytes);
        for (UINT chunk : {1u, 3u, 4096u, 5000u}) {
            for (bool choppy : {false, true}) {
                SCOPED_TRACE(std::to_string(size) + " bytes in chunks of " + std::to_string(chunk) +
                             (choppy ? ", choppy reads" : ""));
                // Held in an optional so that only the choppy runs replace the read function, and
                // declared before `file` so that it outlives it.
                std::optional<ScopedReadFunction> reads;
                if (choppy) {
                    reads.emplace(ChoppyReads());
                }
                CFile file;
                ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
                EXPECT_EQ(file.SeekToBegin(), 0u);
                EXPECT_EQ(file.GetLength(), size);
                EXPECT_EQ(file.HasMoreData(), size > 0);
                EXPECT_EQ(ReadAll(file, chunk), bytes);
                EXPECT_FALSE(file.HasMoreData());
                EXPECT_FALSE(file.ReadFailed());
                char byte = 0;
                EXPECT_EQ(file.Read(&byte, 1), 0u);
            }
        }
    }
}

TEST(FileTest, SeekToBeginReadsAgainFromTheStart) {
    TempDir dir;
    const std::string bytes = Pattern(6000);
    CFile file;
    ASSERT_TRUE(file.Open(dir.Write("data", bytes).c_str(), CFile::modeRead));
    std::string head(5000, '\0');
    // Stops partway, so the full read below succeeds only if the seek really returns to the first
    // byte.
    ASSERT_EQ(file.Read(head.data(), 5000), 5000u);
    file.SeekToBegin();
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(ReadAll(file, 7), bytes);
}

TEST(FileTest, ReadErrorIsNotTheEnd) {
    TempDir dir;
    const std::string bytes = Pattern(9000);
    const std::string path = dir.Write("data", bytes);
    for (std::size_t good : {0u, 1u, 4096u, 8999u}) {
        SCOPED_TRACE(good);
        ScopedReadFunction failing(FailAfter(good));
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
        // With `good` at 0 the very first read fails, so no data is reported although the file
        // holds 9000 bytes.
        EXPECT_EQ(file.HasMoreData(), good > 0);
        EXPECT_EQ(ReadAll(file, 1), bytes.substr(0, good));
        EXPECT_TRUE(file.ReadFailed());
        EXPECT_FALSE(file.HasMoreData());
        EXPECT_EQ(file.GetLength(), bytes.size());
        char byte = 0;
        EXPECT_EQ(file.Read(&byte, 1), 0u);
    }
}

TEST(FileTest, FileTruncatedWhileOpenEndsWhereItNowEnds) {
    TempDir dir;
    const std::string bytes = Pattern(5000);
    const std::string path = dir.Write("data", bytes);
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    // Shortened after Open but before the first Read: both the data and the length must follow the
    // new size, not the one at opening.
    ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
    EXPECT_EQ(ReadAll(file, 1), bytes.substr(0, 1000));
    EXPECT_FALSE(file.HasMoreData());
    EXPECT_FALSE(file.ReadFailed());
    EXPECT_EQ(file.GetLength(), 1000u);
}

TEST(FileTest, OpensOnlyExistingRegularFiles) {
    TempDir dir;
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A directory and /dev/null can be opened for reading by the system call, so a successful open
    // is not enough to accept a path. A blocking open of a FIFO without a writer waits, which
    // would hang this test.
    for (const std::string& path :
         {dir.Path(), fifo, std::string("/dev/null"), dir.Path() + "/missing", std::string()}) {
        SCOPED_TRACE(path);
        CFile file;
        EXPECT_FALSE(file.Open(path.c_str(), CFile::modeRead));
        EXPECT_FALSE(file.IsOpen());
    }
    CFile file;
    EXPECT_FALSE(file.Open(nullptr, CFile::modeRead));
}

TEST(FileTest, ClosedFileReadsNothingAndCanBeReopened) {
    TempDir dir;
    const std::string path = dir.Write("data", "abc");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    EXPECT_FALSE(file.Open(path.c_str(), CFile::modeRead)); // already open
    file.Close();
    char byte = 0;
    // Reading a closed file gives 0 bytes but does not count as a read error.
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_FALSE(file.ReadFailed());
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    EXPECT_EQ(ReadAll(file, 2), "abc");
}

} // namespace

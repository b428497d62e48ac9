// Load around the parse: files that cannot be opened, read errors in the
// middle of a file, and what others see of the store while a box is open.
#include "tests/support/MibLoad.h"
#include "tests/support/MibSamples.h"
#include "tests/support/ReadFaults.h"

#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = std::make_unique<CMibConfig>();
        // A previous load with an active event, to show what a failed open keeps.
        ASSERT_TRUE(LoadText(*config, dir, kWorkedExample, "previous.csv").boxes.empty());
        ASSERT_TRUE(config->AddEvent("1.3.6.1.6.3.1.1.5.1"));
    }

    void ExpectPreviousLoadKept() {
        EXPECT_EQ(GetRecords(*config).size(), 3u);
        EXPECT_EQ(TrapRecords(*config).size(), 2u);
        EXPECT_EQ(config->GetEventCount(), 1);
    }

    TempDir dir;
    std::unique_ptr<CMibConfig> config;
};

TEST_F(LoadTest, PathsThatCannotBeOpenedChangeNothing) {
    const std::string fifo = dir.Path() + "/fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string deep = dir.Path() + "/" + Repeat('d', 200) + "/" + Repeat('e', 200);
    std::filesystem::create_directories(deep);
    const std::string percent = dir.Path() + "/%s%n%d.csv";
    const std::string paths[] = {
        dir.Path() + "/missing.csv",
        dir.Path(),  // a directory opens read-only on Linux, but is no file
        fifo,        // would block an open without O_NONBLOCK
        "/dev/null", // no length to read up to
        "",
        percent,               // never used as a format
        deep + "/missing.csv", // longer than the 256-byte message buffer
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const LoadOutcome outcome = LoadPath(*config, path);
        EXPECT_EQ(outcome.boxes, std::vector<std::string>{"Cann't open config file " + path});
        EXPECT_TRUE(outcome.everyBoxAnError);
        ExpectPreviousLoadKept();
    }
}

TEST_F(LoadTest, UnreadableFileCannotBeOpened) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root from reading";
    }
    const std::string path = dir.Write("secret.csv", "TRAP,9,x\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EQ(LoadPath(*config, path).boxes,
              std::vector<std::string>{"Cann't open config file " + path});
    ExpectPreviousLoadKept();
}

TEST_F(LoadTest, LongPathsAppearWholeInReadBoxes) {
    const std::string deep = dir.Path() + "/" + Repeat('d', 200) + "/" + Repeat('e', 200);
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/x.csv";
    { std::ofstream(path) << kWorkedExample; }
    ScopedReadFunction failing(FailAfter(40));
    EXPECT_EQ(LoadPath(*config, path).boxes,
              std::vector<std::string>{"Cann't read config file " + path});
}

TEST_F(LoadTest, OpenedFileEmptiesEventsEvenWhenTheParseFails) {
    for (const std::string& text : {std::string(), std::string("bad\n")}) {
        ASSERT_TRUE(LoadText(*config, dir, kWorkedExample).boxes.empty());
        ASSERT_TRUE(config->AddEvent("1.3.6.1.6.3.1.1.5.3"));
        LoadText(*config, dir, text);
        EXPECT_EQ(config->GetEventCount(), 0);
        EventSlot slot{};
        EXPECT_FALSE(config->GetEvent(0, &slot));
        EXPECT_TRUE(GetRecords(*config).empty());
    }
}

// A read error behaves as if the file ended at the failing byte, after its box.
TEST(ReadErrorTest, EndsTheLoadLikeTheEndOfTheFile) {
    TempDir dir;
    const std::string path = dir.Write("mib.csv", kWorkedExample);
    const std::string readBox = "Cann't read config file " + path;
    for (std::size_t good = 0; good < kWorkedExample.size(); ++good) {
        SCOPED_TRACE("read fails after byte " + std::to_string(good));
        auto cut = std::make_unique<CMibConfig>();
        const LoadOutcome cutOutcome = LoadText(*cut, dir, kWorkedExample.substr(0, good), "cut");

        auto failed = std::make_unique<CMibConfig>();
        LoadOutcome outcome;
        {
            ScopedReadFunction failing(FailAfter(good));
            outcome = LoadPath(*failed, path);
        }
        EXPECT_EQ(std::count(outcome.boxes.begin(), outcome.boxes.end(), readBox), 1);
        std::vector<std::string> others = outcome.boxes;
        others.erase(std::remove(others.begin(), others.end(), readBox), others.end());
        EXPECT_EQ(others, cutOutcome.boxes);
        EXPECT_EQ(GetRecords(*failed), GetRecords(*cut));
        EXPECT_EQ(TrapRecords(*failed), TrapRecords(*cut));
        EXPECT_TRUE(outcome.openDuringEveryBox);
        EXPECT_FALSE(outcome.openAfter);
    }
}

TEST(ReadErrorTest, BoxComesFirstThenTheEndOfFileBoxes) {
    TempDir dir;
    const std::string text = "TRAP,1,a\nGET,";
    const std::string path = dir.Write("mib.csv", text + "1.2,b,1,u\n");
    auto config = std::make_unique<CMibConfig>();
    ScopedReadFunction failing(FailAfter(text.size()));
    const LoadOutcome outcome = LoadPath(*config, path);
    EXPECT_EQ(outcome.boxes, (std::vector<std::string>{"Cann't read config file " + path,
                                                       "OID cann't be empty at line 2"}));
    EXPECT_EQ(TrapRecords(*config), (std::vector<Record>{{"1", "a", 0, ""}}));
}

// Timer ticks run while a box is open: they must see only complete records,
// and events they activate stay after the load.
TEST(BoxOpenTest, StoreShowsOnlyCompleteRecordsWhileABoxIsOpen) {
    TempDir dir;
    const std::string path =
        dir.Write("mib.csv", "TRAP,7.7,seven\nGET,1,a,1,u\nGET,2,b,2,v\nGET,3," + Repeat('x', 256) +
                                 ",3,w\nGET,4,d,4,z\n");
    auto config = std::make_unique<CMibConfig>();
    int countDuringBox = -1;
    BOOL activated = FALSE;
    MibItem third{};
    BOOL thirdVisible = TRUE;
    {
        BoxRecorder recorder([&](const char*) {
            countDuringBox = config->GetItemCount();
            thirdVisible = config->GetItem(2, third);
            activated = config->AddEvent("7.7");
        });
        config->Load(path.c_str());
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"Data too long at line 4, col 264"});
    }
    EXPECT_EQ(countDuringBox, 2);
    EXPECT_FALSE(thirdVisible);
    EXPECT_TRUE(activated);
    EXPECT_EQ(config->GetItemCount(), 4);
    EXPECT_EQ(config->GetEventCount(), 1);
}

} // namespace

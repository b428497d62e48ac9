// The line and column counters stop at INT_MAX instead of overflowing. Set
// close to the limit while the first box of a load is open, they run into it
// on the bytes read after it, by each way the reader counts bytes.
#include "tests/support/MibLoad.h"
#include "tests/support/MibSamples.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>

class CMibConfigTestAccess {
public:
    static void SetPosition(CMibConfig& config, int line, int column) {
        config.m_nLine = line;
        config.m_nColumn = column;
    }
    static std::pair<int, int> Position(const CMibConfig& config) {
        return {config.m_nLine, config.m_nColumn};
    }
};

namespace {

// A name of 256 bytes: "Data too long" at its terminator, and the load goes on
// with the scale field.
const std::string kFirstBox = "GET,1," + Repeat('x', 256) + ",";
const std::string kMax = std::to_string(INT_MAX);

struct LimitCase {
    const char* name;
    int line; // set while the first box is open
    int column;
    std::string rest; // the file after kFirstBox
    std::vector<std::string> laterBoxes;
    Record record;
    std::pair<int, int> end; // line and column after the load
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class CounterLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CounterLimitTest, CountersStopAtIntMax) {
    const LimitCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Write("limit.csv", kFirstBox + c.rest);
    auto config = std::make_unique<CMibConfig>();
    std::vector<std::string> boxes;
    {
        int shown = 0;
        BoxRecorder recorder([&](const char*) {
            if (shown++ == 0) {
                CMibConfigTestAccess::SetPosition(*config, c.line, c.column);
            }
        });
        config->Load(path.c_str());
        boxes = recorder.Texts();
    }
    std::vector<std::string> expected = {"Data too long at line 1, col 264"};
    expected.insert(expected.end(), c.laterBoxes.begin(), c.laterBoxes.end());
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(GetRecords(*config), std::vector<Record>{c.record});
    EXPECT_EQ(CMibConfigTestAccess::Position(*config), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, CounterLimitTest,
    ::testing::Values(
        // A unit of 300 bytes: its run passes the limit, and its 257th byte
        // raises the box; the rest of it is the next mode field.
        LimitCase{"ColumnThroughATextRun",
                  1,
                  INT_MAX - 100,
                  "1," + Repeat('u', 300),
                  {"Data too long at line 1, col " + kMax, "ATTR must GET or TRAP at line 1"},
                  {"1", "", 1, ""},
                  {1, INT_MAX}},
        // CR bytes, each read on its own, in an empty unit field.
        LimitCase{"ColumnThroughSingleBytes",
                  1,
                  INT_MAX - 3,
                  "1,\r\r\r\r",
                  {},
                  {"1", "", 1, ""},
                  {1, INT_MAX}},
        // The comment throws the unit read so far away.
        LimitCase{"ColumnThroughACommentToTheEnd",
                  1,
                  INT_MAX - 50,
                  "1,u#" + Repeat('c', 100),
                  {},
                  {"1", "", 1, ""},
                  {1, INT_MAX}},
        // Line ends in a field, in a comment and as an empty mode field.
        LimitCase{"LineThroughLineEnds",
                  INT_MAX - 1,
                  1,
                  "1,u\n#c\n\n",
                  {"MODE cann't be empty at line " + kMax},
                  {"1", "", 1, "u"},
                  {INT_MAX, 1}}),
    [](const ::testing::TestParamInfo<LimitCase>& param) { return param.param.name; });

} // namespace

// The MIB file reader: records, boxes with their line and column numbers,
// limits, and the file's lifetime, each case read plainly and through reads
// that come back short and interrupted.
#include "tests/support/MibLoad.h"
#include "tests/support/MibSamples.h"
#include "tests/support/ReadFaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// One row of the table: the bytes of a MIB file and what loading them must give. ReaderTest runs
// each row once per value of Reads, and the results expected are the same for all of them, since
// how the bytes arrive must not change what is read.
struct ReaderCase {
    // Becomes part of the test's name, so it has to be unique in the table and keep to letters,
    // digits and underscores.
    const char* name;
    // A std::string rather than a C string because some rows hold NUL bytes; those pass an
    // explicit length, as a plain literal would stop at the first NUL.
    std::string file;
    // Message texts in the order they are shown; empty when the file must load without a box.
    std::vector<std::string> boxes;
    std::vector<Record> gets;
    // Trap lines carry only mode, OID and name, so their records are expected with scale 0 and an
    // empty unit.
    std::vector<Record> traps;
};

// Makes a failure name the row; without it GoogleTest would print the struct as raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

// The records that ManyRecords with the same arguments must load to. A count of 2 from first 50
// gives OIDs 1.50 and 1.51 with names n50 and n51. Keep the two in step when changing either.
std::vector<Record> ManyExpected(const char* mode, int count, int first = 0) {
    std::vector<Record> records;
    // Compared as a std::string, since == on two char pointers would compare addresses.
    const bool get = std::string(mode) == "GET";
    for (int i = first; i < first + count; ++i) {
        records.push_back(
            {"1." + std::to_string(i), "n" + std::to_string(i), get ? 1 : 0, get ? "u" : ""});
    }
    return records;
}

const std::vector<Record> kWorkedGets = {
    {"1.3.6.1.2.1.1.3.0", "Up time", 100, "s"},
    {"1.3.6.1.2.1.1.5.0", "System name", 0, ""},
    {"1.3.6.1.2.1.2.2.1.10.1", "Octets in", 1, "bytes"},
};
// Vectors are compared element by element, so order counts: Link down has to come back before Cold
// start although its OID is the higher one.
const std::vector<Record> kWorkedTraps = {
    {"1.3.6.1.6.3.1.1.5.3", "Link down", 0, ""},
    {"1.3.6.1.6.3.1.1.5.1", "Cold start", 0, ""},
};

std::string WorkedExampleWithLine2(const std::string& line2) {
    std::string text = kWorkedExample;
    const std::size_t start = text.find("GET");
    // The end found is the start of the CR LF pair, so the line keeps its ending and the lines
    // after it keep their numbers.
    const std::size_t end = text.find("\r\n", start);
    return text.replace(start, end - start, line2);
}

// 2 characters plus 125 make 127, the longest OID that is stored; the constant below has one more
// and must be refused.
const std::string kDigits127 = "1." + Repeat('2', 125);
const std::string kDigits128 = "1." + Repeat('2', 126);

std::vector<ReaderCase> Cases() {
    // The column in a box is the one after the byte that failed. In "GET,1.2.3," plus 256 x, the
    // name fills columns 11 to 266 and its comma is at 267, so the box says 268. With 260 x the
    // 257th fails, at column 267, giving 268 again; the three x left over are read as the scale,
    // 0, then 7 becomes the unit and u the next mode. A scale keeps its low 16 bits: 70000 gives
    // 4464 and -1 gives 65535.
    return {
        {"WorkedExample", kWorkedExample, {}, kWorkedGets, kWorkedTraps},
        {"WorkedExampleThenBlankLine",
         kWorkedExample + "\r\n",
         {"MODE cann't be empty at line 8"},
         kWorkedGets,
         kWorkedTraps},
        {"CommentAfterUnitTakesNextLineIntoUnit",
         WorkedExampleWithLine2("GET,1.3.6.1.2.1.1.3.0,Up time,100,s #uptime"),
         {"ATTR must GET or TRAP at line 3"},
         {{"1.3.6.1.2.1.1.3.0", "Up time", 100, "GET"}},
         {}},
        {"EmptyFile", "", {}, {}, {}},
        {"LastRecordWithoutLineEnd", "GET,1.2.3,n,5,u", {}, {{"1.2.3", "n", 5, "u"}}, {}},
        {"TrapWithoutLineEnd", "TRAP,1.2,t", {}, {}, {{"1.2", "t", 0, ""}}},
        {"RecordCutAfterOid", "GET,1.2.3", {}, {{"1.2.3", "", 0, ""}}, {}},
        {"FileEndsAfterMode", "GET", {"OID cann't be empty at line 1"}, {}, {}},
        {"FileEndsAfterModeAndLineEnd", "TRAP\n", {"OID cann't be empty at line 2"}, {}, {}},
        {"OnlyCommentsEndingInLineEnd",
         "#one\n#two\n#three\n",
         {"MODE cann't be empty at line 4"},
         {},
         {}},
        {"OnlyCommentsWithoutFinalLineEnd",
         "#one\n#two\n#three",
         {"MODE cann't be empty at line 3"},
         {},
         {}},
        {"LowerCaseMode", "get,1.2.3,n,1,u\n", {"ATTR must GET or TRAP at line 1"}, {}, {}},
        {"BlankBeforeMode", " GET,1.2.3,n,1,u\n", {"ATTR must GET or TRAP at line 1"}, {}, {}},
        {"BadModeEndedByLineEndNamesNextLine",
         "TRAP,1,a\nget\n",
         {"ATTR must GET or TRAP at line 3"},
         {},
         {{"1", "a", 0, ""}}},
        {"ByteOrderMark",
         "\xEF\xBB\xBFGET,1.2.3,n,1,u\n",
         {"ATTR must GET or TRAP at line 1"},
         {},
         {}},
        {"ExtraFieldOnTrapLine",
         "TRAP,1.3.6.1.6.3.1.1.5.3,Link down,extra\n",
         {"ATTR must GET or TRAP at line 2"},
         {},
         {{"1.3.6.1.6.3.1.1.5.3", "Link down", 0, ""}}},
        {"EmptyFieldWhereRecordBegins",
         ",GET,1,a,1,u\n",
         {"MODE cann't be empty at line 1"},
         {},
         {}},
        {"BlankLineBetweenRecords",
         "GET,1,a,1,u\n\nGET,2,b,1,u\n",
         {"MODE cann't be empty at line 3"},
         {{"1", "a", 1, "u"}},
         {}},
        {"Scales",
         "GET,1,a, 25,u\nGET,2,b,10x,u\nGET,3,c,abc,u\nGET,4,d,,u\nGET,5,e,-1,u\n"
         "GET,6,f,65536,u\nGET,7,g,65537,u\nGET,8,h,70000,u\nGET,9,i,\t\v\f+12,u\n"
         "GET,10,j,99999999999999999999,u\nGET,11,k,-65535,u\nGET,12,l,- 5,u\n"
         "GET,13,m,1 2,u\nGET,14,n,\"7\",u\n",
         {},
         {{"1", "a", 25, "u"},
          {"2", "b", 10, "u"},
          {"3", "c", 0, "u"},
          {"4", "d", 0, "u"},
          {"5", "e", 65535, "u"},
          {"6", "f", 0, "u"},
          {"7", "g", 1, "u"},
          {"8", "h", 70000 - 65536, "u"},
          {"9", "i", 12, "u"},
          // 10^20 is a multiple of 2^16
          {"10", "j", 65535, "u"},
          {"11", "k", 1, "u"},
          {"12", "l", 0, "u"},
          {"13", "m", 1, "u"},
          {"14", "n", 0, "u"}},
         {}},
        {"HashInsideOidRestartsFieldOnNextLine",
         "GET,1.2#c\n.3,n,1,u\n",
         {},
         {{".3", "n", 1, "u"}},
         {}},
        {"CommentLinesBetweenRecords",
         "#c\nGET,1,a,1,u\n# another, with a comma\nTRAP,2,b\n",
         {},
         {{"1", "a", 1, "u"}},
         {{"2", "b", 0, ""}}},
        {"CommentRunsToEndOfFile", "TRAP,1,a#x", {}, {}, {{"1", "", 0, ""}}},
        {"CrDroppedInsideFields",
         "G\rET,1.\r2,na\rme,1\r0,u\r\n",
         {},
         {{"1.2", "name", 10, "u"}},
         {}},
        {"LoneCrAfterLastLineIsAnEmptyMode",
         "TRAP,1,a\n\r",
         {"MODE cann't be empty at line 2"},
         {},
         {{"1", "a", 0, ""}}},
        {"LineEndsDoNotDelimitRecords",
         "GET,1.2,a\n5\nu,TRAP,9.9\nt",
         {},
         {{"1.2", "a", 5, "u"}},
         {{"9.9", "t", 0, ""}}},
        {"DuplicateOidsAllStored",
         "GET,1.2,a,1,u\nGET,1.2,b,2,v\nTRAP,3,x\nTRAP,3,y\n",
         {},
         {{"1.2", "a", 1, "u"}, {"1.2", "b", 2, "v"}},
         {{"3", "x", 0, ""}, {"3", "y", 0, ""}}},
        {"BytesKeptVerbatim",
         "TRAP,1.2, \"caf\xC3\xA9\"\t%s%n \xFF\x7F\n",
         {},
         {},
         {{"1.2", " \"caf\xC3\xA9\"\t%s%n \xFF\x7F", 0, ""}}},
        {"NulEndsStoredText",
         std::string("GET,1.2,a\0b,1,u\n", 16),
         {},
         {{"1.2", "a", 1, "u"}},
         {}},
        {"NulAfterModeIsNotGet",
         std::string("GET\0,1.2,a,1,u\n", 15),
         {"ATTR must GET or TRAP at line 1"},
         {},
         {}},

        // Field length: 255 bytes pass, 256 fail at the terminator, more at byte 257.
        {"NameOf255Passes",
         "GET,1.2.3," + Repeat('x', 255) + ",7,u\n",
         {},
         {{"1.2.3", Repeat('x', 127), 7, "u"}},
         {}},
        {"NameOf256FailsAtTerminator",
         "GET,1.2.3," + Repeat('x', 256) + ",7,u\n",
         {"Data too long at line 1, col 268"},
         {{"1.2.3", "", 7, "u"}},
         {}},
        {"DroppedCrStillCountsAsAColumn",
         "GET,1.2.3,\r\r" + Repeat('x', 256) + ",7,u\n",
         {"Data too long at line 1, col 270"},
         {{"1.2.3", "", 7, "u"}},
         {}},
        {"NameOf260ShiftsTheFieldsAfterIt",
         "GET,1.2.3," + Repeat('x', 260) + ",7,u\n",
         {"Data too long at line 1, col 268", "ATTR must GET or TRAP at line 2"},
         {{"1.2.3", "", 0, "7"}},
         {}},
        {"ModeOf300",
         Repeat('G', 300) + "\n",
         {"Data too long at line 1, col 258", "MODE cann't be empty at line 1"},
         {},
         {}},
        {"OidOf256",
         "GET," + Repeat('1', 256) + ",n,1,u\n",
         {"Data too long at line 1, col 262", "OID cann't be empty at line 1"},
         {},
         {}},
        {"ScaleOf256GivesZeroAndGoesOn",
         "GET,1,a," + Repeat('9', 256) + ",u\nTRAP,2,b\n",
         {"Data too long at line 1, col 266"},
         {{"1", "a", 0, "u"}},
         {{"2", "b", 0, ""}}},
        {"UnitOf256EndedByLineEnd",
         "GET,1,a,1," + Repeat('u', 256) + "\nTRAP,2,b\n",
         {"Data too long at line 2, col 1"},
         {{"1", "a", 1, ""}},
         {{"2", "b", 0, ""}}},
        {"DroppedBytesDoNotCountTowardsTheLimit",
         "TRAP,1,#" + Repeat('c', 300) + "\n" + Repeat('\r', 300) + Repeat('n', 255) + "\n",
         {},
         {},
         {{"1", Repeat('n', 127), 0, ""}}},

        // Texts longer than a record's field: names and units are cut, OIDs refused.
        {"NameAndUnitOf127Kept",
         "GET,1," + Repeat('n', 127) + ",1," + Repeat('u', 127) + "\n",
         {},
         {{"1", Repeat('n', 127), 1, Repeat('u', 127)}},
         {}},
        {"NameAndUnitOf128Cut",
         "GET,1," + Repeat('n', 128) + ",1," + Repeat('u', 200) + "\nTRAP,2," + Repeat('t', 128) +
             "\n",
         {},
         {{"1", Repeat('n', 127), 1, Repeat('u', 127)}},
         {{"2", Repeat('t', 127), 0, ""}}},
        {"OidOf127Kept", "TRAP," + kDigits127 + ",t\n", {}, {}, {{kDigits127, "t", 0, ""}}},
        {"GetOidOf128Refused",
         "GET,9,a,1,u\nGET," + kDigits128 + ",n,1,u\nGET,8,b,1,u\n",
         {"OID too long at line 2"},
         {{"9", "a", 1, "u"}},
         {}},
        {"TrapOidOf255RefusedNamingLineAfterIt",
         "TRAP,1,a\nTRAP\n" + Repeat('5', 255) + "\nTRAP,2,b\n",
         {"OID too long at line 4"},
         {},
         {{"1", "a", 0, ""}}},

        // 100 records of a kind: the 100th stays, with a box, and nothing after it is read.
        {"99GetRecords", ManyRecords("GET", 99), {}, ManyExpected("GET", 99), {}},
        {"100GetRecords",
         ManyRecords("GET", 101) + "junk\n",
         {"GET items must be less than 100"},
         ManyExpected("GET", 100),
         {}},
        {"100GetRecordsAtEndOfFile",
         ManyRecords("GET", 100),
         {"GET items must be less than 100"},
         ManyExpected("GET", 100),
         {}},
        {"99TrapRecords", ManyRecords("TRAP", 99), {}, {}, ManyExpected("TRAP", 99)},
        {"100TrapRecords",
         ManyRecords("TRAP", 100) + "junk\n",
         {"TRAP items must be less than 100"},
         {},
         ManyExpected("TRAP", 100)},
        {"99OfEach",
         ManyRecords("TRAP", 50) + ManyRecords("GET", 99) + ManyRecords("TRAP", 49, 50),
         {},
         ManyExpected("GET", 99),
         ManyExpected("TRAP", 99)},
    };
}

// Plain leaves the read function alone; the other two replace it for the length of the test.
enum class Reads { Plain, Choppy, Short };

void PrintTo(Reads reads, std::ostream* out) {
    *out << (reads == Reads::Plain    ? "plain reads"
             : reads == Reads::Choppy ? "choppy reads"
                                      : "short reads");
}

// Reads of 9 to 72 bytes: the blocks then end at every place in the fields,
// inside the reader's 16- and 64-byte steps too.
FileReadFunction ShortReads() {
    // Held by shared pointer so that copies of the returned function go on with one count instead
    // of each starting again.
    auto calls = std::make_shared<unsigned>(0);
    return [calls](int fd, void* buffer, std::size_t count) -> ssize_t {
        // The sizes run 9, 16, 23 and so on to 72 at the tenth call, then 15, because 10 * 7 % 64
        // is 6. As 7 and 64 share no factor, 64 calls go through every size from 9 to 72 before
        // one repeats. The 9 also keeps the size above zero: a read of zero bytes would look like
        // the end of the file.
        const std::size_t most = 9 + (*calls)++ * 7 % 64;
        // Only the amount asked for shrinks, so the bytes left out are still there for the next
        // call and nothing is lost.
        return ::read(fd, buffer, count < most ? count : most);
    };
}

class ReaderTest : public ::testing::TestWithParam<std::tuple<ReaderCase, Reads>> {};

// The checks are EXPECTs, so one run of a failing row shows differences in boxes, records and file
// lifetime together.
TEST_P(ReaderTest, LoadsRecordsAndShowsBoxes) {
    const auto& [c, reads] = GetParam();
    TempDir dir;
    auto config = std::make_unique<CMibConfig>();
    // Stays empty for plain reads; otherwise it lives to the end of the test and so covers the
    // whole load.
    std::optional<ScopedReadFunction> scoped;
    if (reads != Reads::Plain) {
        scoped.emplace(reads == Reads::Choppy ? ChoppyReads() : ShortReads());
    }
    const LoadOutcome outcome = LoadText(*config, dir, c.file);

    EXPECT_EQ(outcome.boxes, c.boxes);
    EXPECT_EQ(GetRecords(*config), c.gets);
    EXPECT_EQ(TrapRecords(*config), c.traps);
    // Has to hold for rows without boxes too, so it can be checked for every row.
    EXPECT_TRUE(outcome.everyBoxAnError);
    // The file stays open while a box is shown, and must be closed once the load returns, also
    // when an error or the limit of 100 ended it early.
    EXPECT_TRUE(outcome.openDuringEveryBox);
    EXPECT_FALSE(outcome.openAfter);
}

// Combine pairs every row with every way of reading, so a new row is covered by all of them
// without further work.
INSTANTIATE_TEST_SUITE_P(Files, ReaderTest,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(Reads::Plain, Reads::Choppy,
                                                              Reads::Short)),
                         [](const ::testing::TestParamInfo<ReaderTest::ParamType>& param) {
                             // The suffix keeps names unique when a row is repeated: EmptyFile,
                             // EmptyFile_ChoppyReads, EmptyFile_ShortReads.
                             const Reads reads = std::get<1>(param.param);
                             return std::string(std::get<0>(param.param).name) +
                                    (reads == Reads::Plain    ? ""
                                     : reads == Reads::Choppy ? "_ChoppyReads"
                                                              : "_ShortReads");
                         });

} // namespace

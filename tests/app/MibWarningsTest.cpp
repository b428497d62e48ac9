// --check's warnings: one line each, naming line and field, for what the
// reader accepts and the poll or the trap interpretation can never use; and
// the second reading behind them stores exactly the reader's records.
#include "app/MibCheck.h"
#include "app/MibScan.h"
#include "mib/MibConfig.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/MibLoad.h"
#include "tests/support/MibSamples.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <sstream>

namespace {

// What both runs of one file gave. The statuses start at -1, which no case expects, so a status
// left unset would show up as a failure.
struct Checked {
    int status = -1;
    int strictStatus = -1;
    std::vector<std::string> warnings;
};

// Splits without the line ends. Empty text gives an empty list, which is how "no warnings"
// compares equal to a case's {}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Runs the check twice, as `agentmon --check FILE` and with --strict.
Checked Check(const std::string& path) {
    Checked checked;
    for (const bool strict : {false, true}) {
        // The listing goes to a temporary file that disappears when closed; these tests look only
        // at the warnings and the status.
        std::FILE* out = std::tmpfile();
        char* data = nullptr;
        std::size_t size = 0;
        // The stream allocates `data` itself and sets `data` and `size` for good only when it is
        // flushed or closed. It must therefore be closed before the text is read.
        std::FILE* warnings = ::open_memstream(&data, &size);
        (strict ? checked.strictStatus : checked.status) =
            RunMibCheck(path.c_str(), out, warnings, strict);
        std::fclose(warnings);
        std::fclose(out);
        // Only the plain run's warnings are kept. The strict run contributes its status alone, so
        // a difference in its warnings would not be noticed here.
        if (!strict) {
            checked.warnings = Lines(std::string(data, size));
        }
        // The buffer of open_memstream belongs to the caller, also when nothing was written to it.
        std::free(data);
    }
    return checked;
}

// One file and what the check must say about it. `warnings` is compared whole, in order and
// wording, so an extra warning fails a case just as a lacking one does.
struct WarningCase {
    const char* name;
    std::string file;
    std::vector<std::string> warnings;
    int status; // without --strict: as without any warning
};

// GoogleTest finds this by its name and argument type, and prints the case's name instead of a
// dump of the object's bytes.
void PrintTo(const WarningCase& c, std::ostream* out) {
    *out << c.name;
}

// `count` records of `mode` with distinct OIDs the layer takes, 1.3.6.1.<i>.
std::string Valid(const char* mode, int count, int first = 0) {
    // A GET record gets five fields and a TRAP record three, as the reader wants them. The OIDs
    // differ so that no repeat warning mixes with the one under test: Valid("TRAP", 100, 1) runs
    // from 1.3.6.1.1 to 1.3.6.1.100.
    std::string text;
    const bool get = std::string(mode) == "GET";
    for (int i = first; i < first + count; ++i) {
        text += std::string(mode) + ",1.3.6.1." + std::to_string(i) + (get ? ",n,1,u\n" : ",n\n");
    }
    return text;
}

// The consequence depends on the kind of record: this ending is for GET, the next one for TRAP.
const std::string kNever = "; it is never asked for and no answer matches it";
const std::string kNoTrap = "; no trap can name it";
// Each case appends the value that was read. It is the number's low 16 bits: 70000 - 65536 = 4464,
// and -1 becomes 65535. Text after the digits is dropped, so "1O" reads as 1, and "abc" as 0.
const std::string kNotANumber = "is not a whole number from 0 to 65535; it is read as ";
const std::string kQuoted = "starts a quoted field, but quotes do not group: the comma after it "
                            "ends the field and every field after it shifts";

// Builds the start shared by all OID warnings. `record` is kind and index, such as "GET 0", with
// the index counted per kind. `oid` is the text as printed, so a tab must be given as \x09.
std::string At(int line, const std::string& record, const std::string& oid) {
    return "warning: line " + std::to_string(line) + ", OID of " + record + ": \"" + oid + "\" ";
}

const std::vector<WarningCase>& Cases() {
    // Several rows sit on both sides of a limit: 4294967295 passes and 4294967296 warns; 2.999 and
    // 0.39 pass while 1.40 warns; 65535 passes as a scale and 70000 warns; 99 GET records pass and
    // the 100th ends the reading. A new rule should get such a pair too. An OID repeated between
    // GET and TRAP is no repeat, because each kind is compared only with itself.
    static const std::vector<WarningCase> cases = {
        {"worked example", kWorkedExample, {}, 0},
        {"blank after the OID",
         "GET,1.3.6.1.2.1.1.5.0 ,Name,,\n",
         {At(1, "GET 0", "1.3.6.1.2.1.1.5.0 ") + "holds blanks or tabs" + kNever},
         0},
        {"blank before, tab inside",
         "TRAP,1.3.6.1.4.1.9,a\nTRAP, 1.3.6.1.4.1.10,b\nGET,1.3.6\t.1,c,,\n",
         {At(2, "TRAP 1", " 1.3.6.1.4.1.10") + "holds blanks or tabs" + kNoTrap,
          At(3, "GET 0", "1.3.6\\x09.1") + "holds blanks or tabs" + kNever},
         0},
        {"not dotted decimal",
         "GET,1.3.6.x,a,,\nGET,1.3..6,b,,\nGET,.1.3.6,c,,\nGET,1.3.6.,d,,\nTRAP,-1.3,e\n",
         {At(1, "GET 0", "1.3.6.x") + "is not dotted decimal" + kNever,
          At(2, "GET 1", "1.3..6") + "is not dotted decimal" + kNever,
          At(3, "GET 2", ".1.3.6") + "is not dotted decimal" + kNever,
          At(4, "GET 3", "1.3.6.") + "is not dotted decimal" + kNever,
          At(5, "TRAP 0", "-1.3") + "is not dotted decimal" + kNoTrap},
         0},
        {"sub-identifiers at and past 2^32-1",
         "GET,1.3.4294967295,a,,\nGET,1.3.4294967296,b,,\nGET,1.3.99999999999,c,,\n",
         {At(2, "GET 1", "1.3.4294967296") + "has a sub-identifier above 4294967295" + kNever,
          At(3, "GET 2", "1.3.99999999999") + "has a sub-identifier above 4294967295" + kNever},
         0},
        {"arcs the encoding refuses",
         "GET,3.1,a,,\nGET,2.999,b,,\nGET,1.40,c,,\nGET,0.39,d,,\nGET,1,e,,\nTRAP,1.3.06,f\n",
         {At(1, "GET 0", "3.1") + "has a first arc above 2" + kNever,
          At(3, "GET 2", "1.40") + "has a second arc above 39 under a first arc of 0 or 1" + kNever,
          At(5, "GET 4", "1") + "has fewer than 2 sub-identifiers" + kNever,
          At(6, "TRAP 0", "1.3.06") + "has a sub-identifier with a leading zero" + kNoTrap},
         0},
        {"repeated OIDs of one kind",
         "GET,1.3.6.1.2.1.1.5.0,a,,\nTRAP,1.3.6.1.2.1.1.5.0,t\nGET,1.3.6.1.2.1.1.3.0,b,,\n"
         "GET,1.3.6.1.2.1.1.5.0,c,,\nTRAP,1.3.6.1.2.1.1.5.0,u\nGET,1.3.6.1.2.1.1.5.0,d,,\n",
         {At(4, "GET 2", "1.3.6.1.2.1.1.5.0") +
              "repeats the OID of GET 0 (line 1): answers go to that row, this one stays 0",
          At(5, "TRAP 1", "1.3.6.1.2.1.1.5.0") +
              "repeats the OID of TRAP 0 (line 2): its traps show that record's name, never "
              "this one's",
          At(6, "GET 3", "1.3.6.1.2.1.1.5.0") +
              "repeats the OID of GET 0 (line 1): answers go to that row, this one stays 0"},
         0},
        // The line is where the OID field ends: after a comment, on the next line.
        {"CR LF and a comment inside the OID",
         "GET,1.2#c\r\n.3,n,1,u\r\nGET,1.4 ,m,,\r\n",
         {At(2, "GET 0", ".3") + "is not dotted decimal" + kNever,
          At(3, "GET 1", "1.4 ") + "holds blanks or tabs" + kNever},
         0},
        // Boxes keep their status; records stored before them are still looked at.
        {"a box after a bad record",
         "GET,1.3 ,a,,\nget,1.4,b,,\n",
         {At(1, "GET 0", "1.3 ") + "holds blanks or tabs" + kNever},
         1},
        // Hand edits: the reader's behaviour stays, the warning says what it made of them.
        {"scales that are not numbers",
         "GET,1.3.6.1.2.1.1.3.0,Up,abc,s\nGET,1.3.6.1.2.1.1.4.0,Contact,-1,\n"
         "GET,1.3.6.1.2.1.1.5.0,Name,1O,\nGET,1.3.6.1.2.1.1.6.0,Place, 10 ,\n"
         "GET,1.3.6.1.2.1.1.7.0,Services,70000,\nGET,1.3.6.1.2.1.1.8.0,Changed,65535,\n",
         {"warning: line 1, scale of GET 0: \"abc\" " + kNotANumber + "0",
          "warning: line 2, scale of GET 1: \"-1\" " + kNotANumber + "65535",
          "warning: line 3, scale of GET 2: \"1O\" " + kNotANumber + "1",
          "warning: line 5, scale of GET 4: \"70000\" " + kNotANumber + "4464"},
         0},
        {"UTF-8 byte order mark",
         "\xEF\xBB\xBFGET,1.3.6.1.2.1.1.5.0,Name,,\n",
         {"warning: line 1, mode of the first record: the file starts with a UTF-8 byte order "
          "mark (EF BB BF), which the reader takes as part of the field; save the file without "
          "it"},
         1},
        {"a GET line short of its unit",
         "GET,1.3.6.1.2.1.1.3.0,Up,100\nGET,1.3.6.1.2.1.1.5.0,Name,,\n",
         {"warning: line 1, unit of GET 0: \"GET\" comes from line 2: line 1 ends after 4 of "
          "the record's 5 fields, so every field after it shifts"},
         1},
        {"a TRAP line short of its name, after a good one",
         "TRAP,1.3.6.1.4.1.9,Fan\nTRAP,1.3.6.1.4.1.10\nTRAP,1.3.6.1.4.1.11,Door\n",
         {"warning: line 2, name of TRAP 1: \"TRAP\" comes from line 3: line 2 ends after 2 of "
          "the record's 3 fields, so every field after it shifts"},
         1},
        {"a quoted field with a comma",
         "GET,1.3.6.1.2.1.1.5.0,\"Name, long\",s\nTRAP,1.3.6.1.4.1.9,\"Fan\"\n",
         {"warning: line 1, name of GET 0: \"\"Name\" " + kQuoted,
          "warning: line 1, scale of GET 0: \" long\"\" " + kNotANumber + "0"},
         0},
        {"99 GET records", Valid("GET", 99) + "TRAP,1.3.6.1,t\n", {}, 0},
        {"100 GET records and nothing after", Valid("GET", 100), {}, 1},
        {"records after the 100th GET",
         Valid("GET", 100) + "TRAP,1.3.6.1,t\nGET,1.3.6.2,x,,\nTRAP,1.3.6.3,u\n",
         {"warning: line 100: the reader stops at the 100th GET record; 1 GET and 2 TRAP "
          "records after it are never read"},
         1},
        {"records after the 100th TRAP, up to a refused one",
         Valid("TRAP", 100, 1) + "GET,1.3.6.2,x,,\nGET,1.3.6.3,y,,\n\nGET,1.3.6.4,z,,\n",
         {"warning: line 100: the reader stops at the 100th TRAP record; 2 GET and 0 TRAP "
          "records after it are never read"},
         1},
    };
    return cases;
}

class MibCheckWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(MibCheckWarnings, NameLineFieldAndWhatGoesWrong) {
    const WarningCase& c = GetParam();
    TempDir dir;
    const Checked checked = Check(dir.Write("items.csv", c.file));
    // Warnings come in file order, not grouped by kind, as the rows that mix GET and TRAP show.
    EXPECT_EQ(checked.warnings, c.warnings);
    EXPECT_EQ(checked.status, c.status) << "warnings alone change nothing without --strict";
    // With --strict one warning is enough for kCheckBoxes, even if the plain status was 0. Without
    // warnings the status must not move: 100 GET records with nothing after them give 1 both times
    // and no warning.
    EXPECT_EQ(checked.strictStatus, c.warnings.empty() ? c.status : kCheckBoxes);
}

// GoogleTest takes only letters, digits and underscores in a parameter name, so "99 GET records"
// becomes "99_GET_records". Names must still differ after that: two cases that differ only in
// punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Files, MibCheckWarnings, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<WarningCase>& row) {
                             std::string name;
                             for (const char ch : std::string(row.param.name)) {
                                 // The cast matters because isalnum is undefined for a negative
                                 // char, which a byte above 0x7F can be.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// A device, a directory and a missing path: the scan must refuse all three, and the check must
// then have nothing to warn about instead of failing on the second reading.
TEST(MibCheckWarnings, NotARegularFileGivesNone) {
    for (const char* path : {"/dev/null", "/", "/nonexistent/items.csv"}) {
        SCOPED_TRACE(path);
        MibScan scan;
        EXPECT_FALSE(ScanMibFile(path, scan));
        EXPECT_TRUE(Check(path).warnings.empty());
    }
}

// The second reading must store what the reader stores, record for record.
void ExpectSameRecords(const std::string& bytes) {
    TempDir dir;
    auto config = std::make_unique<CMibConfig>();
    {
        // The recorder lives just for the load, since many of these files are faulty on purpose.
        BoxRecorder quiet;
        // The outcome of the load is not looked at: a file with an error still stores the records
        // before it, and those are what must agree.
        config->Load(dir.Write("items.csv", bytes).c_str());
    }
    std::vector<std::string> loaded;
    // The comparison covers the OID of each record and the scale of a GET record. Names and units
    // are not compared, so a difference in them passes unnoticed.
    for (const Record& r : GetRecords(*config)) {
        loaded.push_back("GET " + r.oid + " scale " + std::to_string(r.scale));
    }
    for (const Record& r : TrapRecords(*config)) {
        loaded.push_back("TRAP " + r.oid);
    }
    std::vector<std::string> gets;
    std::vector<std::string> traps;
    // The scan returns both kinds in one list, while the configuration keeps them apart. They are
    // split here and joined again with GET first, to match the order built above.
    for (const ScannedRecord& r : ScanMibBytes(bytes).records) {
        (r.get ? gets : traps)
            .push_back(r.get ? "GET " + r.oid + " scale " + std::to_string(r.scale)
                             : "TRAP " + r.oid);
    }
    gets.insert(gets.end(), traps.begin(), traps.end());
    // Vectors are compared, so a record too many, one too few or two swapped within a kind all
    // fail.
    EXPECT_EQ(gets, loaded);
}

TEST(MibScan, StoresTheReadersRecords) {
    // Samples at the edges: names of 256 and 300 bytes, OIDs of 127 and 128 digits, the 100-record
    // limit for either kind, stray CRs, a last line without its line end, and odd scales such as "
    // +70000x" and "\t-". The sample with null bytes gives its length explicitly, because a string
    // made from the literal alone would stop after "GET,1.3".
    const std::string samples[] = {
        kWorkedExample,
        "GET,1.2#c\n.3,n,1,u\n",
        "GET,1.2.3," + Repeat('x', 256) + ",2,u\nGET,1.4,d,3,v\n", // a 256-byte name
        "GET,1.2.3," + Repeat('x', 300) + ",2,u\nGET,1.4,d,3,v\n", // the rest read on
        "GET," + Repeat('1', 127) + ",a,,\nGET," + Repeat('2', 128) + ",b,,\n",
        std::string("GET,1.3\0.6,n,,\nTRAP,1.2,\0t\n", 26),
        "TRAP,1.3.6.1.6.3.1.1.5.3,Link down,extra\nGET,1.2,x,,\n",
        ManyRecords("GET", 100) + ManyRecords("TRAP", 3),
        ManyRecords("TRAP", 101),
        "GET,1.2\r\r,a\r,1\r,u\r\nTRAP\r,1.3,b",
        "GET,1.2,a,abc,u\nGET,1.3,b,-1,u\nGET,1.4,c,1O,\nGET,1.5,d, +70000x,\nGET,1.6,e,\t-,\n",
        "GET,1.2,a,12\nGET,1.3,b,,\n", // the line short of a field
    };
    for (const std::string& bytes : samples) {
        // Only the first 60 bytes name the sample in a failure, as some of them run to thousands.
        SCOPED_TRACE(bytes.substr(0, 60));
        ExpectSameRecords(bytes);
    }
    // And on files made of the bytes that mean something to the reader.
    std::mt19937 random(11);
    // Pieces instead of single random bytes, so that whole modes, separators and OID parts often
    // line up into records. The null byte needs std::string(1, '\0'), since the literal "\0" would
    // give an empty string. The run of 130 is long enough to pass the 128 tried above in one step.
    const std::string alphabet[] = {"GET", "TRAP", ",",  "\n", "\r\n",
                                    "#",   "1.3",  ".",  " ",  std::string(1, '\0'),
                                    "x",   "-",    "12", "\"", Repeat('y', 130)};
    for (int file = 0; file < 300; ++file) {
        std::string bytes;
        // From 0 to 59 pieces, so an empty file can occur as well.
        const int pieces = static_cast<int>(random() % 60);
        for (int i = 0; i < pieces; ++i) {
            bytes += alphabet[random() % std::size(alphabet)];
        }
        // The generator starts from a fixed seed and its sequence is set by the C++ standard, so
        // the number printed here means the same file on every run. Changing the alphabet or the
        // order of the draws changes all the files.
        SCOPED_TRACE(testing::Message() << "generated file " << file);
        ExpectSameRecords(bytes);
    }
}

} // namespace

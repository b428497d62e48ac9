// CSV records as RFC 4180 has them, tab-separated lines that stay lines, and
// the words for what the layer refused.
#include "record/Tables.h"
#include "record/Refused.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A comma, quote, CR or LF puts a CSV field in quotes, and quotes inside are doubled; a tab alone
// does not. The tab-separated form has no quoting, so a tab, CR or LF inside a field becomes a
// space there and the row stays one line. A single empty field gives just the line end.
TEST(Tables, CsvQuotesOnlyWhatMustBeQuoted) {
    const struct {
        std::vector<std::string> fields;
        std::string csv;
        std::string tsv;
    } cases[] = {
        {{"a", "b"}, "a,b\r\n", "a\tb\n"},
        {{""}, "\r\n", "\n"},
        {{"", ""}, ",\r\n", "\t\n"},
        {{"set \"Fan\""}, "\"set \"\"Fan\"\"\"\r\n", "set \"Fan\"\n"},
        {{"a, b", "c"}, "\"a, b\",c\r\n", "a, b\tc\n"},
        {{"line\nbreak", "cr\rhere"}, "\"line\nbreak\",\"cr\rhere\"\r\n", "line break\tcr here\n"},
        {{"tab\there"}, "tab\there\r\n", "tab here\n"},
        {{"Gr\xC3\xBC\xC3\x9F"
          "e"},
         "Gr\xC3\xBC\xC3\x9F"
         "e\r\n",
         "Gr\xC3\xBC\xC3\x9F"
         "e\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        // The earlier row shows that the function appends and leaves what is already in the
        // string.
        std::string csv = "x\r\n";
        record::AppendCsvRow(c.fields, csv);
        EXPECT_EQ(csv, "x\r\n" + c.csv);
        std::string tsv;
        record::AppendTsvRow(c.fields, tsv);
        EXPECT_EQ(tsv, c.tsv);
    }
}

// What a spreadsheet would run as a formula starts with an apostrophe; plain
// numbers, negative ones too, stay numbers.
TEST(Tables, CsvNeutralisesWhatASpreadsheetWouldRun) {
    const struct {
        std::string field;
        std::string csv;
    } cases[] = {
        {"=HYPERLINK(\"http://127.0.0.1/\",\"x\")",
         "\"'=HYPERLINK(\"\"http://127.0.0.1/\"\",\"\"x\"\")\""},
        {"=1+1", "'=1+1"},
        {"+1+1", "'+1+1"},
        {"-1+cmd|' /C calc'!A0", "'-1+cmd|' /C calc'!A0"},
        {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"-", "'-"},
        {"-12", "-12"},
        {"-0.5", "-0.5"},
        {"-1.", "'-1."},
        {"-1e5", "'-1e5"},
        {"4294967295", "4294967295"},
        {"a=1", "a=1"},
        {"'quoted", "'quoted"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string csv;
        record::AppendCsvRow(std::vector<std::string>{c.field}, csv);
        EXPECT_EQ(csv, c.csv + "\r\n");
    }
}

TEST(Tables, EveryRefusalReasonIsNamed) {
    SnmpDropCounters counters;
    // Answers have no counter of their own here: they are what remains of the accepted messages,
    // 12 - 3 - 1 = 8. The single inform also checks the singular word.
    counters.accepted = 12;
    counters.traps = 3;
    counters.informs = 1;
    counters.badCommunity = 1;
    counters.strangers = 2;
    counters.malformed = 3;
    counters.unsupported = 4;
    counters.unexpected = 5;
    counters.queueFull = 6;
    counters.kernelDrops = 7;
    EXPECT_EQ(record::RefusedText(counters),
              "Accepted 3 traps, 1 inform, 8 answers; refused: wrong community 1, foreign source "
              "2, malformed 3, unsupported version 4, unexpected 5, queue full 6, lost in the "
              "kernel 7");
    // The last refusal, named by its sender and its counter's words.
    const struct {
        // A pointer to member says which counter the last refusal raised, and the text is chosen
        // by that member, not by its count: usmWrongDigest is still 0 here and is named all the
        // same.
        std::uint64_t SnmpDropCounters::*reason;
        const char* text;
    } reasons[] = {
        {&SnmpDropCounters::badCommunity, "wrong community"},
        {&SnmpDropCounters::strangers, "foreign source"},
        {&SnmpDropCounters::queueFull, "queue full"},
        {&SnmpDropCounters::usmWrongDigest, "wrong SNMPv3 digest"},
        {&SnmpDropCounters::wrongVersion, "SNMPv1/v2c while SNMPv3 is set"},
    };
    for (const auto& r : reasons) {
        SCOPED_TRACE(r.text);
        counters.lastRefusedAddress = 0x7F000102;
        counters.lastRefusedPort = 40001;
        counters.lastRefusedReason = r.reason;
        const std::string text = record::RefusedText(counters);
        // Only the tail is compared, as the counts before it were checked above. If the tail were
        // missing, find would give npos and substr would throw, which also fails the test.
        EXPECT_EQ(text.substr(text.find("; last")),
                  std::string("; last refused: 127.0.1.2:40001, ") + r.text);
    }
    // Counters read while messages come may have more traps than accepted.
    SnmpDropCounters torn;
    // Here 4 - 5 would wrap round to a huge unsigned number; the answers must read 0 instead. The
    // 39 characters compared are exactly the expected beginning, up to its semicolon.
    torn.accepted = 4;
    torn.traps = 5;
    EXPECT_EQ(record::RefusedText(torn).substr(0, 39), "Accepted 5 traps, 0 informs, 0 answers;");
}

} // namespace

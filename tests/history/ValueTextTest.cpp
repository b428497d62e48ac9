// What a value really is: syntax names, TimeTicks as time, bytes in hex.
#include "history/ValueText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tick is a hundredth of a second. The cases sit on both sides of each carry: 359'999 is one
// tick short of an hour, and 8'640'000 is exactly 24 hours, where the day part first appears. The
// largest 32-bit value is 497 days (4'294'080'000 ticks) plus 887'295 ticks, which is 2:27:52.95.
TEST(ValueTextTest, TimeTicksAsDaysAndClock) {
    struct Case {
        std::uint32_t ticks;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "0:00:00.00"},
        {4250, "0:00:42.50"},
        {359'999, "0:59:59.99"},
        {360'000, "1:00:00.00"},
        {8'639'999, "23:59:59.99"},
        {8'640'000, "1 day, 0:00:00.00"},
        {17'280'001, "2 days, 0:00:00.01"},
        {4'294'967'295, "497 days, 2:27:52.95"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(history::TimeTicksText(c.ticks), c.text);
    }
}

TEST(ValueTextTest, BytesInHex) {
    EXPECT_EQ(history::HexText(""), "");
    // The length is passed because the text starts with a zero byte: built from the pointer alone,
    // the string would be empty. FF also shows that a byte above 0x7F is not sign-extended.
    EXPECT_EQ(history::HexText(std::string("\x00\xff\x0a", 3)), "00 FF 0A");
    EXPECT_EQ(history::HexText("agent"), "61 67 65 6E 74");
}

TEST(ValueTextTest, SyntaxNames) {
    struct Case {
        smiUINT32 syntax;
        const char* name;
    };
    // The last two rows have no name and fall back to the number in hex; 0x100 must not be cut to
    // one byte.
    const std::vector<Case> cases = {
        {SNMP_SYNTAX_INT, "INTEGER"},
        {SNMP_SYNTAX_BITS, "BITS"},
        {SNMP_SYNTAX_OCTETS, "OCTET STRING"},
        {SNMP_SYNTAX_NULL, "NULL"},
        {SNMP_SYNTAX_OID, "OBJECT IDENTIFIER"},
        {SNMP_SYNTAX_IPADDR, "IpAddress"},
        {SNMP_SYNTAX_CNTR32, "Counter32"},
        {SNMP_SYNTAX_GAUGE32, "Gauge32"},
        {SNMP_SYNTAX_TIMETICKS, "TimeTicks"},
        {SNMP_SYNTAX_OPAQUE, "Opaque"},
        {SNMP_SYNTAX_NSAPADDR, "NsapAddress"},
        {SNMP_SYNTAX_CNTR64, "Counter64"},
        {SNMP_SYNTAX_UINT32, "UInteger32"},
        {SNMP_SYNTAX_NOSUCHOBJECT, "noSuchObject"},
        {SNMP_SYNTAX_NOSUCHINSTANCE, "noSuchInstance"},
        {SNMP_SYNTAX_ENDOFMIBVIEW, "endOfMibView"},
        {0x2A, "syntax 0x2A"},
        {0x100, "syntax 0x100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(history::SyntaxName(c.syntax), c.name);
    }
}

} // namespace

/*
 * Runs RenderValue over a table of values, one for each syntax rule or edge case, and compares the
 * text it leaves in a fixed-size buffer. Small builders fill a winsnmp::Value, Exposed turns that
 * into the smiVALUE the function takes, and one parameterized test does the call and the
 * comparison for every table row. The smiVALUE borrows its storage from the Value, so the Value
 * has to outlive the call. A separate test covers the OID that is refused, which must give FALSE
 * and an empty text.
 */
#include "core/RenderValue.h"
#include "platform/winsnmp/SmiValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A value as the layer keeps it; the test hands it to RenderValue as the
// layer hands values out (winsnmp::ExposeValue).
using Input = winsnmp::Value;

// The parameter is 64 bits wide so that both -2147483648 and 4294967295 pass through it unchanged.
// Only SNMP_SYNTAX_INT uses the signed member; all other syntaxes, the fixed-text ones included,
// go to `unsig`.
Input Num(smiUINT32 syntax, std::int64_t n) {
    Input in;
    in.syntax = syntax;
    if (syntax == SNMP_SYNTAX_INT) {
        in.integer = static_cast<std::int32_t>(n);
    } else {
        in.unsig = static_cast<std::uint64_t>(n);
    }
    return in;
}

// Takes an unsigned argument because 18446744073709551615 does not fit the std::int64_t that Num
// accepts.
Input C64(std::uint64_t n) {
    Input in;
    in.syntax = SNMP_SYNTAX_CNTR64;
    in.unsig = n;
    return in;
}

// The length comes from the std::string, so a value with a zero byte needs the explicit length at
// the call, as in std::string("ab\0cd", 5); a bare literal would end at the first zero.
Input Bytes(smiUINT32 syntax, const std::string& bytes) {
    Input in;
    in.syntax = syntax;
    in.octets.assign(bytes.begin(), bytes.end());
    return in;
}

Input OidOf(std::size_t count, smiUINT32 each) {
    Input in;
    in.syntax = SNMP_SYNTAX_OID;
    in.oid.assign(count, each);
    return in;
}

// The smiVALUE the layer would hand out for `in`; it points into `in`.
smiVALUE Exposed(Input& in) {
    // Returning copies the pointers, not the data behind them: `in` must stay alive and unchanged
    // while the result is in use.
    smiVALUE value;
    winsnmp::ExposeValue(in, value);
    return value;
}

// The separator goes before every part but the first, so 128 times "255" gives 128 * 3 + 127 = 511
// characters.
std::string Repeat(const std::string& part, std::size_t times, const char* sep) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += (i == 0 ? "" : sep) + part;
    }
    return out;
}

// The label also becomes the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct Case {
    const char* label;
    Input input;
    WORD scale;
    std::string expected;
};

// GoogleTest prints a parameter with this operator; without it a failure would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.label;
}

class Rendering : public ::testing::TestWithParam<Case> {};

TEST_P(Rendering, GivesTheTextOfTheValue) {
    // A copy, because Exposed needs a non-const Input and GetParam returns a const one. It must
    // live until RenderValue has returned.
    Case c = GetParam();
    smiVALUE value = Exposed(c.input);
    char text[kValueTextSize];
    // The filler makes a missing terminator visible: memchr below finds a zero only if RenderValue
    // wrote one, and std::string reads the buffer only after that.
    std::memset(text, '#', sizeof text);
    ASSERT_EQ(RenderValue(&value, c.scale, text), TRUE);
    ASSERT_NE(std::memchr(text, '\0', sizeof text), nullptr);
    EXPECT_EQ(std::string(text), c.expected);
}

const std::string kLongOid60 = Repeat("4294967295", 60, "."); // 659 characters
const std::string kLongAddress128 = Repeat("255", 128, ".");  // 511 characters

// An OID text is cut at 511 characters even inside a number: 46 numbers with their dots take 506,
// so the last one reads "42949". An address ends on a whole number instead.
INSTANTIATE_TEST_SUITE_P(
    BySyntax, Rendering,
    ::testing::Values(
        // The number rule: as is for scale 0 and 1, else one decimal of the quotient.
        Case{"int_scale0", Num(SNMP_SYNTAX_INT, -42), 0, "-42"},
        Case{"int_scale1", Num(SNMP_SYNTAX_INT, -42), 1, "-42"},
        Case{"int_scale10", Num(SNMP_SYNTAX_INT, 1234), 10, "123.4"},
        Case{"int_negative_half", Num(SNMP_SYNTAX_INT, -5), 2, "-2.5"},
        Case{"int_small_quotient", Num(SNMP_SYNTAX_INT, 7), 1000, "0.0"},
        Case{"int_scale100", Num(SNMP_SYNTAX_INT, 250), 100, "2.5"},
        Case{"int_min", Num(SNMP_SYNTAX_INT, INT32_MIN), 0, "-2147483648"},
        Case{"int_max_scale", Num(SNMP_SYNTAX_INT, 65535), 65535, "1.0"},
        // The unsigned kinds keep their high values.
        Case{"counter32_max", Num(SNMP_SYNTAX_CNTR32, 4294967295), 0, "4294967295"},
        Case{"gauge32_high", Num(SNMP_SYNTAX_GAUGE32, 2147483648), 1, "2147483648"},
        Case{"timeticks_scaled", Num(SNMP_SYNTAX_TIMETICKS, 12340), 100, "123.4"},
        Case{"timeticks_high_scaled", Num(SNMP_SYNTAX_TIMETICKS, 4294967290), 100, "42949672.9"},
        Case{"uinteger32_scaled", Num(SNMP_SYNTAX_UINT32, 3000000000), 1000, "3000000.0"},
        Case{"counter64_beyond_32", C64(4294967296ull), 0, "4294967296"},
        Case{"counter64_max", C64(18446744073709551615ull), 0, "18446744073709551615"},
        Case{"counter64_scaled", C64(1000000000000ull), 8, "125000000000.0"},
        // The octet rule.
        Case{"octets", Bytes(SNMP_SYNTAX_OCTETS, "agent one"), 0, "agent one"},
        Case{"octets_scale_ignored", Bytes(SNMP_SYNTAX_OCTETS, "7"), 100, "7"},
        Case{"octets_end_at_nul", Bytes(SNMP_SYNTAX_OCTETS, std::string("ab\0cd", 5)), 0, "ab"},
        Case{"octets_empty", Bytes(SNMP_SYNTAX_OCTETS, ""), 0, ""},
        Case{"octets_cut", Bytes(SNMP_SYNTAX_OCTETS, std::string(600, 'x')), 0,
             std::string(511, 'x')},
        Case{"octets_exactly_511", Bytes(SNMP_SYNTAX_OCTETS, std::string(511, 'y')), 0,
             std::string(511, 'y')},
        Case{"bits", Bytes(SNMP_SYNTAX_BITS, "\x41"), 0, "A"},
        Case{"opaque", Bytes(SNMP_SYNTAX_OPAQUE, "op"), 0, "op"},
        Case{"nsap", Bytes(SNMP_SYNTAX_NSAPADDR, "ns"), 0, "ns"},
        // Addresses read as dotted decimal.
        Case{"ipaddress", Bytes(SNMP_SYNTAX_IPADDR, std::string("\x0a\x00\x00\x01", 4)), 0,
             "10.0.0.1"},
        Case{"ipaddress_high", Bytes(SNMP_SYNTAX_IPADDR, "\xff\xfe\x80\x7f"), 0, "255.254.128.127"},
        Case{"ipaddress_each_digit_count",
             Bytes(SNMP_SYNTAX_IPADDR, std::string("\x00\x09\x0a\x63\x64", 5)), 0, "0.9.10.99.100"},
        // An address of the wrong length is cut at the last whole number that fits.
        Case{"ipaddress_cut", Bytes(SNMP_SYNTAX_IPADDR, std::string(200, '\xff')), 0,
             kLongAddress128},
        // The fixed texts.
        Case{"null", Num(SNMP_SYNTAX_NULL, 0), 0, "Null"},
        Case{"no_such_object", Num(SNMP_SYNTAX_NOSUCHOBJECT, 0), 0, "No such object"},
        Case{"no_such_instance", Num(SNMP_SYNTAX_NOSUCHINSTANCE, 0), 0, "No such instance"},
        Case{"end_of_mib_view", Num(SNMP_SYNTAX_ENDOFMIBVIEW, 0), 0, "End of mibview"},
        Case{"unknown_7", Num(0x07, 5), 0, "Unknow type value"},
        Case{"unknown_0x48", Num(0x48, 5), 0, "Unknow type value"},
        Case{"unknown_0x83", Num(0x83, 5), 0, "Unknow type value"},
        // OID values.
        Case{"oid", OidOf(3, 1), 0, "1.1.1"},
        Case{"oid_scale_ignored", OidOf(2, 250), 100, "250.250"},
        Case{"oid_cut", OidOf(60, 4294967295u), 0, kLongOid60.substr(0, 511)}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.label); });

TEST(RenderingFailure, AnOidValueThatDoesNotRenderIsRefused) {
    // 100 sub-identifiers of ten digits: 1099 characters, beyond the 1023 that fit.
    Input in = OidOf(100, 4294967295u);
    // The buffer is left unset on purpose here: the empty text expected below has to come from
    // RenderValue itself, even though it fails.
    smiVALUE value = Exposed(in);
    char text[kValueTextSize];
    EXPECT_EQ(RenderValue(&value, 0, text), FALSE);
    EXPECT_STREQ(text, "");

    // The longest text that does fit still renders (cut to the value's limit).
    Input fits = OidOf(93, 4294967295u); // 1022 characters
    // 93 * 10 digits and 92 dots make 1022 characters; a 94th number would make 1033 and pass the
    // limit.
    value = Exposed(fits);
    ASSERT_EQ(RenderValue(&value, 0, text), TRUE);
    EXPECT_EQ(std::strlen(text), 511u);
}

} // namespace

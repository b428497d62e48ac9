// The texts of a logged message: values as the Data list shows them but with
// hex for bytes that are not text, the notifications' names, times, and what
// the program did.
#include "record/LogText.h"
#include "platform/winsnmp/WinSnmp.h"
#include "record/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// One row of the value table, and what Make builds a smiVALUE from. The syntax decides which
// source field counts: number for the integer kinds, bytes for the string kinds and for an OID.
// The expected text holds for both MakeLogValue and LogValueText.
struct ValueCase {
    const char* what;
    smiUINT32 syntax;
    std::int64_t number;
    // For an OID these are the dotted digits that Make parses; for the string kinds they are the
    // raw bytes, with NULs inside counted.
    std::string bytes;
    std::string expected;
};

// The result borrows its memory: a string points into c.bytes and an OID into subIds, so both must
// outlive it and stay unchanged. The caller hands in an empty subIds, because arcs are appended
// and the OID's length is the whole vector's size.
smiVALUE Make(const ValueCase& c, std::vector<smiUINT32>& subIds) {
    smiVALUE value{};
    value.syntax = c.syntax;
    switch (c.syntax) {
    case SNMP_SYNTAX_INT:
        value.value.sNumber = static_cast<smiINT32>(c.number);
        break;
    case SNMP_SYNTAX_CNTR64:
        // The 64-bit number goes into two 32-bit halves: 0x123456789A gives hipart 0x12 and lopart
        // 0x3456789A, which together read 78187493530.
        value.value.hNumber.hipart =
            static_cast<smiUINT32>(static_cast<std::uint64_t>(c.number) >> 32);
        value.value.hNumber.lopart = static_cast<smiUINT32>(c.number & 0xFFFFFFFF);
        break;
    case SNMP_SYNTAX_OID:
        // The bound is <= because the step past the last arc lands on size + 1 and ends the loop.
        // For "1.3", at goes 0, 2, 4 and the arcs are 1 and 3. Empty bytes would still enter once,
        // and std::stoul throws on an empty piece.
        for (std::size_t at = 0; at <= c.bytes.size();) {
            // After the last dot find gives npos; std::min turns that into the end of the text, so
            // the last arc is cut like the others.
            const std::size_t dot = std::min(c.bytes.find('.', at), c.bytes.size());
            subIds.push_back(static_cast<smiUINT32>(std::stoul(c.bytes.substr(at, dot - at))));
            at = dot + 1;
        }
        // The pointer is taken only after the last push_back, since a growing vector may move its
        // elements.
        value.value.oid = {static_cast<smiUINT32>(subIds.size()), subIds.data()};
        break;
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_BITS:
    case SNMP_SYNTAX_IPADDR:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_NSAPADDR:
    // The label must match the table's syntax bit for bit. Another low part would fall through to
    // the default branch and fill uNumber instead of the string.
    case SNMP_SYNTAX_UNREADABLE | 0x40:
        // The structure wants a pointer to non-const bytes, hence the const_cast; nothing is
        // written through it here. The length travels separately, so a NUL does not end the value.
        value.value.string = {static_cast<smiUINT32>(c.bytes.size()),
                              reinterpret_cast<smiBYTE*>(const_cast<char*>(c.bytes.data()))};
        break;
    // The unsigned 32-bit kinds need their number here. NULL, the three exceptions and the unknown
    // syntax land here too with 0, and their expected texts contain no number.
    default:
        value.value.uNumber = static_cast<smiUINT32>(c.number);
        break;
    }
    return value;
}

// One bad byte turns the whole value into hex, not just itself: "a", ESC, "[2Jb" becomes
// 0x611B5B324A62. Tab, CR and LF still count as text, while a NUL, DEL, a C1 control or malformed
// UTF-8 does not. An IpAddress is dotted and BITS are hex.
TEST(LogText, ValuesReadAsTheDataListShowsThemButWholeWithHexForBytes) {
    // Long enough to show that hex is not shortened: 300 bytes must give "0x" and 600 digits.
    const std::string binary300(300, '\x01');
    const std::string hex300 = "0x" + [] {
        std::string h;
        for (int i = 0; i < 300; ++i) {
            h += "01";
        }
        return h;
    }();
    std::string text400;
    // The running number makes the words differ, so a lost or repeated stretch would show. The
    // loop overshoots 400 and the resize cuts back; as the text is plain ASCII, the cut cannot
    // split a character.
    for (int i = 0; text400.size() < 400; ++i) {
        text400 += "word" + std::to_string(i) + ' ';
    }
    text400.resize(400);
    // Two arcs here and 126 from the loop make 128. The added ones run from 4000000002 to
    // 4000000127, above the signed 32-bit range, so an arc printed as signed would come out
    // negative.
    std::string oid128 = "1.3";
    for (int i = 2; i < 128; ++i) {
        oid128 += "." + std::to_string(4000000000u + static_cast<unsigned>(i));
    }
    // The s suffix is needed where a value holds a NUL: "ab\0c"s has four bytes, while the plain
    // literal would become a string of two. The UTF-8 word is split before its last letter because
    // e is a hex digit and would be taken into the \x9F escape.
    const ValueCase cases[] = {
        {"INTEGER", SNMP_SYNTAX_INT, -42, "", "-42"},
        {"Counter32", SNMP_SYNTAX_CNTR32, 4294967295, "", "4294967295"},
        {"Gauge32", SNMP_SYNTAX_GAUGE32, 7, "", "7"},
        {"TimeTicks, no scale", SNMP_SYNTAX_TIMETICKS, 4200, "", "4200"},
        {"UInteger32", SNMP_SYNTAX_UINT32, 12, "", "12"},
        {"Counter64", SNMP_SYNTAX_CNTR64, 0x123456789A, "", "78187493530"},
        {"text", SNMP_SYNTAX_OCTETS, 0, "rack 4, door open", "rack 4, door open"},
        {"UTF-8 text", SNMP_SYNTAX_OCTETS, 0,
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"empty", SNMP_SYNTAX_OCTETS, 0, "", ""},
        {"a NUL inside", SNMP_SYNTAX_OCTETS, 0, "ab\0c"s, "0x61620063"},
        {"lines", SNMP_SYNTAX_OCTETS, 0, "one\r\ntwo\n\tthree", "one\r\ntwo\n\tthree"},
        {"400 bytes of text", SNMP_SYNTAX_OCTETS, 0, text400, text400},
        {"an escape", SNMP_SYNTAX_OCTETS, 0, "a\x1B[2Jb", "0x611B5B324A62"},
        {"DEL", SNMP_SYNTAX_OCTETS, 0, "a\x7F", "0x617F"},
        {"C1 control as UTF-8", SNMP_SYNTAX_OCTETS, 0, "\xC2\x85", "0xC285"},
        {"not UTF-8", SNMP_SYNTAX_OCTETS, 0, "caf\xE9", "0x636166E9"},
        {"overlong UTF-8", SNMP_SYNTAX_OCTETS, 0, "\xC0\xAF", "0xC0AF"},
        {"a MAC address", SNMP_SYNTAX_OCTETS, 0, "\x00\x1A\x2B\x3C\x4D\x5E"s, "0x001A2B3C4D5E"},
        {"300 bytes", SNMP_SYNTAX_OCTETS, 0, binary300, hex300},
        {"BITS", SNMP_SYNTAX_BITS, 0, "\x80", "0x80"},
        {"Opaque", SNMP_SYNTAX_OPAQUE, 0, "\x9F\x78\x04", "0x9F7804"},
        {"NsapAddress as text", SNMP_SYNTAX_NSAPADDR, 0, "nsap", "nsap"},
        {"IpAddress", SNMP_SYNTAX_IPADDR, 0, "\x7F\x00\x00\x01"s, "127.0.0.1"},
        {"NULL", SNMP_SYNTAX_NULL, 0, "", "Null"},
        {"OID", SNMP_SYNTAX_OID, 0, "1.3.6.1.4.1.476.1.42.3.4.1.1", "1.3.6.1.4.1.476.1.42.3.4.1.1"},
        {"OID of 128 long arcs", SNMP_SYNTAX_OID, 0, oid128, oid128},
        {"unreadable", SNMP_SYNTAX_UNREADABLE | 0x40, 0, "\x7F\x00\x01"s, "0x7F0001"},
        {"noSuchObject", SNMP_SYNTAX_NOSUCHOBJECT, 0, "", "No such object"},
        {"noSuchInstance", SNMP_SYNTAX_NOSUCHINSTANCE, 0, "", "No such instance"},
        {"endOfMibView", SNMP_SYNTAX_ENDOFMIBVIEW, 0, "", "End of mibview"},
        {"unknown syntax", 0x99, 0, "", "Unknow type value"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop and before the value, so each case starts with no arcs and the
        // arcs live as long as the value that points to them.
        std::vector<smiUINT32> subIds;
        const smiVALUE value = Make(c, subIds);
        const record::LogValue logged = record::MakeLogValue(value);
        EXPECT_EQ(logged.text, c.expected);
        EXPECT_EQ(record::LogValueText(value), c.expected);
        // rfind with position 0 can match only at the start, so this asks whether the expected
        // text begins with 0x. It works as long as no row expects real text beginning that way.
        EXPECT_EQ(logged.hex, c.expected.rfind("0x", 0) == 0);
        // Whatever form was chosen, the result must itself count as log text, the hex and the
        // empty one included.
        EXPECT_TRUE(record::IsLogText(logged.text));
    }
}

// A tick is a hundredth of a second, so a day has 8,640,000. The largest count is 497 days with
// 887,295 ticks left: 2 hours take 720,000, 27 minutes 162,000, and 5,295 remain as 52.95 seconds.
// Days and hours are not padded; minutes, seconds and hundredths have two digits.
TEST(LogText, TimeTicksReadAsDaysHoursMinutesSecondsAndHundredths) {
    const struct {
        std::uint32_t ticks;
        const char* text;
    } cases[] = {
        {0, "0d 0:00:00.00"},
        {4200, "0d 0:00:42.00"},
        {8'639'999, "0d 23:59:59.99"},
        {8'640'000, "1d 0:00:00.00"},
        {3 * 8'640'000 + 4 * 360'000 + 5 * 6000 + 6 * 100 + 7, "3d 4:05:06.07"},
        {4294967295u, "497d 2:27:52.95"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(record::TimeTicksText(c.ticks), c.text);
    }
}

// These are type names, not value texts: noSuchInstance is named so here, while its value reads
// "No such instance". The 0x40 added to the unreadable syntax does not change its name, and an
// unknown syntax gets a name rather than an empty text.
TEST(LogText, SyntaxesHaveTheirSmiNames) {
    const struct {
        smiUINT32 syntax;
        const char* name;
    } cases[] = {
        {SNMP_SYNTAX_INT, "INTEGER"},
        {SNMP_SYNTAX_OCTETS, "OCTET STRING"},
        {SNMP_SYNTAX_OID, "OBJECT IDENTIFIER"},
        {SNMP_SYNTAX_IPADDR, "IpAddress"},
        {SNMP_SYNTAX_TIMETICKS, "TimeTicks"},
        {SNMP_SYNTAX_CNTR64, "Counter64"},
        {SNMP_SYNTAX_NOSUCHINSTANCE, "noSuchInstance"},
        {SNMP_SYNTAX_UNREADABLE | 0x40, "unreadable"},
        {0x99, "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record::SyntaxName(c.syntax), c.name);
    }
}

// A name is given only for the exact OID. The rows without one are near misses: the numbers on
// both sides of the range, a last arc of 10 that merely begins with 1, an extra arc, the bare
// parent, a leading dot and the empty text.
TEST(LogText, NotificationsHaveTheirUsualNames) {
    const struct {
        const char* oid;
        const char* name; // nullptr: none
    } cases[] = {
        {"1.3.6.1.6.3.1.1.5.1", "coldStart"},
        {"1.3.6.1.6.3.1.1.5.2", "warmStart"},
        {"1.3.6.1.6.3.1.1.5.3", "linkDown"},
        {"1.3.6.1.6.3.1.1.5.4", "linkUp"},
        {"1.3.6.1.6.3.1.1.5.5", "authenticationFailure"},
        {"1.3.6.1.6.3.1.1.5.6", "egpNeighborLoss"},
        {"1.3.6.1.4.1.476.1.42.3.3.0.1", "setEvent"},
        {"1.3.6.1.4.1.476.1.42.3.3.0.2", "clearEvent"},
        {"1.3.6.1.6.3.1.1.5.0", nullptr},
        {"1.3.6.1.6.3.1.1.5.7", nullptr},
        {"1.3.6.1.6.3.1.1.5.10", nullptr},
        {"1.3.6.1.6.3.1.1.5.1.0", nullptr},
        {"1.3.6.1.6.3.1.1.5", nullptr},
        {".1.3.6.1.6.3.1.1.5.1", nullptr},
        {"1.3.6.1.4.1.476.1.42.3.3.0.3", nullptr},
        {"1.3.6.1.4.1.476.1.42.3.3.0.1.0", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oid);
        const char* name = record::NotificationName(c.oid);
        // Both sides become strings so that the characters are compared, not the addresses. The
        // null check comes first because a std::string must not be built from a null pointer.
        EXPECT_EQ(std::string(name != nullptr ? name : "(none)"),
                  std::string(c.name != nullptr ? c.name : "(none)"));
    }
}

// Runs with a time zone of its own and puts the old one back.
class Zone {
public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. tzset
    // then makes the C library take up the new zone. TZ belongs to the whole process, so no other
    // thread may be using it meanwhile.
    explicit Zone(const char* tz) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        m_old = old != nullptr ? old : "";
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // A variable that was absent is removed again rather than set to an empty text, and tzset runs
    // once more so that later tests see the old zone.
    ~Zone() {
        if (m_had) {
            ::setenv("TZ", m_old.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Kept apart from m_old because an empty TZ and a missing one would otherwise look the same.
    bool m_had;
    std::string m_old;
};

// Microseconds are cut, not rounded: 999,999 gives .999 and leaves the second alone. Before 1970
// the second is rounded down, so -1000 is second -1 plus 999 milliseconds, 23:59:59.999 of the day
// before.
TEST(LogText, TimesCarryMillisecondsInUtcAndLocally) {
    const struct {
        std::int64_t micros;
        const char* utc;
        const char* local; // in UTC+05:30
    } cases[] = {
        {1700000000123456, "2023-11-14T22:13:20.123Z", "2023-11-15 03:43:20.123"},
        {1700000000999999, "2023-11-14T22:13:20.999Z", "2023-11-15 03:43:20.999"},
        {0, "1970-01-01T00:00:00.000Z", "1970-01-01 05:30:00.000"},
        {-1000, "1969-12-31T23:59:59.999Z", "1970-01-01 05:29:59.999"},
    };
    // POSIX counts offsets westward, so -5:30 means five and a half hours ahead of UTC. The object
    // must stay alive through the loop, as its destructor restores the zone.
    const Zone zone("IST-5:30");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.micros);
        EXPECT_EQ(record::UtcTime(c.micros), c.utc);
        EXPECT_EQ(record::LocalTime(c.micros), c.local);
    }
}

// The OID has a default because the tested words show only an alarm's name.
record::Action Did(watch::TrapStep kind, const char* name, const char* oid = "1.9") {
    return {kind, oid, name};
}

// Actions are joined by "; " in the order they were added. One for an unknown alarm adds no words,
// and if nothing else is left the text is "matched no alarm". An inform gets its "inform answered"
// at the end in either case.
TEST(LogText, WhatTheProgramDidInWords) {
    using K = watch::TrapStep;
    const struct {
        const char* what;
        smiINT pdu;
        std::vector<record::Action> actions;
        const char* text;
    } cases[] = {
        {"nothing", SNMP_PDU_TRAP, {}, "matched no alarm"},
        {"an unknown alarm", SNMP_PDU_TRAP, {Did(K::NoSuchAlarm, "")}, "matched no alarm"},
        {"set", SNMP_PDU_TRAP, {Did(K::Set, "Fan failure")}, "set \"Fan failure\""},
        {"two sets and an unknown one",
         SNMP_PDU_V1TRAP,
         {Did(K::Set, "A"), Did(K::NoSuchAlarm, ""), Did(K::AlreadyActive, "B")},
         "set \"A\"; already active \"B\""},
        {"cleared", SNMP_PDU_TRAP, {Did(K::Cleared, "Door")}, "cleared \"Door\""},
        {"not active", SNMP_PDU_TRAP, {Did(K::NotActive, "Door")}, "not active \"Door\""},
        {"table full", SNMP_PDU_TRAP, {Did(K::TableFull, "X")}, "no free slot for \"X\""},
        {"inform", SNMP_PDU_INFORM, {}, "matched no alarm; inform answered"},
        {"inform that set", SNMP_PDU_INFORM, {Did(K::Set, "A")}, "set \"A\"; inform answered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new entry for each case, since AddAction adds to what is already there.
        record::LogEntry entry;
        entry.pdu = c.pdu;
        for (const record::Action& action : c.actions) {
            entry.AddAction(action.kind, action.oid, action.name);
        }
        EXPECT_EQ(record::DidText(entry), c.text);
    }
}

// The first half compares a whole row; the second changes single fields of the same entry and
// reads single cells. Zone UTC0 makes the local time in the first column independent of the
// machine.
TEST(LogText, OneRowOfCells) {
    const Zone zone("UTC0");
    record::LogEntry entry;
    entry.timeMicros = 1700000000123456;
    entry.hasSource = true;
    // The highest byte is the first number of the dotted form: 0x7F000001 reads 127.0.0.1.
    entry.address = 0x7F000001;
    entry.port = 40162;
    entry.version = 0;
    entry.pdu = SNMP_PDU_V1TRAP;
    entry.AddBinding("1.3.6.1.2.1.1.3.0", "4200");
    entry.AddBinding("1.3.6.1.6.3.1.1.4.1.0", "1.3.6.1.6.3.1.1.5.3");
    // The notification is set explicitly, separately from the binding that carries the same OID.
    // Coming between two bindings, it must not disturb their order in the last column.
    entry.SetNotification("1.3.6.1.6.3.1.1.5.3");
    entry.AddBinding("1.3.6.1.2.1.2.2.1.1.2", "2");
    const std::array<std::string, record::kColumnCount> expected = {
        "2023-11-14 22:13:20.123",
        "127.0.0.1:40162",
        "SNMPv1",
        "SNMPv1 Trap",
        "linkDown (1.3.6.1.6.3.1.1.5.3)",
        "matched no alarm",
        "1.3.6.1.2.1.1.3.0 = 4200; 1.3.6.1.6.3.1.1.4.1.0 = 1.3.6.1.6.3.1.1.5.3; "
        "1.3.6.1.2.1.2.2.1.1.2 = 2"};
    EXPECT_EQ(record::RowTexts(entry), expected);

    // Address and port keep their values, so the empty source cell below depends on this flag
    // alone.
    entry.hasSource = false;
    entry.version = 1;
    entry.pdu = SNMP_PDU_INFORM;
    // Replaces the linkDown set above. This OID has no known name, so the cell shows it bare,
    // without the name and parentheses of the first row.
    entry.SetNotification("1.3.6.1.4.1.9.9.1");
    EXPECT_EQ(record::CellText(entry, record::kSource), "");
    EXPECT_EQ(record::CellText(entry, record::kVersion), "SNMPv2c");
    EXPECT_EQ(record::CellText(entry, record::kPdu), "Inform");
    EXPECT_EQ(record::CellText(entry, record::kNotification), "1.3.6.1.4.1.9.9.1");
    entry.pdu = SNMP_PDU_TRAP;
    EXPECT_EQ(record::CellText(entry, record::kPdu), "SNMPv2-Trap");
    entry.version = 3;
    EXPECT_EQ(record::CellText(entry, record::kVersion), "SNMPv3");
    entry.version = 2; // no SNMP has it
    EXPECT_EQ(record::CellText(entry, record::kVersion), "?");
}

// Each bad byte gets its own replacement character (EF BF BD): the two bytes of a cut character
// give two, the three of a surrogate three. The good bytes around them stay, unlike in a logged
// value, where one bad byte turns everything into hex.
TEST(LogText, BadBytesOfANameBecomeReplacementCharacters) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"caf\xE9", "caf\xEF\xBF\xBD"},
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // cut in the middle of a character
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"tab\there", "tab\there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(record::ValidUtf8(c.bytes), c.text);
    }
}

} // namespace

// The BER codec against bytes made elsewhere: pysnmp's encoder, datagrams of
// net-snmp's tools and agent, and hand-made X.690 rows for what neither makes.
#include "platform/winsnmp/MessageCodec.h"
#include "tests/winsnmp/Fixtures.h"

#include <gtest/gtest.h>

namespace winsnmp::test {
namespace {

// Signed values go in `integer` and unsigned ones in `unsig`, so an expectation has to use
// integer() or number() to match its syntax.
Value integer(std::int32_t v) {
    Value value;
    value.syntax = SNMP_SYNTAX_INT;
    value.integer = v;
    return value;
}

// `v` has 64 bits for every syntax. Counter64 needs them, and they also allow a Gauge32 of 2^32,
// which the encoder has to refuse.
Value number(smiUINT32 syntax, std::uint64_t v) {
    Value value;
    value.syntax = syntax;
    value.unsig = v;
    return value;
}

// A literal passed as plain text ends at its first zero octet. Contents that hold one need an
// explicit length, as in std::string("\x9f\x78\x04\x00", 4); without the 4 only three octets would
// arrive.
Value bytes(smiUINT32 syntax, const std::string& text) {
    Value value;
    value.syntax = syntax;
    value.octets.assign(text.begin(), text.end());
    return value;
}

Value octets(const std::string& text) {
    return bytes(SNMP_SYNTAX_OCTETS, text);
}

Value oidValue(std::string_view dotted) {
    Value value;
    value.syntax = SNMP_SYNTAX_OID;
    value.oid = oidOf(dotted);
    return value;
}

// NULL and the three exception syntaxes have no contents, so the syntax alone is the whole
// expected value.
Value empty(smiUINT32 syntax = SNMP_SYNTAX_NULL) {
    Value value;
    value.syntax = syntax;
    return value;
}

VarBind vb(std::string_view name, Value value) {
    return {oidOf(name), std::move(value)};
}

// The error status and error index keep the defaults of Message; a row that needs others sets them
// afterwards.
Message message(int type, std::int32_t requestId, std::vector<VarBind> bindings,
                const std::string& community = "public", std::int32_t version = kVersion2c) {
    Message m;
    m.version = version;
    m.community.assign(community.begin(), community.end());
    m.pdu.type = type;
    m.pdu.requestId = requestId;
    m.pdu.bindings = std::move(bindings);
    return m;
}

// A Trap-PDU carries no request id on the wire, so the expectation leaves it at 0. The version is
// fixed to kVersion1 because the codec accepts this PDU type in no other version.
Message v1Trap(std::string_view enterprise, std::array<std::uint8_t, 4> agent, std::int32_t generic,
               std::int32_t specific, std::uint32_t timeStamp, std::vector<VarBind> bindings,
               const std::string& community = "public") {
    Message m = message(SNMP_PDU_V1TRAP, 0, std::move(bindings), community, kVersion1);
    // This fills the fields by position. `generic` and `specific` have the same type, so swapping
    // them would still compile and only show as failing rows.
    m.pdu.trap = {oidOf(enterprise), agent, generic, specific, timeStamp};
    return m;
}

// Used as the binding name where a row is about the value and any valid name would do.
const char* const X = "1.3.6.1.4.1.99999.1.0";

// SNMPv2 notifications start with sysUpTime.0 and then snmpTrapOID.0. Callers also count on these
// positions: index 1 is the trap OID and index 2 the event binding that pysnmpRows overwrites.
std::vector<VarBind> notification(std::string_view trapOid, std::uint32_t upTime) {
    return {vb("1.3.6.1.2.1.1.3.0", number(SNMP_SYNTAX_TIMETICKS, upTime)),
            vb("1.3.6.1.6.3.1.1.4.1.0", oidValue(trapOid)),
            vb("1.3.6.1.4.1.476.1.42.3.3.9", oidValue("1.3.6.1.4.1.476.1.42.3.4.1"))};
}

// `name` is the key under which the test looks up the recorded datagram in pysnmp.hex, so it has
// to match the fixture exactly.
struct Row {
    std::string name;
    Message expected;
    bool sameBytes = true; // false: pysnmp's bytes are not the shortest form
};

// The expectations are written out by hand rather than decoded from the fixture, so a mistake in
// the decoder cannot confirm itself. A new row in pysnmp.hex needs a row here too, or the count
// check fails.
std::vector<Row> pysnmpRows() {
    std::vector<Row> rows;
    rows.push_back(
        {"get_sysuptime", message(SNMP_PDU_GET, 1000, {vb("1.3.6.1.2.1.1.3.0", empty())})});
    rows.push_back({"get_empty_community", message(SNMP_PDU_GET, 1000, {vb(X, empty())}, "")});
    // 255 octets no longer fit the short length form: the community's length is written as 81 ff.
    rows.push_back({"get_community_255",
                    message(SNMP_PDU_GET, 1000, {vb(X, empty())}, std::string(255, 'c'))});
    // The sizes lie on both sides of each change of the length form: 127 is 7f, 128 is 81 80, 255
    // is 81 ff and 256 is 82 01 00.
    for (const int n : {127, 128, 255, 256}) {
        rows.push_back({"resp_octets_" + std::to_string(n),
                        message(SNMP_PDU_RESPONSE, 1000,
                                {vb(X, octets(std::string(static_cast<std::size_t>(n), 'x')))})});
    }
    // A sub-identifier carries seven bits per octet, so these arcs are the last and first of each
    // size: 127 takes one octet, 128 and 16383 two, 16384 and 2097151 three, 2097152 four.
    // 4294967295, the largest arc, takes five.
    rows.push_back(
        {"resp_oid_arcs",
         message(SNMP_PDU_RESPONSE, 1000,
                 {vb(X, oidValue("1.3.6.1.4.1.127.128.16383.16384.2097151.2097152.4294967295"))})});
    // The first two arcs share one sub-identifier, 40 * first + second: 1.39 gives 79 and 2.999
    // gives 1079, which is 88 37. For 2.4294967295 the sum is 4294967375, more than 32 bits hold,
    // though each arc by itself fits.
    rows.push_back({"resp_oid_first_arcs",
                    message(SNMP_PDU_RESPONSE, 1000,
                            {vb("0.39", oidValue("1.39")), vb("2.40", oidValue("2.999.3")),
                             vb("2.4294967295", empty())})});
    // Two arcs plus 126 more make 128, the most a name may have. BadValuesAreRefused tries 129.
    std::string longName = "1.3";
    for (int arc = 1; arc <= 126; ++arc) {
        longName += "." + std::to_string(arc);
    }
    rows.push_back({"resp_oid_128", message(SNMP_PDU_RESPONSE, 1000, {vb(longName, integer(1))})});
    std::vector<VarBind> ints;
    // The minimum is written as a subtraction because 2147483648 does not fit an int, which would
    // give the list elements of two types. 127 and -128 are the last values of one octet; 128
    // needs 00 80 and -129 needs ff 7f.
    for (const std::int32_t v : {-2147483647 - 1, 2147483647, 0, -1, 127, 128, -128, -129}) {
        ints.push_back(vb(X, integer(v)));
    }
    // pyasn1 0.4.8 pads -2^31 and -128 with a redundant 0xFF octet; we read
    // that and write the shortest form, as net-snmp does (trap_integers).
    rows.push_back({"resp_integers", message(SNMP_PDU_RESPONSE, 1000, ints), false});
    // Unsigned values travel as signed BER integers, so a set top bit needs a zero octet in front:
    // 128 is 00 80, and 4294967295 takes five octets.
    rows.push_back({"resp_unsigned", message(SNMP_PDU_RESPONSE, 1000,
                                             {vb(X, number(SNMP_SYNTAX_CNTR32, 4294967295u)),
                                              vb(X, number(SNMP_SYNTAX_GAUGE32, 0)),
                                              vb(X, number(SNMP_SYNTAX_TIMETICKS, 2147483648u)),
                                              vb(X, number(SNMP_SYNTAX_GAUGE32, 128))})});
    // The largest Counter64 takes nine octets, a zero and eight times ff, so a reader that stops
    // at eight would refuse a valid value.
    rows.push_back(
        {"resp_counter64", message(SNMP_PDU_RESPONSE, 1000,
                                   {vb(X, number(SNMP_SYNTAX_CNTR64, 0)),
                                    vb(X, number(SNMP_SYNTAX_CNTR64, 4294967296u)),
                                    vb(X, number(SNMP_SYNTAX_CNTR64, 18446744073709551615u))})});
    rows.push_back({"resp_octet_kinds",
                    message(SNMP_PDU_RESPONSE, 1000,
                            {vb(X, bytes(SNMP_SYNTAX_IPADDR, "\x0a\x01\x02\x03")),
                             vb(X, bytes(SNMP_SYNTAX_OPAQUE, std::string("\x9f\x78\x04\x00", 4))),
                             vb(X, octets(""))})});
    // These four differ only in their tag, each followed by a zero length.
    rows.push_back(
        {"resp_exceptions",
         message(SNMP_PDU_RESPONSE, 1000,
                 {vb(X, empty(SNMP_SYNTAX_NOSUCHOBJECT)), vb(X, empty(SNMP_SYNTAX_NOSUCHINSTANCE)),
                  vb(X, empty(SNMP_SYNTAX_ENDOFMIBVIEW)), vb(X, empty())})});
    Message error = message(SNMP_PDU_RESPONSE, 2147483647, {vb(X, empty())});
    error.pdu.errorStatus = 5;
    error.pdu.errorIndex = 1;
    rows.push_back({"resp_error_status", error});
    rows.push_back(
        {"report", message(SNMP_PDU_REPORT, 5,
                           {vb("1.3.6.1.6.3.15.1.1.4.0", number(SNMP_SYNTAX_CNTR32, 7))})});
    // The request id is a signed integer, so -1 has to come back as -1 and not as a large unsigned
    // number.
    rows.push_back({"v1_response",
                    message(SNMP_PDU_RESPONSE, -1, {vb(X, integer(-42))}, "public", kVersion1)});
    rows.push_back(
        {"v1_trap_specific",
         v1Trap("1.3.6.1.4.1.476.1.42.3.3", {10, 0, 0, 1}, 6, 1, 12345,
                {vb("1.3.6.1.4.1.476.1.42.3.3.9", oidValue("1.3.6.1.4.1.476.1.42.3.4.1"))})});
    // This covers the largest time stamp and an empty binding list, which is still written as a
    // SEQUENCE of length zero.
    rows.push_back(
        {"v1_trap_linkup", v1Trap("1.3.6.1.4.1.8072", {127, 0, 0, 1}, 3, 0, 4294967295u, {})});
    rows.push_back(
        {"v2_trap", message(SNMP_PDU_TRAP, 77, notification("1.3.6.1.4.1.476.1.42.3.3.0.2", 500))});
    rows.push_back({"inform", message(SNMP_PDU_INFORM, 78,
                                      notification("1.3.6.1.4.1.476.1.42.3.3.0.2", 500))});
    const VarBind event = vb("1.3.6.1.4.1.476.1.42.3.3.9", oidValue("1.3.6.1.4.1.476.1.42.3.4.1"));
    const VarBind address =
        vb("1.3.6.1.6.3.18.1.3.0", bytes(SNMP_SYNTAX_IPADDR, "\x0a\x09\x08\x07"));
    const VarBind community = vb("1.3.6.1.6.3.18.1.4.0", octets("proxied"));
    const VarBind enterprise = vb("1.3.6.1.6.3.1.1.4.3.0", oidValue("1.3.6.1.4.1.476.1.42.3.3.99"));
    // `more` is taken by value so that the event can be put in front of it; the rest keep the
    // order given, which is their order on the wire.
    const auto carrying = [&](std::vector<VarBind> more) {
        more.insert(more.begin(), event);
        return v1Trap("1.3.6.1.4.1.476.1.42.3.3", {10, 0, 0, 1}, 6, 1, 12345, std::move(more));
    };
    rows.push_back({"v1_trap_carries_address", carrying({address})});
    rows.push_back({"v1_trap_carries_enterprise", carrying({enterprise})});
    rows.push_back({"v1_trap_carries_all", carrying({enterprise, community, address})});
    // An unreadable value keeps its tag in the syntax, beside the SNMP_SYNTAX_UNREADABLE flag, and
    // its contents as raw octets. Both are needed to write the same bytes again, here 48 01 00.
    const Value app8 = bytes(SNMP_SYNTAX_UNREADABLE | 0x48, std::string("\x00", 1));
    // The two unreadable values stand between readable ones, so the row also shows that the
    // decoder carries on behind them: \"after\" has to arrive intact. The second is an IpAddress
    // of five octets, a known tag with an impossible size.
    rows.push_back(
        {"resp_unreadable",
         message(SNMP_PDU_RESPONSE, 1000,
                 {vb("1.3.6.1.4.1.99999.1.1.0", integer(7)), vb("1.3.6.1.4.1.99999.1.2.0", app8),
                  vb("1.3.6.1.4.1.99999.1.7.0",
                     bytes(SNMP_SYNTAX_UNREADABLE | SNMP_SYNTAX_IPADDR, "\x0a\x01\x02\x03\x04")),
                  vb("1.3.6.1.4.1.99999.1.9.0", octets("after"))})});
    std::vector<VarBind> unreadableTrap = notification("1.3.6.1.4.1.476.1.42.3.3.0.1", 500);
    // Index 2 is the event binding of notification(). The up time and trap OID in front of it stay
    // readable, so this is still a usable notification with one odd value.
    unreadableTrap[2].value = app8;
    unreadableTrap.push_back(
        vb("1.3.6.1.4.1.476.1.42.3.4.1", oidValue("1.3.6.1.4.1.476.1.42.3.4.1")));
    rows.push_back({"trap_unreadable", message(SNMP_PDU_TRAP, 79, unreadableTrap)});
    return rows;
}

TEST(CodecAgainstPysnmp, DecodesAndEncodesTheSameBytes) {
    const auto rows = pysnmpRows();
    // The loop below goes through the expectations only, so without this count a recorded row that
    // nobody described would pass unnoticed.
    ASSERT_EQ(rows.size(), fixtureRows("pysnmp.hex").size()) << "a fixture row has no expectation";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Octets wire = fixture("pysnmp.hex", row.name);
        Message decoded;
        ASSERT_EQ(DecodeMessage(wire, decoded), DecodeError::None);
        EXPECT_TRUE(decoded == row.expected);
        Octets encoded;
        // The encoder gets the hand-written expectation, not the decoded message. Reading and
        // writing are thus checked separately, and an error made the same way in both cannot
        // cancel out.
        ASSERT_TRUE(EncodeMessage(row.expected, encoded));
        if (row.sameBytes) {
            EXPECT_EQ(toHex(encoded), toHex(wire));
        } else {
            // The difference is asserted as well, so a fixture recorded anew with an encoder that
            // does not pad makes the row fail and sameBytes can be set back to true.
            EXPECT_NE(toHex(encoded), toHex(wire)) << "pysnmp's padding is gone: compare again";
        }
    }
}

// Answers of a real snmpd (pass script) and real snmptrap/snmpinform datagrams.
TEST(CodecAgainstNetSnmp, AnswersCarryEveryValueType) {
    const struct {
        const char* name;
        const char* oid;
        Value value;
    } rows[] = {
        {"answer_integer", "1.3.6.1.4.1.99999.1.1.0", integer(-42)},
        {"answer_string", "1.3.6.1.4.1.99999.1.2.0", octets("hello world")},
        {"answer_objectid", "1.3.6.1.4.1.99999.1.3.0", oidValue("1.3.6.1.4.1.476.1.42")},
        {"answer_timeticks", "1.3.6.1.4.1.99999.1.4.0", number(SNMP_SYNTAX_TIMETICKS, 123456)},
        {"answer_counter", "1.3.6.1.4.1.99999.1.5.0", number(SNMP_SYNTAX_CNTR32, 4294967295u)},
        {"answer_gauge", "1.3.6.1.4.1.99999.1.6.0", number(SNMP_SYNTAX_GAUGE32, 3000000000u)},
        {"answer_ipaddress", "1.3.6.1.4.1.99999.1.7.0",
         bytes(SNMP_SYNTAX_IPADDR, "\x0a\x01\x02\x03")},
        {"answer_counter64", "1.3.6.1.4.1.99999.1.8.0",
         number(SNMP_SYNTAX_CNTR64, 18446744073709551615u)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Octets wire = fixture("netsnmp.hex", row.name);
        Message m;
        ASSERT_EQ(DecodeMessage(wire, m), DecodeError::None);
        EXPECT_EQ(m.version, kVersion2c);
        EXPECT_EQ(std::string(m.community.begin(), m.community.end()), "harbor");
        EXPECT_EQ(m.pdu.type, SNMP_PDU_RESPONSE);
        EXPECT_EQ(m.pdu.errorStatus, 0);
        // This has to stop the test, since the next lines read bindings[0].
        ASSERT_EQ(m.pdu.bindings.size(), 1u);
        EXPECT_EQ(m.pdu.bindings[0].name, oidOf(row.oid));
        EXPECT_TRUE(m.pdu.bindings[0].value == row.value);
        // The request id was chosen by the tool and is not in the table, so the decoded message
        // itself is written back. Equal bytes also cover the fields not compared above, such as
        // the request id.
        Octets again;
        ASSERT_TRUE(EncodeMessage(m, again));
        EXPECT_EQ(toHex(again), toHex(wire));
    }
}

TEST(CodecAgainstNetSnmp, ExceptionsRequestsAndNotifications) {
    struct NetRow {
        const char* name;
        Message expected;
    };
    std::vector<VarBind> trapBindings = {
        vb("1.3.6.1.2.1.1.3.0", number(SNMP_SYNTAX_TIMETICKS, 4242)),
        vb("1.3.6.1.6.3.1.1.4.1.0", oidValue("1.3.6.1.4.1.476.1.42.3.3.0.2")),
        vb("1.3.6.1.4.1.476.1.42.3.3.9", oidValue("1.3.6.1.4.1.476.1.42.3.4.7")),
        vb("1.3.6.1.2.1.1.5.0", octets("pump room"))};
    // The inform has only the first three bindings of the trap. They are copied here, before its
    // trap OID is replaced below, so trapBindings keeps its own.
    std::vector<VarBind> informBindings(trapBindings.begin(), trapBindings.begin() + 3);
    std::vector<VarBind> integerBindings = {
        vb("1.3.6.1.2.1.1.3.0", number(SNMP_SYNTAX_TIMETICKS, 0)),
        vb("1.3.6.1.6.3.1.1.4.1.0", oidValue("1.3.6.1.4.1.99999.0.1"))};
    // These are the integers of resp_integers in pysnmpRows. net-snmp writes them in the shortest
    // form, so here the encoder's bytes can be compared for -2^31 and -128 too.
    for (const std::int32_t v : {-2147483647 - 1, 2147483647, 0, -1, 127, 128, -128, -129}) {
        integerBindings.push_back(vb(X, integer(v)));
    }
    informBindings[1].value = oidValue("1.3.6.1.4.1.476.1.42.3.3.0.1");
    const NetRow rows[] = {
        {"answer_missing", message(SNMP_PDU_RESPONSE, 0,
                                   {vb("1.3.6.1.4.1.99998.1.0", empty(SNMP_SYNTAX_NOSUCHOBJECT)),
                                    vb("1.3.6.1.2.1.1.3.1", empty(SNMP_SYNTAX_NOSUCHINSTANCE))},
                                   "harbor")},
        {"get_request",
         message(SNMP_PDU_GET, 0, {vb("1.3.6.1.4.1.99999.1.1.0", empty())}, "harbor")},
        {"trap_v1",
         v1Trap("1.3.6.1.4.1.476.1.42.3.3", {127, 0, 0, 1}, 6, 1, 4242,
                {vb("1.3.6.1.4.1.476.1.42.3.3.9", oidValue("1.3.6.1.4.1.476.1.42.3.4.7"))},
                "harbor")},
        {"trap_v2c", message(SNMP_PDU_TRAP, 0, trapBindings, "harbor")},
        {"inform", message(SNMP_PDU_INFORM, 0, informBindings, "harbor")},
        {"trap_integers", message(SNMP_PDU_TRAP, 0, integerBindings, "harbor")},
    };
    for (const NetRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Octets wire = fixture("netsnmp.hex", row.name);
        Message m;
        ASSERT_EQ(DecodeMessage(wire, m), DecodeError::None);
        Message expected = row.expected;
        expected.pdu.requestId = m.pdu.requestId; // net-snmp picks its own
        EXPECT_TRUE(m == expected);
        // The expectation took its request id from m, so the comparison above says nothing about
        // it. Writing the message back and comparing the bytes does.
        Octets again;
        ASSERT_TRUE(EncodeMessage(m, again));
        EXPECT_EQ(toHex(again), toHex(wire));
    }
}

// --- Hand-made rows (X.690) ------------------------------------------------------

Octets tlv(std::uint8_t tag, const Octets& contents) {
    Octets out{tag};
    const std::size_t n = contents.size();
    // The shortest length form is chosen, as the encoder does, because the results are compared
    // with its output byte for byte. 127 octets give 7f, 128 give 81 80 and 300 would give 82 01
    // 2c. Contents above 65535 octets do not fit this form.
    if (n < 128) {
        out.push_back(static_cast<std::uint8_t>(n));
    } else if (n < 256) {
        out.insert(out.end(), {0x81, static_cast<std::uint8_t>(n)});
    } else {
        out.insert(out.end(),
                   {0x82, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xFF)});
    }
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

Octets cat(std::initializer_list<Octets> parts) {
    Octets out;
    for (const Octets& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// version, community "c", a PDU of `type` with request fields and one binding
// 1.3 = `value` (raw TLV bytes).
Octets messageWith(const Octets& value, std::uint8_t type = 0xA2,
                   const Octets& version = hex("02 01 01")) {
    // The lengths are computed from the inside out, so every enclosing element stays correct
    // whatever `value` holds. A broken value such as 48 05 00 is therefore reached, and the error
    // reported is its own. For 05 00 the message is 28 octets, starting with 30 1a.
    const Octets binding = tlv(0x30, cat({hex("06 01 2b"), value}));
    // The fixed fields are request id 1, error status 0 and error index 0.
    const Octets pdu = tlv(type, cat({hex("02 01 01 02 01 00 02 01 00"), tlv(0x30, binding)}));
    return tlv(0x30, cat({version, hex("04 01 63"), pdu}));
}

TEST(CodecHandMade, ValuesNeitherToolSends) {
    const struct {
        const char* name;
        const char* valueTlv;
        Value expected;
        bool sameBytes = true; // false: not the shortest form, written back shorter
    } rows[] = {
        {"UInteger32", "47 01 4d", number(SNMP_SYNTAX_UINT32, 77)},
        {"UInteger32 max", "47 05 00 ff ff ff ff", number(SNMP_SYNTAX_UINT32, 4294967295u)},
        {"NsapAddress", "45 03 47 00 05",
         bytes(SNMP_SYNTAX_NSAPADDR, std::string("\x47\x00\x05", 3))},
        {"BITS under the BIT STRING tag", "03 02 05 a0", bytes(SNMP_SYNTAX_BITS, "\x05\xa0"),
         false},
        {"padded INTEGER", "02 03 00 00 05", integer(5), false},
        {"padded negative INTEGER", "02 03 ff ff fb", integer(-5), false},
        {"padded Counter32", "41 06 00 00 ff ff ff ff", number(SNMP_SYNTAX_CNTR32, 4294967295u),
         false},
        // Up to eight octets and beyond take different ways through the reader.
        {"INTEGER padded to eight octets", "02 08 ff ff ff ff ff ff ff fb", integer(-5), false},
        {"INTEGER padded to nine octets", "02 09 00 00 00 00 00 00 00 00 05", integer(5), false},
        {"Counter64 max", "46 09 00 ff ff ff ff ff ff ff ff",
         number(SNMP_SYNTAX_CNTR64, 0xFFFFFFFFFFFFFFFFu)},
        {"Counter64 padded to ten octets", "46 0a 00 00 80 00 00 00 00 00 00 00",
         number(SNMP_SYNTAX_CNTR64, 0x8000000000000000u), false},
        {"OID with the largest sub-identifier", "06 06 2b 8f ff ff ff 7f",
         oidValue("1.3.4294967295")},
        {"OID whose first sub-identifier takes two octets", "06 03 88 37 05", oidValue("2.999.5")},
        {"empty OCTET STRING", "04 00", octets("")},
        // Well-formed, but no value the layer can read: kept as bytes under its tag.
        {"unknown application tag", "48 01 00",
         bytes(SNMP_SYNTAX_UNREADABLE | 0x48, std::string("\x00", 1))},
        {"ObjectDescriptor", "07 02 41 42", bytes(SNMP_SYNTAX_UNREADABLE | 0x07, "AB")},
        {"context tag beyond the exceptions", "83 00", bytes(SNMP_SYNTAX_UNREADABLE | 0x83, "")},
        {"private tag", "c5 01 07", bytes(SNMP_SYNTAX_UNREADABLE | 0xc5, "\x07")},
        {"IpAddress of five octets", "40 05 01 02 03 04 05",
         bytes(SNMP_SYNTAX_UNREADABLE | SNMP_SYNTAX_IPADDR, "\x01\x02\x03\x04\x05")},
        {"IpAddress of three octets", "40 03 01 02 03",
         bytes(SNMP_SYNTAX_UNREADABLE | SNMP_SYNTAX_IPADDR, "\x01\x02\x03")},
        {"empty IpAddress", "40 00", bytes(SNMP_SYNTAX_UNREADABLE | SNMP_SYNTAX_IPADDR, "")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Message m;
        // The datagram is a temporary that is gone after this statement, while m is read and
        // encoded below, so the decoded message has to own its octets.
        ASSERT_EQ(DecodeMessage(messageWith(hex(row.valueTlv)), m), DecodeError::None);
        ASSERT_EQ(m.pdu.bindings.size(), 1u);
        EXPECT_TRUE(m.pdu.bindings[0].value == row.expected);
        // Written back, the value is the same bytes (an inform's Response repeats it).
        Octets again;
        ASSERT_TRUE(EncodeMessage(m, again));
        // For the other rows only the success of the encoding is checked, as their bytes are
        // expected to differ.
        if (row.sameBytes) {
            EXPECT_EQ(toHex(again), toHex(messageWith(hex(row.valueTlv))));
        }
    }
}

TEST(CodecHandMade, BadValuesAreRefused) {
    // The octet 2b stands for two arcs, so 127 more make 129 arcs in only 128 octets. A limit that
    // counted octets instead of arcs would be off by one here.
    Octets arcs129 = hex("2b"); // 1.3, then 127 more
    for (int i = 0; i < 127; ++i) {
        arcs129.push_back(1);
    }
    Octets arcs128(arcs129.begin(), arcs129.end() - 1);
    // The added arc is 128, written 81 00. It is again the 129th arc but ends one octet later, so
    // the limit is also tried on a sub-identifier of more than one octet.
    Octets arcs129Long = arcs128;
    arcs129Long.insert(arcs129Long.end(), {0x81, 0x00});
    // Padding is judged by type: integers with redundant octets are read, as the test above shows,
    // but a sub-identifier that starts with 80 is BadOid. The range rows lie beyond 32 bits: 90 80
    // 80 80 00 is 16 * 2^28 = 2^32, and 9f ff ff ff 7f is 2^33 - 1, above the 2^32 + 79 a first
    // sub-identifier may reach.
    const struct {
        const char* name;
        Octets value;
        DecodeError error;
    } rows[] = {
        {"INTEGER 2^31", hex("02 05 00 80 00 00 00"), DecodeError::IntegerRange},
        {"INTEGER -2^31-1", hex("02 05 ff 7f ff ff ff"), DecodeError::IntegerRange},
        {"INTEGER of nine octets", hex("02 09 01 00 00 00 00 00 00 00 00"),
         DecodeError::IntegerRange},
        {"INTEGER empty", hex("02 00"), DecodeError::BadInteger},
        {"Counter32 2^32", hex("41 05 01 00 00 00 00"), DecodeError::IntegerRange},
        {"Counter32 negative", hex("41 01 ff"), DecodeError::IntegerRange},
        {"TimeTicks 2^32", hex("43 05 01 00 00 00 00"), DecodeError::IntegerRange},
        {"Counter64 2^64", hex("46 09 01 00 00 00 00 00 00 00 00"), DecodeError::IntegerRange},
        {"Counter64 negative", hex("46 01 80"), DecodeError::IntegerRange},
        {"NULL with contents", hex("05 01 00"), DecodeError::BadNull},
        {"noSuchObject with contents", hex("80 01 00"), DecodeError::BadNull},
        {"constructed OCTET STRING", hex("24 03 04 01 41"), DecodeError::ConstructedValue},
        {"SEQUENCE as a value", hex("30 03 02 01 05"), DecodeError::ConstructedValue},
        {"constructed application tag", hex("68 00"), DecodeError::ConstructedValue},
        {"unknown tag whose length runs past the end", hex("48 05 00"), DecodeError::Truncated},
        {"OID empty", hex("06 00"), DecodeError::BadOid},
        {"OID cut in a sub-identifier", hex("06 02 2b 86"), DecodeError::BadOid},
        {"OID padded sub-identifier", hex("06 03 2b 80 01"), DecodeError::BadOid},
        {"OID sub-identifier 2^32", hex("06 06 2b 90 80 80 80 00"), DecodeError::OidArcRange},
        {"OID of 129 sub-identifiers", tlv(0x06, arcs129), DecodeError::OidTooLong},
        {"OID of 129, the last of two octets", tlv(0x06, arcs129Long), DecodeError::OidTooLong},
        {"OID padded first sub-identifier", hex("06 02 80 2b"), DecodeError::BadOid},
        {"OID first sub-identifier above 2^32+79", hex("06 05 9f ff ff ff 7f"),
         DecodeError::OidArcRange},
        {"Counter32 negative in eight octets", hex("41 08 80 00 00 00 00 00 00 00"),
         DecodeError::IntegerRange},
        {"Counter32 negative in nine octets", hex("41 09 ff ff 00 00 00 00 00 00 00"),
         DecodeError::IntegerRange},
        {"high tag number", hex("1f 01 00"), DecodeError::HighTagNumber},
        {"indefinite length value", hex("04 80 41 00 00"), DecodeError::IndefiniteLength},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Message m;
        // The output starts with contents of its own. With a fresh Message, a decoder that cleared
        // the output before failing would look the same as one that left it alone.
        m.community = {'k', 'e', 'p', 't'};
        const Message before = m;
        EXPECT_EQ(DecodeMessage(messageWith(row.value), m), row.error);
        EXPECT_TRUE(m == before) << "a refused datagram changed the output";
    }
    // The boundary just inside: 128 sub-identifiers are fine.
    Message m;
    ASSERT_EQ(DecodeMessage(messageWith(tlv(0x06, arcs128)), m), DecodeError::None);
    // The size counts arcs, so it is 128 although the encoding holds 127 sub-identifiers.
    EXPECT_EQ(m.pdu.bindings[0].value.oid.size(), 128u);
}

TEST(CodecHandMade, BadMessagesAreRefused) {
    // The layout matters for the edits below: octet 0 is the tag, 1 the length 1a, 2 to 4 the
    // version, 5 to 7 the community, and the PDU starts at 8.
    const Octets good = messageWith(hex("05 00"));
    Octets longLength = good;
    // The length 1a becomes 85 00 00 00 00 1a. The value is still right, so the message is refused
    // only for the number of its length octets.
    longLength.erase(longLength.begin() + 1);
    longLength.insert(longLength.begin() + 1, {0x85, 0, 0, 0, 0, good[1]});
    Octets overLong = good;
    // 1b promises 27 octets where 26 follow.
    overLong[1] = static_cast<std::uint8_t>(overLong[1] + 1);
    Octets indefinite = good;
    // With the two zero octets that end it, this is well-formed BER; SNMP messages are refused in
    // this form all the same.
    indefinite[1] = 0x80;
    indefinite.insert(indefinite.end(), {0, 0});
    // Each row breaks one thing and keeps the lengths around it right, so the error names that one
    // thing. A version outside 32 bits is reported as IntegerRange, before it is compared with the
    // known versions.
    const struct {
        const char* name;
        Octets bytes;
        DecodeError error;
    } rows[] = {
        {"empty datagram", {}, DecodeError::Truncated},
        {"not a SEQUENCE", cat({hex("31"), Octets(good.begin() + 1, good.end())}),
         DecodeError::UnexpectedTag},
        {"trailing garbage", cat({good, hex("00")}), DecodeError::TrailingData},
        {"length past the end", overLong, DecodeError::Truncated},
        {"five length octets", longLength, DecodeError::LengthTooLong},
        {"reserved length octet", hex("30 ff 00"), DecodeError::LengthTooLong},
        {"indefinite length", indefinite, DecodeError::IndefiniteLength},
        {"version 2", messageWith(hex("05 00"), 0xA2, hex("02 01 02")),
         DecodeError::UnsupportedVersion},
        {"version -1", messageWith(hex("05 00"), 0xA2, hex("02 01 ff")),
         DecodeError::UnsupportedVersion},
        {"version too large", messageWith(hex("05 00"), 0xA2, hex("02 05 01 00 00 00 00")),
         DecodeError::IntegerRange},
        {"SNMPv3 from snmpget -v3", fixture("netsnmp.hex", "get_v3"),
         DecodeError::UnsupportedVersion},
        {"community as INTEGER",
         tlv(0x30, cat({hex("02 01 01 02 01 63"), Octets(good.begin() + 8, good.end())})),
         DecodeError::UnexpectedTag},
        {"unknown PDU tag", messageWith(hex("05 00"), 0xA9), DecodeError::BadPduType},
        {"SNMPv2-Trap in SNMPv1", messageWith(hex("05 00"), 0xA7, hex("02 01 00")),
         DecodeError::BadPduType},
        {"InformRequest in SNMPv1", messageWith(hex("05 00"), 0xA6, hex("02 01 00")),
         DecodeError::BadPduType},
        {"request id 2^31",
         tlv(0x30, cat({hex("02 01 01 04 01 63"),
                        tlv(0xA2, hex("02 05 00 80 00 00 00 02 01 00 02 01 00 30 00"))})),
         DecodeError::IntegerRange},
        {"binding list not a SEQUENCE",
         tlv(0x30,
             cat({hex("02 01 01 04 01 63"), tlv(0xA2, hex("02 01 01 02 01 00 02 01 00 31 00"))})),
         DecodeError::UnexpectedTag},
        {"element after the bindings",
         tlv(0x30, cat({hex("02 01 01 04 01 63"),
                        tlv(0xA2, hex("02 01 01 02 01 00 02 01 00 30 00 05 00"))})),
         DecodeError::TrailingData},
        {"third element in a binding",
         tlv(0x30,
             cat({hex("02 01 01 04 01 63"),
                  tlv(0xA2, hex("02 01 01 02 01 00 02 01 00 30 09 30 07 06 01 2b 05 00 05 00"))})),
         DecodeError::TrailingData},
        {"binding without a value",
         tlv(0x30, cat({hex("02 01 01 04 01 63"),
                        tlv(0xA2, hex("02 01 01 02 01 00 02 01 00 30 05 30 03 06 01 2b"))})),
         DecodeError::Truncated},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Message m;
        EXPECT_EQ(DecodeMessage(row.bytes, m), row.error);
    }
    // The SNMPv1 Trap-PDU tag in SNMPv2c: same rule, other direction.
    Octets v1Trap = fixture("pysnmp.hex", "v1_trap_linkup");
    // Octet 4 is the version only while the outer length takes a single octet. This trap has no
    // bindings and is short enough for that.
    v1Trap[4] = 0x01; // version byte
    Message m;
    EXPECT_EQ(DecodeMessage(v1Trap, m), DecodeError::BadPduType);
}

TEST(CodecHandMade, EveryCutOfARealMessageIsRefused) {
    for (const char* file : {"pysnmp.hex", "netsnmp.hex"}) {
        for (const auto& [name, wire] : fixtureRows(file)) {
            // This message is refused even when whole, for its version, so its cuts would prove
            // nothing.
            if (name == "get_v3") {
                continue;
            }
            SCOPED_TRACE(name);
            // The cuts run from the empty datagram to one octet short of the whole. Only a refusal
            // is asked for, not a certain error.
            for (std::size_t cut = 0; cut < wire.size(); ++cut) {
                Message m;
                const Octets prefix(wire.begin(), wire.begin() + static_cast<long>(cut));
                EXPECT_NE(DecodeMessage(prefix, m), DecodeError::None) << "cut at " << cut;
            }
            Message m;
            // The outer length is unchanged and ends before the added octet, so the message is
            // complete and the rest has to be noticed separately.
            EXPECT_EQ(DecodeMessage(cat({wire, hex("00")}), m), DecodeError::TrailingData);
        }
    }
}

TEST(CodecEncoder, RefusesWhatCannotTravel) {
    Message m = message(SNMP_PDU_GET, 1, {vb(X, empty())});
    // The output starts with known octets, so the comparison at the end shows that none of the
    // refused messages wrote to it, not even the one that fails late for its size.
    Octets out{1, 2, 3};
    const Octets before = out;

    Message oneArc = m;
    // The first sub-identifier is made of two arcs, so a name of one arc has no encoding.
    oneArc.pdu.bindings[0].name = {1};
    EXPECT_FALSE(EncodeMessage(oneArc, out));

    Message badFirstArc = m;
    // The first arc can only be 0, 1 or 2. Encoded anyway, 3.1 would give 40 * 3 + 1 = 121, which
    // reads back as 2.41, a different name.
    badFirstArc.pdu.bindings[0].name = {3, 1};
    EXPECT_FALSE(EncodeMessage(badFirstArc, out));

    Message badIp = m;
    // Three octets are refused under the plain IpAddress syntax. With SNMP_SYNTAX_UNREADABLE set
    // the same size is written back, as ValuesNeitherToolSends shows, so the flag makes the
    // difference.
    badIp.pdu.bindings[0].value = bytes(SNMP_SYNTAX_IPADDR, "abc");
    EXPECT_FALSE(EncodeMessage(badIp, out));

    Message bigCounter = m;
    // 2^32 fits the 64-bit field but not a Gauge32; cutting it down to 32 bits would send 0.
    bigCounter.pdu.bindings[0].value = number(SNMP_SYNTAX_GAUGE32, 4294967296u);
    EXPECT_FALSE(EncodeMessage(bigCounter, out));

    Message v1TrapIn2c = m;
    // Only the type changes and the version stays 2c, the same pairing that the decoder refuses as
    // BadPduType.
    v1TrapIn2c.pdu.type = SNMP_PDU_V1TRAP;
    EXPECT_FALSE(EncodeMessage(v1TrapIn2c, out));

    Message huge = m;
    // The value alone is as long as a whole datagram may be, so the headers around it push the
    // message over the limit.
    huge.pdu.bindings[0].value = octets(std::string(kMaxDatagram, 'x'));
    EXPECT_FALSE(EncodeMessage(huge, out));

    EXPECT_EQ(out, before);
}

} // namespace
} // namespace winsnmp::test

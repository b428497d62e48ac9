// The receive side's verdicts without sockets: who may send what, and the
// SNMPv1 trap translation of RFC 3584 section 3.1.
#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/OidText.h"
#include "platform/winsnmp/TrapTranslation.h"
#include "tests/winsnmp/Fixtures.h"

#include <gtest/gtest.h>

namespace winsnmp::test {
namespace {

constexpr std::uint32_t kLocal = 0x7F000001;
constexpr std::uint32_t kOtherLocal = 0x7F000002;

// A peer is known by address and port together, a trap source by its address alone. That is why
// the traps below may come from ports 40000 to 40002, while an answer from port 5001 instead of
// 5000 is a stranger's.
IntakeRules rules() {
    IntakeRules r;
    r.peers.push_back({{kLocal, 5000}, {'p', 'u', 'b', 'l', 'i', 'c'}});
    r.trapSources.push_back({kLocal, {'h', 'a', 'r', 'b', 'o', 'r'}});
    return r;
}

// Runs recorded datagrams through TakeIn and compares only the verdict. Several rows reuse one
// datagram and change the sender or the channel, so the differing verdict can be put down to that
// single change.
TEST(Intake, ChecksSenderFormKindAndCommunity) {
    // Sent from the peer, from a stranger and to the trap socket. The stranger's copy must count
    // as Stranger and not as Malformed, so the sender is judged before the form of the datagram.
    const Octets garbage = hex("de ad be ef");
    // The communities in the recordings matter: the accepted answers carry "public" and the
    // accepted traps "harbor", as rules() demands. The rows with another community pair a known
    // sender with a recording that carries a different one.
    const struct {
        const char* name;
        Channel channel;
        Octets datagram;
        Endpoint from;
        Verdict verdict;
    } rows[] = {
        {"answer from the peer",
         Channel::Answer,
         fixture("pysnmp.hex", "resp_integers"),
         {kLocal, 5000},
         Verdict::Accepted},
        {"report from the peer",
         Channel::Answer,
         fixture("pysnmp.hex", "report"),
         {kLocal, 5000},
         Verdict::Accepted},
        {"answer from another port",
         Channel::Answer,
         fixture("pysnmp.hex", "resp_integers"),
         {kLocal, 5001},
         Verdict::Stranger},
        {"answer from another address",
         Channel::Answer,
         fixture("pysnmp.hex", "resp_integers"),
         {kOtherLocal, 5000},
         Verdict::Stranger},
        {"answer with another community",
         Channel::Answer,
         fixture("netsnmp.hex", "answer_integer"),
         {kLocal, 5000},
         Verdict::BadCommunity},
        {"trap on the answer socket",
         Channel::Answer,
         fixture("pysnmp.hex", "v2_trap"),
         {kLocal, 5000},
         Verdict::Unexpected},
        {"request on the answer socket",
         Channel::Answer,
         fixture("pysnmp.hex", "get_sysuptime"),
         {kLocal, 5000},
         Verdict::Unexpected},
        {"garbage from the peer", Channel::Answer, garbage, {kLocal, 5000}, Verdict::Malformed},
        {"garbage from a stranger",
         Channel::Answer,
         garbage,
         {kOtherLocal, 5000},
         Verdict::Stranger},
        {"SNMPv3 from the peer",
         Channel::Answer,
         fixture("netsnmp.hex", "get_v3"),
         {kLocal, 5000},
         Verdict::Unsupported},
        {"SNMPv1 trap",
         Channel::Trap,
         fixture("netsnmp.hex", "trap_v1"),
         {kLocal, 40000},
         Verdict::Accepted},
        {"SNMPv2c trap",
         Channel::Trap,
         fixture("netsnmp.hex", "trap_v2c"),
         {kLocal, 40001},
         Verdict::Accepted},
        {"inform",
         Channel::Trap,
         fixture("netsnmp.hex", "inform"),
         {kLocal, 40002},
         Verdict::Accepted},
        {"trap from another loopback address",
         Channel::Trap,
         fixture("netsnmp.hex", "trap_v2c"),
         {kOtherLocal, 40000},
         Verdict::Stranger},
        {"trap with another community",
         Channel::Trap,
         fixture("pysnmp.hex", "v2_trap"),
         {kLocal, 40000},
         Verdict::BadCommunity},
        {"response on the trap socket",
         Channel::Trap,
         fixture("netsnmp.hex", "answer_integer"),
         {kLocal, 40000},
         Verdict::Unexpected},
        {"garbage on the trap socket", Channel::Trap, garbage, {kLocal, 40000}, Verdict::Malformed},
    };
    const IntakeRules r = rules();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TakeIn(row.channel, row.datagram, row.from, r).verdict, row.verdict);
    }
    // Nothing registered: every trap is a stranger's.
    EXPECT_EQ(TakeIn(Channel::Trap, fixture("netsnmp.hex", "trap_v2c"), {kLocal, 1}, IntakeRules{})
                  .verdict,
              Verdict::Stranger);
}

// Builds the value side of an expected binding. The syntax has to be set as well as the arcs,
// because the whole value is compared.
Value oidValue(std::string_view dotted) {
    Value v;
    v.syntax = SNMP_SYNTAX_OID;
    v.oid = oidOf(dotted);
    return v;
}

TEST(Intake, SnmpV1TrapArrivesInSnmpV2Form) {
    const IntakeResult result =
        TakeIn(Channel::Trap, fixture("netsnmp.hex", "trap_v1"), {kLocal, 40000}, rules());
    ASSERT_EQ(result.verdict, Verdict::Accepted);
    // Translation rewrites the bindings but leaves the PDU type, so a receiver can still tell that
    // the trap came in as SNMPv1.
    EXPECT_EQ(result.message.pdu.type, SNMP_PDU_V1TRAP);

    Value upTime;
    upTime.syntax = SNMP_SYNTAX_TIMETICKS;
    upTime.unsig = 4242;
    Value agent;
    agent.syntax = SNMP_SYNTAX_IPADDR;
    agent.octets = {127, 0, 0, 1};
    // The order is part of the check: time and notification OID first, then the trap's own
    // binding, then the sender's address and the enterprise. The notification OID is derived from
    // the enterprise ending in 42.3.3, with a 0 and the specific trap number 1 appended, which
    // gives 42.3.3.0.1.
    const std::vector<VarBind> expected = {
        {oidOf("1.3.6.1.2.1.1.3.0"), upTime},
        {oidOf("1.3.6.1.6.3.1.1.4.1.0"), oidValue("1.3.6.1.4.1.476.1.42.3.3.0.1")},
        {oidOf("1.3.6.1.4.1.476.1.42.3.3.9"), oidValue("1.3.6.1.4.1.476.1.42.3.4.7")},
        {oidOf("1.3.6.1.6.3.18.1.3.0"), agent},
        {oidOf("1.3.6.1.6.3.1.1.4.3.0"), oidValue("1.3.6.1.4.1.476.1.42.3.3")},
    };
    // Asserted, since the loop below uses the expected size to index the received bindings.
    ASSERT_EQ(result.message.pdu.bindings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.message.pdu.bindings[i].name, expected[i].name);
        EXPECT_TRUE(result.message.pdu.bindings[i].value == expected[i].value);
        EXPECT_NE(result.message.pdu.bindings[i].value.octets, result.message.community)
            << "the community must not be copied into a binding";
    }
}

// RFC 3584 section 3.1 appends snmpTrapAddress.0 and snmpTrapEnterprise.0
// only when the trap does not carry them already (a proxy may have put them
// there, and snmpTrapCommunity.0 with them); the community itself we never add.
TEST(TrapTranslation, NamesTheTrapCarriesAreNotAppendedAgain) {
    const std::string address = "1.3.6.1.6.3.18.1.3.0";
    const std::string community = "1.3.6.1.6.3.18.1.4.0";
    const std::string enterprise = "1.3.6.1.6.3.1.1.4.3.0";
    const std::string event = "1.3.6.1.4.1.476.1.42.3.3.9";
    const std::string upTime = "1.3.6.1.2.1.1.3.0";
    const std::string trapOid = "1.3.6.1.6.3.1.1.4.1.0";
    const struct {
        const char* fixture;
        std::vector<std::string> names; // of the delivered bindings, in order
        const char* address;            // the value of snmpTrapAddress.0
        const char* enterprise;         // the value of snmpTrapEnterprise.0
    } rows[] = {
        {"v1_trap_specific",
         {upTime, trapOid, event, address, enterprise},
         "0a000001",
         "1.3.6.1.4.1.476.1.42.3.3"},
        {"v1_trap_carries_address",
         {upTime, trapOid, event, address, enterprise},
         "0a090807",
         "1.3.6.1.4.1.476.1.42.3.3"},
        {"v1_trap_carries_enterprise",
         {upTime, trapOid, event, enterprise, address},
         "0a000001",
         "1.3.6.1.4.1.476.1.42.3.3.99"},
        {"v1_trap_carries_all",
         {upTime, trapOid, event, enterprise, community, address},
         "0a090807",
         "1.3.6.1.4.1.476.1.42.3.3.99"},
    };
    IntakeRules r;
    // These recordings carry "public", so the sources from rules(), which expect "harbor", would
    // turn them away.
    r.trapSources.push_back({kLocal, {'p', 'u', 'b', 'l', 'i', 'c'}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture);
        const IntakeResult result =
            TakeIn(Channel::Trap, fixture("pysnmp.hex", row.fixture), {kLocal, 40000}, r);
        ASSERT_EQ(result.verdict, Verdict::Accepted);
        std::vector<std::string> names;
        for (const VarBind& b : result.message.pdu.bindings) {
            char text[1024];
            // A name that cannot be formatted becomes "?", which matches no expected name and so
            // fails the list comparison after the loop instead of stopping here.
            names.push_back(FormatOid(b.name.data(), b.name.size(), text, sizeof text) ==
                                    std::string::npos
                                ? "?"
                                : text);
            if (names.back() == address) {
                EXPECT_EQ(toHex(b.value.octets), row.address);
            }
            if (names.back() == enterprise) {
                EXPECT_TRUE(b.value.oid == oidOf(row.enterprise));
            }
        }
        // Also backs the two value checks in the loop: they run only when their name turns up, and
        // this comparison makes sure that it did, once and in the right place.
        EXPECT_EQ(names, row.names);
    }
}

// Calls TranslateV1Trap directly, without a datagram, to cover number pairs at and beyond the
// edges of the valid range.
TEST(TrapTranslation, NotificationOidFromGenericAndSpecificTrap) {
    // Sits on the length limit: 126 arcs plus the appended 0 and the specific number make 128,
    // which is allowed. One arc more gives 129 and must be refused.
    Oid enterprise126 = oidOf("1.3");
    enterprise126.resize(126, 7);
    Oid enterprise127 = enterprise126;
    enterprise127.push_back(7);
    // Generic traps 0 to 5 map to a fixed prefix with generic + 1 as the last arc, so 3 ends in
    // 5.4, whatever the specific number or the enterprise. Generic 6 uses the enterprise instead,
    // followed by 0 and the specific number, which must not be negative there. Generic values
    // outside 0 to 6 are refused.
    const struct {
        std::int32_t generic;
        std::int32_t specific;
        Oid enterprise;
        const char* trapOid; // nullptr: refused
    } rows[] = {
        {0, 0, oidOf("1.3.6.1.4.1.9"), "1.3.6.1.6.3.1.1.5.1"},  // coldStart
        {1, 0, oidOf("1.3.6.1.4.1.9"), "1.3.6.1.6.3.1.1.5.2"},  // warmStart
        {2, 0, oidOf("1.3.6.1.4.1.9"), "1.3.6.1.6.3.1.1.5.3"},  // linkDown
        {3, 99, oidOf("1.3.6.1.4.1.9"), "1.3.6.1.6.3.1.1.5.4"}, // linkUp, specific ignored
        {4, 0, oidOf("1.3.6.1.4.1.9"), "1.3.6.1.6.3.1.1.5.5"},  // authenticationFailure
        {5, 0, oidOf("1.3.6.1.4.1.9"), "1.3.6.1.6.3.1.1.5.6"},  // egpNeighborLoss
        {6, 1, oidOf("1.3.6.1.4.1.476.1.42.3.3"), "1.3.6.1.4.1.476.1.42.3.3.0.1"},
        {6, 2, oidOf("1.3.6.1.4.1.476.1.42.3.3"), "1.3.6.1.4.1.476.1.42.3.3.0.2"},
        {6, 2147483647, oidOf("1.3.6"), "1.3.6.0.2147483647"},
        {6, -1, oidOf("1.3.6"), nullptr},
        {7, 0, oidOf("1.3.6"), nullptr},
        {-1, 0, oidOf("1.3.6"), nullptr},
        {6, 1, enterprise126, "(128 arcs)"},
        {6, 1, enterprise127, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "generic " << row.generic << " specific " << row.specific);
        Pdu trap;
        trap.type = SNMP_PDU_V1TRAP;
        trap.trap.enterprise = row.enterprise;
        trap.trap.genericTrap = row.generic;
        trap.trap.specificTrap = row.specific;
        std::vector<VarBind> out;
        // Must return false for precisely the rows without an expected OID. The output is looked
        // at only after a success.
        ASSERT_EQ(TranslateV1Trap(trap, out), row.trapOid != nullptr);
        if (row.trapOid == nullptr) {
            continue;
        }
        // The trap built here has no bindings of its own, so just the time, the notification OID,
        // the address and the enterprise remain, in that order.
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[1].name, kSnmpTrapOid0);
        // The expected text of this row is a label and not an OID, so it must not reach oidOf();
        // the number of arcs is compared instead.
        if (row.enterprise.size() == 126) {
            EXPECT_EQ(out[1].value.oid.size(), 128u);
        } else {
            EXPECT_EQ(out[1].value.oid, oidOf(row.trapOid));
        }
        // The enterprise is passed on unchanged, even for generic traps whose notification OID
        // does not contain it.
        EXPECT_EQ(out[3].value.oid, row.enterprise);
    }
}

} // namespace
} // namespace winsnmp::test

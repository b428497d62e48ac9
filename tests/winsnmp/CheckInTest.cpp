// The receive thread keeps or drops a datagram by CheckIn, which walks the
// message without keeping it; the caller decodes what was kept with TakeIn
// when it takes it. The two must agree on every datagram: a datagram that
// CheckIn keeps and TakeIn refuses is counted as accepted and then lost, one
// that CheckIn drops and TakeIn would take is a trap the operator never sees.
#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/MessageCodec.h"
#include "tests/winsnmp/Fixtures.h"
#include "tests/winsnmp/Protos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace winsnmp::test {
namespace {

constexpr Endpoint kAgent{0x7F000001, 161};

IntakeRules Rules() {
    IntakeRules rules;
    rules.peers.push_back({kAgent, {'p', 'u', 'b', 'l', 'i', 'c'}});
    rules.trapSources.push_back({kAgent.address, {'p', 'u', 'b', 'l', 'i', 'c'}});
    return rules;
}

// Counts how the datagrams went, so that a test also shows that its inputs
// reach both sides of each check.
struct Tally {
    std::size_t decoded = 0;
    std::size_t refused = 0;
    std::size_t accepted = 0;
};

void ExpectSameJudgement(Bytes datagram, const IntakeRules& rules, Tally& tally) {
    Message message;
    MessageHead head;
    const DecodeError decoded = DecodeMessage(datagram, message);
    ASSERT_EQ(CheckMessage(datagram, head), decoded) << ToString(decoded);
    if (decoded == DecodeError::None) {
        ++tally.decoded;
        EXPECT_EQ(head.version, message.version);
        EXPECT_TRUE(std::ranges::equal(head.community, message.community));
        EXPECT_EQ(head.pduType, message.pdu.type);
        EXPECT_EQ(head.requestId, message.pdu.requestId);
        if (message.pdu.type == SNMP_PDU_V1TRAP) {
            EXPECT_EQ(head.enterpriseLength, message.pdu.trap.enterprise.size());
        }
    } else {
        ++tally.refused;
    }
    for (const Channel channel : {Channel::Answer, Channel::Trap}) {
        const IntakeResult taken = TakeIn(channel, datagram, kAgent, rules);
        const IntakeCheck checked = CheckIn(channel, datagram, kAgent, rules);
        ASSERT_EQ(checked.verdict, taken.verdict) << ToString(taken.error);
        ASSERT_EQ(checked.error, taken.error);
        tally.accepted += taken.verdict == Verdict::Accepted ? 1 : 0;
    }
}

std::vector<Octets> RecordedDatagrams() {
    std::vector<Octets> all;
    for (const char* file : {"pysnmp.hex", "netsnmp.hex"}) {
        for (auto& row : fixtureRows(file)) {
            all.push_back(std::move(row.second));
        }
    }
    return all;
}

// Every cut, one byte more, and every octet changed in ways that reach the
// decoder's checks: lengths one off, tags and integers turned negative or
// into a long form, sub-identifiers padded.
TEST(CheckIn, AgreesWithTheDecoderOnEveryChangeOfARecordedMessage) {
    const IntakeRules rules = Rules();
    Tally tally;
    for (const Octets& wire : RecordedDatagrams()) {
        for (std::size_t cut = 0; cut < wire.size(); ++cut) {
            ExpectSameJudgement(Bytes(wire.data(), cut), rules, tally);
        }
        Octets longer = wire;
        longer.push_back(0);
        ExpectSameJudgement(longer, rules, tally);
        for (std::size_t at = 0; at < wire.size(); ++at) {
            const std::uint8_t b = wire[at];
            for (const std::uint8_t to :
                 {std::uint8_t(b + 1), std::uint8_t(b - 1), std::uint8_t(0), std::uint8_t(0x7F),
                  std::uint8_t(0x80), std::uint8_t(0x81), std::uint8_t(0xFF)}) {
                Octets changed = wire;
                changed[at] = to;
                ExpectSameJudgement(changed, rules, tally);
                if (HasFatalFailure()) {
                    FAIL() << "at octet " << at << " of " << toHex(wire);
                }
            }
        }
    }
    EXPECT_GT(tally.decoded, 1000u);
    EXPECT_GT(tally.refused, 1000u);
    EXPECT_GT(tally.accepted, 100u);
}

// Definite lengths up to 65535, as the traps below need.
Octets Tlv(std::uint8_t tag, const Octets& contents) {
    Octets out{tag};
    const std::size_t size = contents.size();
    if (size < 0x80) {
        out.push_back(static_cast<std::uint8_t>(size));
    } else {
        out.insert(out.end(), {0x82, static_cast<std::uint8_t>(size >> 8),
                               static_cast<std::uint8_t>(size & 0xFF)});
    }
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

Octets V1Trap(const Octets& enterprise, const char* genericAndSpecific) {
    Octets pdu = Tlv(0x06, enterprise);
    const Octets fields =
        hex(std::string("40 04 7f 00 00 01 ") + genericAndSpecific + " 43 01 00 30 00");
    pdu.insert(pdu.end(), fields.begin(), fields.end());
    Octets body = hex("02 01 00 04 06 70 75 62 6c 69 63");
    const Octets trap = Tlv(0xA4, pdu);
    body.insert(body.end(), trap.begin(), trap.end());
    return Tlv(0x30, body);
}

// SNMPv1 traps whose fields make no notification are dropped by both, though
// the message itself is well formed.
TEST(CheckIn, RefusesTheTrapsThatCannotBeTranslated) {
    Octets enterprise127 = hex("2b"); // 1.3, then 125 more arcs
    for (int i = 0; i < 125; ++i) {
        enterprise127.push_back(1);
    }
    Octets enterprise126(enterprise127.begin(), enterprise127.end() - 1);
    const struct {
        const char* name;
        Octets datagram;
        Verdict verdict;
    } rows[] = {
        {"linkUp", V1Trap(hex("2b 06 01 04 01"), "02 01 03 02 01 00"), Verdict::Accepted},
        {"generic-trap 7", V1Trap(hex("2b 06 01 04 01"), "02 01 07 02 01 00"), Verdict::Malformed},
        {"generic-trap -1", V1Trap(hex("2b 06 01 04 01"), "02 01 ff 02 01 00"), Verdict::Malformed},
        {"enterpriseSpecific -1", V1Trap(hex("2b 06 01 04 01"), "02 01 06 02 01 ff"),
         Verdict::Malformed},
        {"enterpriseSpecific 5", V1Trap(hex("2b 06 01 04 01"), "02 01 06 02 01 05"),
         Verdict::Accepted},
        {"enterprise of 127 arcs", V1Trap(enterprise127, "02 01 06 02 01 05"), Verdict::Malformed},
        {"enterprise of 126 arcs", V1Trap(enterprise126, "02 01 06 02 01 05"), Verdict::Accepted},
        {"enterprise of 127 arcs, generic", V1Trap(enterprise127, "02 01 00 02 01 00"),
         Verdict::Accepted},
    };
    const IntakeRules rules = Rules();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const IntakeCheck checked = CheckIn(Channel::Trap, row.datagram, kAgent, rules);
        EXPECT_EQ(checked.verdict, row.verdict);
        EXPECT_EQ(TakeIn(Channel::Trap, row.datagram, kAgent, rules).verdict, row.verdict);
        if (row.verdict == Verdict::Malformed) {
            EXPECT_EQ(checked.error, DecodeError::BadTrapField);
        }
    }
}

TEST(CheckIn, AgreesWithTheDecoderOnTheFuzzCorpora) {
    const IntakeRules rules = Rules();
    Tally tally;
    std::size_t files = 0;
    for (const char* folder : {"decoder", "receive"}) {
        const std::filesystem::path corpus =
            std::filesystem::path(AGENTMON_SOURCE_DIR) / "tests/fuzz" / folder / "corpus";
        for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const Octets bytes{std::istreambuf_iterator<char>(in), {}};
            SCOPED_TRACE(entry.path().string());
            ExpectSameJudgement(bytes, rules, tally);
            ++files;
        }
    }
    EXPECT_GT(files, 20u);
    EXPECT_GT(tally.decoded, 5u);
}

TEST(CheckIn, AgreesWithTheDecoderOnEveryProtosPacket) {
    if (const std::string absent = protosAbsence(); !absent.empty()) {
        GTEST_SKIP() << absent;
    }
    std::string error;
    const std::vector<Octets> payloads = allProtosPayloads(error);
    ASSERT_TRUE(error.empty()) << error;
    const IntakeRules rules = Rules();
    Tally tally;
    for (const Octets& payload : payloads) {
        ExpectSameJudgement(payload, rules, tally);
        if (HasFatalFailure()) {
            FAIL() << toHex(payload);
        }
    }
    EXPECT_GT(tally.accepted, 1000u);
    EXPECT_GT(tally.refused, 1000u);
}

} // namespace
} // namespace winsnmp::test

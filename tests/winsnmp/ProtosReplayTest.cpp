// Every packet of the PROTOS c06-snmpv1 trap suites replayed at the trap
// intake (decoder, sender and community checks, SNMPv1 translation), as if
// from the registered agent with community "public". Prints the verdicts.
#include "platform/winsnmp/Intake.h"
#include "tests/winsnmp/Protos.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace winsnmp::test {
namespace {

const char* verdictName(Verdict v) {
    switch (v) {
    case Verdict::Accepted:
        return "delivered";
    case Verdict::Malformed:
        return "dropped: malformed";
    case Verdict::Unsupported:
        return "dropped: unsupported version";
    case Verdict::Stranger:
        return "dropped: stranger";
    case Verdict::BadCommunity:
        return "dropped: wrong community";
    case Verdict::Unexpected:
        return "dropped: unexpected PDU";
    case Verdict::UnknownUser:
    case Verdict::WrongDigest:
    case Verdict::NotInTimeWindow:
    case Verdict::DecryptionError:
    case Verdict::UnknownEngine:
    case Verdict::UnsupportedLevel:
    case Verdict::WrongVersion:
        return "dropped: refused by the security model";
    }
    return "?";
}

TEST(ProtosReplay, EveryTrapPacketGetsAVerdict) {
    if (const std::string absent = protosAbsence(); !absent.empty()) {
        GTEST_SKIP() << absent;
    }
    IntakeRules rules;
    rules.trapSources.push_back({0x7F000001, {'p', 'u', 'b', 'l', 'i', 'c'}});
    for (const ProtosSuite& suite : protosTrapSuites()) {
        SCOPED_TRACE(suite.file);
        std::string error;
        const std::vector<Octets> payloads = protosPayloads(suite, error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_EQ(payloads.size(), suite.packets);
        std::map<std::string, std::size_t> counts;
        std::size_t delivered = 0;
        for (const Octets& payload : payloads) {
            const IntakeResult r = TakeIn(Channel::Trap, payload, {0x7F000001, 40000}, rules);
            std::string key = verdictName(r.verdict);
            if (r.verdict == Verdict::Malformed || r.verdict == Verdict::Unsupported) {
                key += std::string(" (") + ToString(r.error) + ")";
            }
            ++counts[key];
            if (r.verdict == Verdict::Accepted) {
                ++delivered;
                // What gets through is in the translated form the callers expect.
                ASSERT_GE(r.message.pdu.bindings.size(), 4u);
                EXPECT_EQ(r.message.pdu.bindings[1].value.syntax, SNMP_SYNTAX_OID);
            }
        }
        std::printf("%s: %zu packets, %zu delivered, %zu dropped\n", suite.file, payloads.size(),
                    delivered, payloads.size() - delivered);
        for (const auto& [key, count] : counts) {
            std::printf("  %-50s %6zu\n", key.c_str(), count);
        }
    }
}

} // namespace
} // namespace winsnmp::test

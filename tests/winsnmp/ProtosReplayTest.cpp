// Every packet of the PROTOS c06-snmpv1 trap suites replayed at the trap
// intake (decoder, sender and community checks, SNMPv1 translation), as if
// from the registered agent with community "public". Prints the verdicts.
#include "platform/winsnmp/Intake.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <zlib.h>

namespace winsnmp::test {
namespace {

Octets gunzip(const std::string& path) {
    Octets out;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return out;
    }
    std::uint8_t chunk[1 << 16];
    int got = 0;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) {
        out.insert(out.end(), chunk, chunk + got);
    }
    gzclose(file);
    return out;
}

std::uint32_t le32(const Octets& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// UDP payloads of an Ethernet pcap (classic format, little-endian).
std::vector<Octets> udpPayloads(const Octets& pcap) {
    std::vector<Octets> payloads;
    if (pcap.size() < 24 || le32(pcap, 0) != 0xA1B2C3D4 || le32(pcap, 20) != 1) {
        ADD_FAILURE() << "not a little-endian Ethernet pcap";
        return payloads;
    }
    std::size_t at = 24;
    while (at + 16 <= pcap.size()) {
        const std::size_t captured = le32(pcap, at + 8);
        at += 16;
        if (captured > pcap.size() - at) {
            ADD_FAILURE() << "record cut off at " << at;
            break;
        }
        const std::uint8_t* frame = pcap.data() + at;
        at += captured;
        if (captured < 14 + 20 + 8 || frame[12] != 0x08 || frame[13] != 0x00) {
            ADD_FAILURE() << "frame without IPv4";
            continue;
        }
        const std::uint8_t* ip = frame + 14;
        const std::size_t ipHeader = (ip[0] & 0x0Fu) * 4u;
        if (ip[9] != 17 || 14 + ipHeader + 8 > captured) {
            ADD_FAILURE() << "frame without UDP";
            continue;
        }
        const std::uint8_t* udp = ip + ipHeader;
        const std::size_t udpLength = std::size_t{udp[4]} << 8 | udp[5];
        const std::size_t available = captured - 14 - ipHeader - 8;
        const std::size_t length = udpLength >= 8 ? std::min(udpLength - 8, available) : 0;
        payloads.emplace_back(udp + 8, udp + 8 + length);
    }
    return payloads;
}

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
    }
    return "?";
}

TEST(ProtosReplay, EveryTrapPacketGetsAVerdict) {
    IntakeRules rules;
    rules.trapSources.push_back({0x7F000001, {'p', 'u', 'b', 'l', 'i', 'c'}});
    const struct {
        const char* file;
        std::size_t packets;
    } suites[] = {{"c06-snmpv1-trap-app-r1.pcap.gz", 15323},
                  {"c06-snmpv1-trap-enc-r1.pcap.gz", 8774}};
    for (const auto& suite : suites) {
        SCOPED_TRACE(suite.file);
        const Octets pcap = gunzip(std::string(AGENTMON_PROTOS_DIR) + "/" + suite.file);
        ASSERT_FALSE(pcap.empty()) << "cannot read " << suite.file;
        const std::vector<Octets> payloads = udpPayloads(pcap);
        EXPECT_EQ(payloads.size(), suite.packets);
        std::map<std::string, std::size_t> counts;
        std::size_t delivered = 0;
        for (const Octets& payload : payloads) {
            const IntakeResult r = takeIn(Channel::Trap, payload, {0x7F000001, 40000}, rules);
            std::string key = verdictName(r.verdict);
            if (r.verdict == Verdict::Malformed || r.verdict == Verdict::Unsupported) {
                key += std::string(" (") + toString(r.error) + ")";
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

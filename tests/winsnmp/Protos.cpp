#include "tests/winsnmp/Protos.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <zlib.h>

namespace winsnmp::test {

namespace {

bool gunzip(const std::string& path, Octets& out) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::vector<std::uint8_t> chunk(1 << 16);
    int got = 0;
    while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
        out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    }
    // gzread gives 0 at the end of the data and a negative number on an error.
    const bool clean = got == 0;
    gzclose(file);
    return clean;
}

std::uint32_t le32(const Octets& b, std::size_t at) {
    // Bytes D4 C3 B2 A1 give 0xA1B2C3D4. Each byte is widened first, because shifting a promoted
    // int by 24 could reach its sign bit.
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// UDP payloads of a classic little-endian Ethernet pcap.
bool udpPayloads(const Octets& pcap, std::vector<Octets>& payloads, std::string& error) {
    // The size test comes first, as le32 does no bounds check. The file header is 24 bytes, with
    // the link type at 20, where 1 is Ethernet.
    if (pcap.size() < 24 || le32(pcap, 0) != 0xA1B2C3D4 || le32(pcap, 20) != 1) {
        error = "not a little-endian Ethernet pcap";
        return false;
    }
    std::size_t at = 24;
    while (at + 16 <= pcap.size()) {
        const std::size_t captured = le32(pcap, at + 8);
        at += 16;
        // The loop condition keeps at within the file, so this subtraction cannot wrap as a sum
        // might.
        if (captured > pcap.size() - at) {
            error = "record cut off at " + std::to_string(at);
            return false;
        }
        const std::uint8_t* frame = pcap.data() + at;
        at += captured;
        if (captured < 14 + 20 + 8 || frame[12] != 0x08 || frame[13] != 0x00) {
            error = "frame without IPv4 at " + std::to_string(at);
            return false;
        }
        const std::uint8_t* ip = frame + 14;
        // The low four bits count 32-bit words: 0x45 gives 5, so 20 bytes.
        const std::size_t ipHeader = (ip[0] & 0x0Fu) * 4u;
        // IP options can make the header longer than the 20 bytes assumed above, so the room for
        // UDP is checked again.
        if (ip[9] != 17 || 14 + ipHeader + 8 > captured) {
            error = "frame without UDP at " + std::to_string(at);
            return false;
        }
        const std::uint8_t* udp = ip + ipHeader;
        const std::size_t udpLength = std::size_t{udp[4]} << 8 | udp[5];
        const std::size_t available = captured - 14 - ipHeader - 8;
        // Ethernet padding is left out: a 60-byte frame with UDP length 12 has 18 bytes available
        // but yields 4. A length field that claims too much is cut to what was captured, and one
        // below 8 yields an empty payload.
        const std::size_t length = udpLength >= 8 ? std::min(udpLength - 8, available) : 0;
        payloads.emplace_back(udp + 8, udp + 8 + length);
    }
    return true;
}

} // namespace

const std::vector<ProtosSuite>& protosTrapSuites() {
    static const std::vector<ProtosSuite> suites = {{"c06-snmpv1-trap-app-r1.pcap.gz", 15323},
                                                    {"c06-snmpv1-trap-enc-r1.pcap.gz", 8774}};
    return suites;
}

std::vector<Octets> protosPayloads(const ProtosSuite& suite, std::string& error) {
    const std::string path = std::string(AGENTMON_PROTOS_DIR) + "/" + suite.file;
    Octets pcap;
    std::vector<Octets> payloads;
    if (!gunzip(path, pcap)) {
        error = "cannot read " + path;
        return {};
    }
    if (!udpPayloads(pcap, payloads, error)) {
        // The parentheses make one operand a std::string; two C strings cannot be added.
        error = suite.file + (": " + error);
        return {};
    }
    return payloads;
}

std::string protosAbsence() {
    std::error_code error;
    if (std::filesystem::is_directory(AGENTMON_PROTOS_DIR, error)) {
        return {};
    }
    return "the PROTOS trap captures are not here: no folder " +
           std::filesystem::path(AGENTMON_PROTOS_DIR).lexically_normal().string() +
           " (shared/testdata/protos beside the checkout)";
}

std::vector<Octets> allProtosPayloads(std::string& error) {
    std::vector<Octets> all;
    for (const ProtosSuite& suite : protosTrapSuites()) {
        std::vector<Octets> payloads = protosPayloads(suite, error);
        // One unreadable suite empties the whole result, so a caller never gets half the packets.
        if (payloads.empty()) {
            return {};
        }
        all.insert(all.end(), std::make_move_iterator(payloads.begin()),
                   std::make_move_iterator(payloads.end()));
    }
    return all;
}

} // namespace winsnmp::test

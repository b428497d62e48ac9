/*
 * Turns hex text into octets and back, and looks up recorded datagrams by name. A lookup reads the
 * whole file again through fixtureRows(), which decodes each row with hex(), and then picks the
 * first row whose name matches. Problems are reported as test failures while an ordinary value is
 * still returned, so the calling test runs on.
 */
#include "tests/winsnmp/Fixtures.h"

#include "platform/winsnmp/OidText.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace winsnmp::test {

Octets hex(std::string_view text) {
    Octets out;
    // Holds the first digit of a pair, or -1 between pairs. "3 0" still gives 0x30, since skipped
    // characters leave it alone; a last digit without a partner adds no byte.
    int high = -1;
    for (const char c : text) {
        int nibble = -1;
        if (c >= '0' && c <= '9') {
            nibble = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            nibble = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            nibble = c - 'A' + 10;
        } else {
            continue;
        }
        if (high < 0) {
            high = nibble;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + nibble));
            high = -1;
        }
    }
    return out;
}

std::string toHex(const Octets& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<std::pair<std::string, Octets>> fixtureRows(const std::string& file) {
    std::ifstream in(std::string(AGENTMON_WINSNMP_FIXTURES) + "/" + file);
    EXPECT_TRUE(in.good()) << "cannot read fixture file " << file;
    std::vector<std::pair<std::string, Octets>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Splits at white space, so the hex bytes of a row must be written without blanks.
        std::istringstream fields(line);
        std::string name;
        std::string bytes;
        fields >> name >> bytes;
        rows.emplace_back(name, hex(bytes));
    }
    return rows;
}

Octets fixture(const std::string& file, const std::string& name) {
    for (auto& [rowName, bytes] : fixtureRows(file)) {
        if (rowName == name) {
            return bytes;
        }
    }
    ADD_FAILURE() << "no fixture " << name << " in " << file;
    return {};
}

Oid oidOf(std::string_view dotted) {
    Oid oid;
    EXPECT_TRUE(ParseOid(dotted, oid)) << dotted;
    return oid;
}

} // namespace winsnmp::test

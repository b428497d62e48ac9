// OID and entity texts: what SnmpStrToOid accepts and what SnmpOidToStr writes.
#include "platform/winsnmp/OidText.h"
#include "core/TrapOids.h"
#include "platform/winsnmp/TrapTranslation.h"
#include "platform/winsnmp/WinSnmp.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks the conversions between OID or address texts and their numbers, mostly through tables of
// inputs and expected results. An accepted OID is written back and must give the same text, so
// parser and writer are held to one spelling. The writer is then tried with buffers too small,
// exact and roomy, and must neither write past the given size nor leave an old text after a
// failure. The last test ties the layer's OID constants to the texts used above it.
std::string arcs(int count) {
    std::string text = "1.3";
    for (int i = 2; i < count; ++i) {
        text += "." + std::to_string(i);
    }
    return text;
}

TEST(SnmpStrToOid, AcceptsStrictDottedDecimalOnly) {
    // The rows mark the limits: two to 128 arcs, each at most 4294967295, a first arc of 0 to 2,
    // and a second of at most 39 unless the first is 2. Leading zeros, signs, blanks and names are
    // refused.
    const struct {
        std::string text;
        smiUINT32 length; // 0: refused
    } rows[] = {
        {"1.3.6.1.2.1.1.3.0", 9},
        {"0.0", 2},
        {"0.39", 2},
        {"1.39.4294967295", 3},
        {"2.40", 2},
        {"2.4294967295", 2},
        {"1.3.6.1.4.1.476.1.42.3.3.0.1", 13},
        {arcs(128), 128},
        {arcs(129), 0},
        {"1.3.4294967296", 0},
        {"1.3.99999999999", 0},
        {".1.3.6.1", 0}, // leading dot: see OidText.h
        {"1.3.6.1.", 0},
        {"1..3", 0},
        {"1", 0},
        {"", 0},
        {"3.1", 0},
        {"0.40", 0},
        {"1.40", 0},
        {"1.3.06", 0},
        {"1.3 .6", 0},
        {" 1.3.6", 0},
        {"1.3.6 ", 0},
        {"1.3.-6", 0},
        {"1.3.+6", 0},
        {"1.3.6a", 0},
        {"iso.3.6", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("\"" + row.text + "\"");
        // The length starts at 77 so that a refusal which leaves the descriptor untouched is
        // noticed; it must come back as 0.
        smiOID oid{77, nullptr};
        EXPECT_EQ(SnmpStrToOid(row.text.c_str(), &oid), row.length);
        EXPECT_EQ(oid.len, row.length);
        if (row.length != 0) {
            char buffer[1024];
            // The writer's result counts the terminating NUL, so "0.0" yields 4.
            EXPECT_EQ(SnmpOidToStr(&oid, sizeof buffer, buffer), row.text.size() + 1);
            EXPECT_EQ(std::string(buffer), row.text);
            // A successful parse hands out memory for the arcs, which the caller has to release.
            EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_OID, &oid), SNMPAPI_SUCCESS);
        } else {
            EXPECT_EQ(oid.ptr, nullptr);
        }
    }
    smiOID oid{};
    EXPECT_EQ(SnmpStrToOid(nullptr, &oid), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpStrToOid("1.3", nullptr), SNMPAPI_FAILURE);
}

TEST(SnmpOidToStr, FailsCleanlyWhenTheTextDoesNotFit) {
    smiUINT32 arcsOf[] = {1, 3, 6, 4294967295u};
    const smiOID oid{4, arcsOf};
    const std::string text = "1.3.6.4294967295";
    // Up to room for four arcs of ten digits each, which takes a shorter way.
    for (smiUINT32 size = 0; size <= 4 * 11 + 1; ++size) {
        SCOPED_TRACE(size);
        char buffer[64];
        // The filler shows both kinds of stray write: an old text left at the front and bytes
        // changed beyond the size.
        std::memset(buffer, 'Z', sizeof buffer);
        const SNMPAPI_STATUS result = SnmpOidToStr(&oid, size, buffer);
        // The text has 16 characters, so size 16 still fails and 17 is the first that succeeds.
        if (size >= text.size() + 1) {
            EXPECT_EQ(result, text.size() + 1);
            EXPECT_EQ(std::string(buffer), text);
        } else {
            EXPECT_EQ(result, SNMPAPI_FAILURE);
            // With size 0 not even the terminator may be written; the loop below then expects the
            // filler from the first byte on.
            if (size > 0) {
                EXPECT_EQ(buffer[0], '\0') << "an old text must not survive a failure";
            }
        }
        for (std::size_t i = size; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], 'Z') << "written past the size given, at " << i;
        }
    }
    char buffer[8];
    const smiOID none{0, nullptr};
    EXPECT_EQ(SnmpOidToStr(&none, sizeof buffer, buffer), SNMPAPI_FAILURE);
    // One arc more than the 128 that the parser accepts.
    smiUINT32 many[129] = {1, 3};
    const smiOID tooLong{129, many};
    EXPECT_EQ(SnmpOidToStr(&tooLong, sizeof buffer, buffer), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpOidToStr(nullptr, sizeof buffer, buffer), SNMPAPI_FAILURE);
}

// Every count of digits an arc can have, at both edges of it, in every place
// of the text, and the longest text of all in a buffer exactly its size: the
// text is the numbers in full, as the MIB file and the Events list spell them.
TEST(SnmpOidToStr, WritesEveryArcInFullWhateverItsDigits) {
    std::vector<smiUINT32> values = {0, 4294967295u};
    // The counter has 64 bits because the last step reaches 10^10, which 32 bits cannot hold.
    for (std::uint64_t power = 10; power <= 1'000'000'000; power *= 10) {
        // For 100 this adds 99, 100 and 101, covering the change from two digits to three.
        for (const std::uint64_t value : {power - 1, power, power + 1}) {
            values.push_back(static_cast<smiUINT32>(value));
        }
    }
    std::vector<smiUINT32> all = {1, 3};
    all.insert(all.end(), values.begin(), values.end());
    // The values stand first in a row and then again with a one-digit 7 after each, so their
    // neighbours differ in length.
    for (smiUINT32 value : values) {
        all.insert(all.end(), {value, 7});
    }
    // The 89 arcs so far are filled up to the limit of 128 with 39 of the largest value.
    all.resize(128, 4294967295u);
    std::string text;
    for (const smiUINT32 arc : all) {
        text += (text.empty() ? "" : ".") + std::to_string(arc);
    }
    const smiOID oid{static_cast<smiUINT32>(all.size()), all.data()};
    std::vector<char> exact(text.size() + 1, 'Z');
    EXPECT_EQ(SnmpOidToStr(&oid, static_cast<smiUINT32>(exact.size()), exact.data()),
              text.size() + 1);
    EXPECT_EQ(std::string(exact.data()), text);
    // With room for 128 arcs of ten digits, as a caller's large buffer has.
    std::vector<char> roomy(128 * 11, 'Z');
    EXPECT_EQ(SnmpOidToStr(&oid, static_cast<smiUINT32>(roomy.size()), roomy.data()),
              text.size() + 1);
    EXPECT_EQ(std::string(roomy.data()), text);
    // One byte short. The buffer still holds the good text from above, so the empty first byte
    // shows that the failure cleared it.
    EXPECT_EQ(SnmpOidToStr(&oid, static_cast<smiUINT32>(exact.size() - 1), exact.data()),
              SNMPAPI_FAILURE);
    EXPECT_EQ(exact[0], '\0');
}

TEST(EntityText, ExactlyFourDecimalNumbers) {
    const struct {
        const char* text;
        bool ok;
        std::uint32_t address;
    } rows[] = {
        {"127.0.0.1", true, 0x7F000001},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFF},
        {"192.168.254.100", true, 0xC0A8FE64},
        {"256.0.0.1", false, 0},
        {"127.0.0", false, 0},
        {"127.0.0.1.5", false, 0},
        {"127.0.0.01", false, 0},
        {"127.0.0.1 ", false, 0},
        {" 127.0.0.1", false, 0},
        {"127..0.1", false, 0},
        {"0x7f.0.0.1", false, 0},
        {"2130706433", false, 0},
        {"localhost", false, 0},
        {"", false, 0},
        {"1.2.3.-4", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::uint32_t address = 0;
        EXPECT_EQ(winsnmp::ParseIpv4(row.text, address), row.ok);
        // The address is compared only after success; what a refusal leaves in it is not laid down
        // here.
        if (row.ok) {
            EXPECT_EQ(address, row.address);
        }
    }
}

// The layer adds and reads these bindings by their arcs, the program above
// compares them as text: both must name the same objects.
TEST(TrapOids, TheLayersArcsAreTheTextsTheProgramCompares) {
    const struct {
        const winsnmp::Oid& arcs;
        const char* text;
    } cases[] = {
        {winsnmp::kSnmpTrapOid0, kSnmpTrapOid},
        {winsnmp::kSnmpTrapEnterprise0, kSnmpTrapEnterpriseOid},
        {winsnmp::kSnmpTrapCommunity0, kSnmpTrapCommunityOid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[256];
        // Must be fatal, because after a failure the comparison below would read a buffer without
        // a proper text.
        ASSERT_NE(winsnmp::FormatOid(c.arcs.data(), c.arcs.size(), text, sizeof text),
                  std::string::npos);
        EXPECT_STREQ(text, c.text);
    }
}

} // namespace

// The peers the end-to-end tests rely on behave as the tests assume.
#include "tests/support/Loopback.h"
#include "tests/support/SnmpPeers.h"

#include <gtest/gtest.h>

namespace {

// Takes one agent through start, stop and restart. The dialog tests depend on the unchanged port,
// since their session is not opened again after a restart.
TEST(Snmpd, AnswersItsCommunityOnlyAndComesBackOnTheSamePort) {
    kit::Snmpd agent;
    ASSERT_TRUE(agent.Start()) << agent.Log();
    std::string value;
    ASSERT_TRUE(kit::SnmpGet(agent.Port(), kit::kCommunity, "1.3.6.1.2.1.1.5.0", &value));
    EXPECT_EQ(value, "STRING: \"agentmon-demo\"");
    // The agent does not answer an unknown community, so snmpget runs into its timeout and fails.
    EXPECT_FALSE(kit::SnmpGet(agent.Port(), "stranger", "1.3.6.1.2.1.1.5.0"));

    const auto port = agent.Port();
    agent.Stop();
    EXPECT_FALSE(agent.Running());
    // Shows that the process is really gone and not merely forgotten by the object.
    EXPECT_FALSE(kit::SnmpGet(port, kit::kCommunity, "1.3.6.1.2.1.1.5.0"));

    ASSERT_TRUE(agent.Start()) << agent.Log();
    EXPECT_EQ(agent.Port(), port);
    EXPECT_TRUE(kit::SnmpGet(port, kit::kCommunity, "1.3.6.1.2.1.1.5.0"));
}

TEST(SendTrap, BothVersionsCarryTheCommunityAndEveryEventOid) {
    struct Case {
        kit::TrapVersion version;
        char versionByte; // SNMPv1 is 0, SNMPv2c is 1
    };
    // The BER body of 1.3.6.1.4.1.476.1.42.3.4.1.2 (476 takes two bytes).
    const std::string event("\x2b\x06\x01\x04\x01\x83\x5c\x01\x2a\x03\x04\x01\x02", 13);
    for (const Case& c : {Case{kit::TrapVersion::V1, 0}, Case{kit::TrapVersion::V2c, 1}}) {
        // Printed as an int, because the characters 0 and 1 are not printable.
        SCOPED_TRACE(static_cast<int>(c.versionByte));
        kit::UdpPeer listener;
        ASSERT_TRUE(kit::SendTrap(c.version, listener.Port(), kit::kCommunity, 2,
                                  {"1.3.6.1.4.1.476.1.42.3.4.1.2"}));
        const auto received = listener.Receive();
        const std::string datagram =
            received ? std::string(received->bytes.begin(), received->bytes.end()) : std::string();
        // Keeps substr below within the data when nothing arrived.
        ASSERT_GT(datagram.size(), 8u);
        // Bytes 0 and 1 are the outer sequence's tag and its one-byte length. The version follows
        // as an integer of length 1.
        EXPECT_EQ(datagram.substr(2, 3), std::string("\x02\x01", 2) + c.versionByte);
        // The community is a string with tag 4 and length 6, sent as plain text.
        EXPECT_NE(datagram.find("\x04\x06harbor"), std::string::npos);
        // Named twice: as the binding's name and as its OID value.
        const auto first = datagram.find(event);
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(datagram.find(event, first + 1), std::string::npos);
    }
}

} // namespace

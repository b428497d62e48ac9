// The peers the end-to-end tests rely on behave as the tests assume.
#include "platform/winsnmp/MessageCodec.h"
#include "tests/support/Loopback.h"
#include "tests/support/SnmpPeers.h"
#include "tests/support/Storm.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The stop and restart in the middle matter to tests that hold on to a port while their agent goes
// away and returns.
TEST(Snmpd, AnswersItsCommunityOnlyAndComesBackOnTheSamePort) {
    kit::Snmpd agent;
    ASSERT_TRUE(agent.Start()) << agent.Log();
    std::string value;
    ASSERT_TRUE(kit::SnmpGet(agent.Port(), kit::kCommunity, "1.3.6.1.2.1.1.5.0", &value));
    // The text comes from the agent's configuration, so changing the system name there breaks this
    // line.
    EXPECT_EQ(value, "STRING: \"agentmon-demo\"");
    EXPECT_FALSE(kit::SnmpGet(agent.Port(), "stranger", "1.3.6.1.2.1.1.5.0"));

    // Saved before Stop, so that the later checks compare with the first run's port.
    const auto port = agent.Port();
    agent.Stop();
    EXPECT_FALSE(agent.Running());
    // Asks the port itself, so the check does not rest on Running() alone.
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
    // A listener is created in each round, so a datagram of the first version can't be taken for
    // one of the second.
    for (const Case& c : {Case{kit::TrapVersion::V1, 0}, Case{kit::TrapVersion::V2c, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.versionByte));
        kit::UdpPeer listener;
        ASSERT_TRUE(kit::SendTrap(c.version, listener.Port(), kit::kCommunity, 2,
                                  {"1.3.6.1.4.1.476.1.42.3.4.1.2"}));
        const auto received = listener.Receive();
        const std::string datagram =
            received ? std::string(received->bytes.begin(), received->bytes.end()) : std::string();
        // Stops here when nothing was received, since datagram is then empty and substr(2, 3)
        // would throw.
        ASSERT_GT(datagram.size(), 8u);
        // Bytes 0 and 1 are the outer SEQUENCE tag and its length, which fits one byte while the
        // content stays below 128 bytes. The version follows as INTEGER (02), length 1 and value,
        // so SNMPv2c reads 02 01 01.
        EXPECT_EQ(datagram.substr(2, 3), std::string("\x02\x01", 2) + c.versionByte);
        // An OCTET STRING is tag 04, then the length, here 6 for the six letters, then the text.
        EXPECT_NE(datagram.find("\x04\x06harbor"), std::string::npos);
        // Named twice: as the binding's name and as its OID value.
        const auto first = datagram.find(event);
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(datagram.find(event, first + 1), std::string::npos);
    }
}

// The third trap goes out with another community. SendTrap still succeeds for it, because a trap
// gets no answer that could tell the sender of the refusal.
TEST(Snmptrapd, LogsOneLineForEachTrapOfItsCommunity) {
    if (!kit::Snmptrapd::Installed()) {
        GTEST_SKIP() << "snmptrapd is not installed (scripts/setup installs it)";
    }
    kit::Snmptrapd daemon;
    ASSERT_TRUE(daemon.Start());
    // The daemon's own start messages must not count as traps.
    EXPECT_EQ(daemon.Logged(), 0u);
    const char* event = "1.3.6.1.4.1.476.1.42.3.4.1.1";
    ASSERT_TRUE(kit::SendTrap(kit::TrapVersion::V2c, daemon.Port(), kit::kCommunity, 1, {event}));
    ASSERT_TRUE(kit::SendTrap(kit::TrapVersion::V1, daemon.Port(), kit::kCommunity, 2, {event}));
    ASSERT_TRUE(kit::SendTrap(kit::TrapVersion::V2c, daemon.Port(), "stranger", 1, {event}));
    // Waits for at least two, so that a wrongly logged third line would not run into the timeout
    // here but be caught by the exact comparison at the end.
    EXPECT_TRUE(kit::WaitUntil([&] { return daemon.Logged() >= 2; }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the stranger's, if it came
    EXPECT_EQ(daemon.Logged(), 2u);
}

// The storm's datagrams are byte for byte those snmptrap writes (with its
// request id, which it draws at random), in both versions.
TEST(StormDatagrams, AreTheBytesOfSnmptrap) {
    // The uptimes cover different BER lengths. As signed content 1 takes one byte, 128 two (00
    // 80), 65536 three (01 00 00) and 4294967295 five, because its top bit needs a leading zero
    // byte.
    const struct {
        kit::TrapVersion version;
        int specific;
        const char* event;
        std::uint32_t upTime;
    } rows[] = {
        {kit::TrapVersion::V2c, 1, "1.3.6.1.4.1.476.1.42.3.4.2.1", 1},
        {kit::TrapVersion::V2c, 2, "1.3.6.1.4.1.476.1.42.3.4.2.10", 4294967295u},
        {kit::TrapVersion::V1, 1, "1.3.6.1.4.1.476.1.42.3.4.2.3", 128},
        {kit::TrapVersion::V1, 2, "1.3.6.1.4.1.476.1.42.3.4.2.9", 65536},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        kit::UdpPeer listener;
        const std::string target = "127.0.0.1:" + std::to_string(listener.Port());
        const std::string upTime = std::to_string(row.upTime);
        std::vector<std::string> argv;
        if (row.version == kit::TrapVersion::V1) {
            // The agent address is given explicitly, so that the bytes don't depend on the address
            // of the host the test runs on.
            argv = {"snmptrap",
                    "-v",
                    "1",
                    "-c",
                    kit::kCommunity,
                    target,
                    kit::kEnterprise,
                    "127.0.0.1",
                    "6",
                    std::to_string(row.specific),
                    upTime};
        } else {
            argv = {"snmptrap",
                    "-v",
                    "2c",
                    "-c",
                    kit::kCommunity,
                    target,
                    upTime,
                    std::string(kit::kEnterprise) + ".0." + std::to_string(row.specific)};
        }
        // Same binding for both versions: the event OID as name and as value.
        argv.insert(argv.end(), {row.event, "o", row.event});
        ASSERT_EQ(kit::RunSnmpTool(argv).status, 0);
        const auto received = listener.Receive();
        ASSERT_TRUE(received.has_value());
        winsnmp::Message message;
        // Decoding has to succeed first, because the comparison below takes the request id out of
        // this message.
        ASSERT_EQ(winsnmp::DecodeMessage(received->bytes, message), winsnmp::DecodeError::None);
        const winsnmp::Octets ours =
            kit::EventTrapDatagram(row.version, kit::kCommunity, row.specific, row.event,
                                   row.upTime, message.pdu.requestId);
        // Compares whole datagrams, so a difference in a length byte or in the order of bindings
        // fails too.
        EXPECT_EQ(ours, received->bytes);
    }
}

} // namespace

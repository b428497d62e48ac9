// The peers the end-to-end tests rely on behave as the tests assume.
#include "e2e/Peers.h"
#include "e2e/Storm.h"
#include "platform/winsnmp/MessageCodec.h"

#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(Snmpd, AnswersItsCommunityOnlyAndComesBackOnTheSamePort) {
    e2e::Snmpd agent;
    ASSERT_TRUE(agent.Start()) << agent.Log();
    std::string value;
    ASSERT_TRUE(e2e::SnmpGet(agent.Port(), e2e::kCommunity, "1.3.6.1.2.1.1.5.0", &value));
    EXPECT_EQ(value, "STRING: \"agentmon-demo\"");
    EXPECT_FALSE(e2e::SnmpGet(agent.Port(), "stranger", "1.3.6.1.2.1.1.5.0"));

    const auto port = agent.Port();
    agent.Stop();
    EXPECT_FALSE(agent.Running());
    EXPECT_FALSE(e2e::SnmpGet(port, e2e::kCommunity, "1.3.6.1.2.1.1.5.0"));

    ASSERT_TRUE(agent.Start()) << agent.Log();
    EXPECT_EQ(agent.Port(), port);
    EXPECT_TRUE(e2e::SnmpGet(port, e2e::kCommunity, "1.3.6.1.2.1.1.5.0"));
}

// Receives one datagram on a loopback socket (at most five seconds).
class Listener {
public:
    Listener() : m_fd(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~Listener() { close(m_fd); }
    std::uint16_t Port() const { return m_port; }
    std::string Receive() {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) {
            return {};
        }
        char buffer[2048];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

private:
    int m_fd;
    std::uint16_t m_port = 0;
};

TEST(SendTrap, BothVersionsCarryTheCommunityAndEveryEventOid) {
    struct Case {
        e2e::TrapVersion version;
        char versionByte; // SNMPv1 is 0, SNMPv2c is 1
    };
    // The BER body of 1.3.6.1.4.1.476.1.42.3.4.1.2 (476 takes two bytes).
    const std::string event("\x2b\x06\x01\x04\x01\x83\x5c\x01\x2a\x03\x04\x01\x02", 13);
    for (const Case& c : {Case{e2e::TrapVersion::V1, 0}, Case{e2e::TrapVersion::V2c, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.versionByte));
        Listener listener;
        ASSERT_TRUE(e2e::SendTrap(c.version, listener.Port(), e2e::kCommunity, 2,
                                  {"1.3.6.1.4.1.476.1.42.3.4.1.2"}));
        const std::string datagram = listener.Receive();
        ASSERT_GT(datagram.size(), 8u);
        EXPECT_EQ(datagram.substr(2, 3), std::string("\x02\x01", 2) + c.versionByte);
        EXPECT_NE(datagram.find("\x04\x06harbor"), std::string::npos);
        // Named twice: as the binding's name and as its OID value.
        const auto first = datagram.find(event);
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(datagram.find(event, first + 1), std::string::npos);
    }
}

TEST(Snmptrapd, LogsOneLineForEachTrapOfItsCommunity) {
    if (!e2e::Snmptrapd::Installed()) {
        GTEST_SKIP() << "snmptrapd is not installed (scripts/setup installs it)";
    }
    e2e::Snmptrapd daemon;
    ASSERT_TRUE(daemon.Start());
    EXPECT_EQ(daemon.Logged(), 0u);
    ASSERT_TRUE(e2e::SendTrap(e2e::TrapVersion::V2c, daemon.Port(), e2e::kCommunity, 1,
                              {"1.3.6.1.4.1.476.1.42.3.4.1.1"}));
    ASSERT_TRUE(e2e::SendTrap(e2e::TrapVersion::V1, daemon.Port(), e2e::kCommunity, 2,
                              {"1.3.6.1.4.1.476.1.42.3.4.1.1"}));
    ASSERT_TRUE(e2e::SendTrap(e2e::TrapVersion::V2c, daemon.Port(), "stranger", 1,
                              {"1.3.6.1.4.1.476.1.42.3.4.1.1"}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (daemon.Logged() < 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(daemon.Logged(), 2u);
}

// The storm's datagrams are byte for byte those snmptrap writes (with its
// request id, which it draws at random), in both versions.
TEST(StormDatagrams, AreTheBytesOfSnmptrap) {
    const struct {
        e2e::TrapVersion version;
        int specific;
        const char* event;
        std::uint32_t upTime;
    } rows[] = {
        {e2e::TrapVersion::V2c, 1, "1.3.6.1.4.1.476.1.42.3.4.2.1", 1},
        {e2e::TrapVersion::V2c, 2, "1.3.6.1.4.1.476.1.42.3.4.2.10", 4294967295u},
        {e2e::TrapVersion::V1, 1, "1.3.6.1.4.1.476.1.42.3.4.2.3", 128},
        {e2e::TrapVersion::V1, 2, "1.3.6.1.4.1.476.1.42.3.4.2.9", 65536},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        Listener listener;
        const std::string target = "127.0.0.1:" + std::to_string(listener.Port());
        const std::string upTime = std::to_string(row.upTime);
        std::vector<std::string> argv;
        if (row.version == e2e::TrapVersion::V1) {
            argv = {"snmptrap",
                    "-v",
                    "1",
                    "-c",
                    e2e::kCommunity,
                    target,
                    e2e::kEnterprise,
                    "127.0.0.1",
                    "6",
                    std::to_string(row.specific),
                    upTime};
        } else {
            argv = {"snmptrap",
                    "-v",
                    "2c",
                    "-c",
                    e2e::kCommunity,
                    target,
                    upTime,
                    std::string(e2e::kEnterprise) + ".0." + std::to_string(row.specific)};
        }
        argv.insert(argv.end(), {row.event, "o", row.event});
        ASSERT_EQ(e2e::Run(argv), 0);
        const std::string datagram = listener.Receive();
        const winsnmp::Octets theirs(datagram.begin(), datagram.end());
        winsnmp::Message message;
        ASSERT_EQ(winsnmp::decodeMessage(theirs, message), winsnmp::DecodeError::None);
        const winsnmp::Octets ours =
            e2e::EventTrapDatagram(row.version, e2e::kCommunity, row.specific, row.event,
                                   row.upTime, message.pdu.requestId);
        EXPECT_EQ(ours, theirs);
    }
}

} // namespace

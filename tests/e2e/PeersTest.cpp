// The peers the end-to-end tests rely on behave as the tests assume.
#include "e2e/Peers.h"

#include <gtest/gtest.h>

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

} // namespace

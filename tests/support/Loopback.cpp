/*
 * Gives tests IPv4 UDP sockets and a polling wait with a time limit. Callers pass addresses and
 * ports in host byte order, and they are converted for the socket calls. A UdpPeer owns its
 * descriptor until destruction; when set-up fails it holds -1, so check Ok before using it.
 */
#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace kit {

namespace {

sockaddr_in Address(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

} // namespace

std::uint16_t FreeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("no socket");
    }
    // Port 0 makes the kernel choose; getsockname then writes the chosen port into the same
    // structure, where it stays readable after the close.
    sockaddr_in a = Address(kLoopback, 0);
    socklen_t length = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    return ntohs(a.sin_port);
}

UdpPeer::UdpPeer(std::uint32_t address, std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Address(address, port);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        // Makes Ok report the failure and keeps the destructor from closing the descriptor a
        // second time.
        m_fd = -1;
        return;
    }
    socklen_t length = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length);
    m_port = ntohs(a.sin_port);
}

UdpPeer::~UdpPeer() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool UdpPeer::SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes,
                     std::uint32_t address) {
    const sockaddr_in a = Address(address, port);
    const ssize_t sent = ::sendto(m_fd, bytes.data(), bytes.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return sent == static_cast<ssize_t>(bytes.size());
}

std::optional<Datagram> UdpPeer::Receive(std::chrono::milliseconds limit) {
    pollfd p{m_fd, POLLIN, 0};
    // A timeout gives 0 and an error -1; both end as no datagram.
    if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) {
        return std::nullopt;
    }
    Datagram d;
    // Holds the largest IPv4 UDP payload, 65507 bytes, so nothing is cut off. An empty datagram
    // still counts as received, with no bytes.
    d.bytes.resize(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = ::recvfrom(m_fd, d.bytes.data(), d.bytes.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) {
        return std::nullopt;
    }
    d.bytes.resize(static_cast<std::size_t>(got));
    d.fromPort = ntohs(from.sin_port);
    return d;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            // Asks once more at the deadline, as the condition may have come true since the last
            // check.
            return done();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

} // namespace kit

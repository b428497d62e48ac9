#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <utility>

namespace kit {

namespace {

sockaddr_in Address(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

// The kernel's range for sockets bound to port 0, from /proc.
std::pair<unsigned, unsigned> EphemeralRange() {
    unsigned low = 32768;
    unsigned high = 60999;
    if (std::FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%u %u", &low, &high) != 2) {
            low = 32768;
            high = 60999;
        }
        std::fclose(f);
    }
    return {low, high};
}

// True when `port` on 127.0.0.1 could be bound just now.
bool Bindable(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("no socket");
    }
    sockaddr_in a = Address(kLoopback, port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return free;
}

} // namespace

// A port from the kernel's own choice is free only until the next socket
// bound to port 0 takes it, and every peer a test starts binds such sockets
// (our senders, snmpd, snmptrap, the program's answer socket). So the port
// comes from outside the kernel's range, where only another call of this can
// pick it; the starting point differs per process and per call.
std::uint16_t FreeUdpPort() {
    const auto [low, high] = EphemeralRange();
    unsigned first = 10000;
    unsigned last = low > first ? low - 1 : 0;
    if (last < first + 1000) { // no room below the range: above it
        first = high + 1;
        last = 65535;
    }
    static std::atomic<unsigned> calls{0};
    if (last >= first + 1000) {
        const unsigned span = last - first + 1;
        const auto seed =
            static_cast<unsigned>(::getpid()) * 7919u + calls++ * 104729u +
            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (unsigned tried = 0; tried < 64; ++tried) {
            const auto port = static_cast<std::uint16_t>(first + (seed + tried * 4099u) % span);
            if (Bindable(port)) {
                return port;
            }
        }
    }
    // A machine whose range leaves no room: the kernel's choice, as before.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("no socket");
    }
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

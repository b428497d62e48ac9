/*
 * Exchanges raw UDP datagrams through one bound IPv4 socket and offers a polling wait for
 * conditions that come true elsewhere. The constructor binds the socket, sending and receiving
 * share it, and the destructor closes it. After a failed bind the descriptor is -1, so ok() has to
 * be checked before the first use.
 */
#include "winsnmp/Peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace winsnmp::test {

Peer::Peer(std::uint32_t address, std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = -1;
        return;
    }
    // Port 0 lets the system choose a free port, so the real number has to be read back.
    socklen_t length = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
}

Peer::~Peer() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool Peer::sendTo(std::uint16_t port, const Octets& bytes, std::uint32_t address) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    const ssize_t sent =
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // A failed send returns -1 and so never equals the size.
    return sent == static_cast<ssize_t>(bytes.size());
}

std::optional<Datagram> Peer::receive(std::chrono::milliseconds limit) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) != 1) {
        return std::nullopt;
    }
    Datagram d;
    // No UDP payload over IPv4 reaches 65536 bytes, so nothing is cut off.
    d.bytes.resize(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) {
        return std::nullopt;
    }
    d.bytes.resize(static_cast<std::size_t>(got));
    d.fromPort = ntohs(from.sin_port);
    return d;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            // A last look catches a condition that came true just before the deadline.
            return done();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

} // namespace winsnmp::test

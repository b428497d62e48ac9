// A plain UDP socket on a loopback address, standing in for an agent or a
// trap sender where the tests need exact bytes.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace winsnmp::test {

struct Datagram {
    Octets bytes;
    std::uint16_t fromPort = 0;
};

class Peer {
public:
    explicit Peer(std::uint32_t address = 0x7F000001, std::uint16_t port = 0);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::uint16_t port() const { return port_; }
    bool sendTo(std::uint16_t port, const Octets& bytes, std::uint32_t address = 0x7F000001);
    std::optional<Datagram> receive(std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Polls `done` until it holds or `limit` passes; returns its last result.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace winsnmp::test

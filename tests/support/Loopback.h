// Loopback networking for tests: free ports, a plain UDP socket standing in
// for an agent or a trap sender where a test needs exact bytes, and bounded
// waits. Nothing here sends anywhere but 127.0.0.0/8.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kit {

constexpr std::uint32_t kLoopback = 0x7F000001; // 127.0.0.1

// A UDP port on 127.0.0.1 that was free a moment ago, from outside the
// kernel's range for port 0, so that no peer's own socket can take it meanwhile.
std::uint16_t FreeUdpPort();

struct Datagram {
    std::vector<std::uint8_t> bytes;
    std::uint16_t fromPort = 0;
};

class UdpPeer {
public:
    // Bound to `address` (0: any) and `port` (0: the kernel's choice).
    explicit UdpPeer(std::uint32_t address = kLoopback, std::uint16_t port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool Ok() const { return m_fd >= 0; }
    std::uint16_t Port() const { return m_port; }
    bool SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes,
                std::uint32_t address = kLoopback);
    std::optional<Datagram> Receive(std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// Polls `done` until it holds or `limit` passes; returns its last result.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace kit

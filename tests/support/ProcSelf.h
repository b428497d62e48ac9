// What the kernel tells of this process: its UDP sockets with the datagrams
// each dropped for want of buffer, and its resident memory.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

// This process's UDP sockets, from /proc: local address (host order) and
// port, and the datagrams the kernel dropped because the socket's receive
// buffer was full.
struct UdpSocket {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    std::uint64_t drops = 0;
};
std::vector<UdpSocket> OwnUdpSockets();

// The kernel's drops at this process's sockets on `port` (any address).
std::uint64_t KernelDrops(std::uint16_t port);

// Resident memory (VmRSS) and its peak so far (VmHWM), in kB.
std::uint64_t ResidentKb();
std::uint64_t PeakResidentKb();

} // namespace kit

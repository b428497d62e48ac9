#include "bench/Ceiling.h"

#include "tests/support/Storm.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Walks every element of `size` bytes of BER; the count of elements, or 0
// when it is not well formed. Single-octet tags and definite lengths only,
// as SNMP has them.
std::size_t WalkBer(const std::uint8_t* p, std::size_t size) {
    std::size_t elements = 0;
    const std::uint8_t* stack[16];
    int depth = 0;
    const std::uint8_t* end = p + size;
    while (true) {
        while (p == end) {
            if (depth == 0) {
                return elements;
            }
            end = stack[--depth];
        }
        if (end - p < 2) {
            return 0;
        }
        const std::uint8_t tag = *p++;
        std::size_t length = *p++;
        if (length & 0x80) {
            const std::size_t octets = length & 0x7F;
            if (octets == 0 || octets > 4 || static_cast<std::size_t>(end - p) < octets) {
                return 0;
            }
            length = 0;
            for (std::size_t i = 0; i < octets; ++i) {
                length = (length << 8) | *p++;
            }
        }
        if (static_cast<std::size_t>(end - p) < length) {
            return 0;
        }
        ++elements;
        if ((tag & 0x20) != 0 && depth < 16) {
            stack[depth++] = end; // into the constructed element's contents
            end = p + length;
        } else {
            p += length;
        }
    }
}

} // namespace

CeilingFigures MeasureCeiling(const std::vector<winsnmp::Octets>& datagrams) {
    CeilingFigures figures;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return figures;
    }
    const int size = 8 << 20;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return figures;
    }
    const std::uint16_t port = ntohs(address.sin_port);

    constexpr unsigned kBatch = 64;
    constexpr std::size_t kRoom = 2048; // a storm's traps are small
    std::vector<std::uint8_t> buffers(kBatch * kRoom);
    mmsghdr headers[kBatch];
    iovec vectors[kBatch];
    std::size_t elements = 0;
    Clock::time_point lastRead;
    std::size_t received = 0;
    double cpuUs = 0;
    std::thread receiver([&] {
        const double start = ThreadCpuUs();
        pollfd waiting{fd, POLLIN, 0};
        // Done when all came, or when nothing more came for a second.
        while (received < datagrams.size() && poll(&waiting, 1, 1000) > 0) {
            for (unsigned i = 0; i < kBatch; ++i) {
                vectors[i] = {buffers.data() + i * kRoom, kRoom};
                headers[i] = {};
                headers[i].msg_hdr.msg_iov = &vectors[i];
                headers[i].msg_hdr.msg_iovlen = 1;
            }
            const int got = recvmmsg(fd, headers, kBatch, MSG_DONTWAIT, nullptr);
            if (got <= 0) {
                continue;
            }
            for (unsigned i = 0; i < static_cast<unsigned>(got); ++i) {
                elements += WalkBer(buffers.data() + i * kRoom, headers[i].msg_len);
            }
            received += static_cast<std::size_t>(got);
            lastRead = Clock::now();
        }
        cpuUs = ThreadCpuUs() - start;
    });
    const kit::Burst burst = kit::SendBurst(port, datagrams);
    receiver.join();
    close(fd);
    figures.ok = elements > 0;
    figures.received = received;
    const double seconds = std::chrono::duration<double>(lastRead - burst.first).count();
    figures.perSecond = static_cast<double>(received) / std::max(1e-9, seconds);
    figures.cpuPerTrapUs = cpuUs / static_cast<double>(std::max<std::size_t>(1, received));
    return figures;
}

} // namespace bench

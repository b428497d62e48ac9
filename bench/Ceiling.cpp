#include "bench/Ceiling.h"

#include "tests/support/Storm.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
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

// A socket on 127.0.0.1 with an 8 MiB receive buffer, bound to a free port;
// -1 when there is none.
int OpenReceiver(std::uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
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
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The receiver's whole work: one recvmmsg of up to 64 datagrams, then the
// BER walk of each.
class Reader {
public:
    // Datagrams read by one call (0 when none was waiting); adds the
    // elements walked to `elements`.
    std::size_t ReadOnce(int fd, std::size_t& elements) {
        for (unsigned i = 0; i < kBatch; ++i) {
            m_vectors[i] = {m_buffers.data() + i * kRoom, kRoom};
            m_headers[i] = {};
            m_headers[i].msg_hdr.msg_iov = &m_vectors[i];
            m_headers[i].msg_hdr.msg_iovlen = 1;
        }
        const int got = recvmmsg(fd, m_headers, kBatch, MSG_DONTWAIT, nullptr);
        if (got <= 0) {
            return 0;
        }
        for (unsigned i = 0; i < static_cast<unsigned>(got); ++i) {
            elements += WalkBer(m_buffers.data() + i * kRoom, m_headers[i].msg_len);
        }
        return static_cast<std::size_t>(got);
    }

private:
    static constexpr unsigned kBatch = 64;
    static constexpr std::size_t kRoom = 2048; // a storm's traps are small
    std::vector<std::uint8_t> m_buffers = std::vector<std::uint8_t>(kBatch * kRoom);
    mmsghdr m_headers[kBatch]{};
    iovec m_vectors[kBatch]{};
};

// The burst in pieces small enough for the socket's buffer: each piece is
// sent while nobody reads, then read back to the last one, and only the
// reading is timed. So the sender's pace does not bound the figure: it is
// what one core can take when the datagrams are waiting.
void MeasureDrain(const std::vector<winsnmp::Octets>& datagrams, CeilingFigures& figures) {
    std::uint16_t port = 0;
    const int fd = OpenReceiver(port);
    if (fd < 0) {
        return;
    }
    constexpr std::size_t kPiece = 2000;
    Reader reader;
    std::size_t elements = 0;
    std::size_t drained = 0;
    Clock::duration wall{};
    double cpuUs = 0;
    for (std::size_t at = 0; at < datagrams.size(); at += kPiece) {
        const auto from = datagrams.begin() + static_cast<std::ptrdiff_t>(at);
        const std::vector<winsnmp::Octets> piece(
            from, from + static_cast<std::ptrdiff_t>(std::min(kPiece, datagrams.size() - at)));
        kit::SendBurst(port, piece);
        const Clock::time_point start = Clock::now();
        const double cpuStart = ThreadCpuUs();
        while (const std::size_t got = reader.ReadOnce(fd, elements)) {
            drained += got;
        }
        cpuUs += ThreadCpuUs() - cpuStart;
        wall += Clock::now() - start;
    }
    close(fd);
    figures.drained = drained;
    figures.drainPerSecond =
        static_cast<double>(drained) / std::max(1e-9, std::chrono::duration<double>(wall).count());
    figures.drainCpuPerTrapUs = cpuUs / static_cast<double>(std::max<std::size_t>(1, drained));
}

} // namespace

CeilingFigures MeasureCeiling(const std::vector<winsnmp::Octets>& datagrams) {
    CeilingFigures figures;
    std::uint16_t port = 0;
    const int fd = OpenReceiver(port);
    if (fd < 0) {
        return figures;
    }
    Reader reader;
    std::size_t elements = 0;
    Clock::time_point lastRead;
    std::size_t received = 0;
    double cpuUs = 0;
    std::thread receiver([&] {
        pthread_setname_np(pthread_self(), "bench-ceiling"); // apart in a profile
        const double start = ThreadCpuUs();
        pollfd waiting{fd, POLLIN, 0};
        // Done when all came, or when nothing more came for a second.
        while (received < datagrams.size() && poll(&waiting, 1, 1000) > 0) {
            if (const std::size_t got = reader.ReadOnce(fd, elements)) {
                received += got;
                lastRead = Clock::now();
            }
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
    MeasureDrain(datagrams, figures);
    return figures;
}

} // namespace bench

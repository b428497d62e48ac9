#include "tests/soak/Flood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace soak {

namespace {

// Sizes the message arrays on the stack of Run; Ok refuses a stream that would overrun them.
constexpr int kMaxPerSlot = 64;

// The port stays 0, so the kernel picks a free one. A failure gives -1 with nothing left open.
int BoundSocket(std::uint32_t address) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
        const int size = 4 << 20;
        // The size is only a request: the kernel may cap it, and the socket is used either way.
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        return fd;
    }
    if (fd >= 0) {
        close(fd);
    }
    return -1;
}

// Carries whole seconds over so that tv_nsec stays below one billion: 999,500,000 plus 1,000,000
// becomes one more second and 500,000.
timespec Plus(timespec t, long nanoseconds) {
    t.tv_nsec += nanoseconds;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

Flood::Flood(std::vector<Stream> streams) : m_streams(std::move(streams)) {
    for (const Stream& stream : m_streams) {
        // A failed socket is stored as -1, not skipped, to keep the indexes in step.
        m_fds.push_back(BoundSocket(stream.from));
        // An atomic cannot be moved, so the vector holds it through a pointer.
        m_sent.push_back(std::make_unique<std::atomic<std::uint64_t>>(0));
    }
}

Flood::~Flood() {
    // The thread must have ended before its sockets are closed.
    Stop();
    for (const int fd : m_fds) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool Flood::Ok() const {
    for (std::size_t i = 0; i < m_streams.size(); ++i) {
        // Run takes a remainder by the number of datagrams, so an empty stream would divide by
        // zero.
        if (m_fds[i] < 0 || m_streams[i].datagrams.empty() ||
            m_streams[i].perMillisecond > kMaxPerSlot) {
            return false;
        }
    }
    return true;
}

// Call only when no run is going on: assigning to a std::thread that is still joinable ends the
// program.
void Flood::Start() {
    m_stop.store(false);
    m_started = std::chrono::steady_clock::now();
    m_thread = std::thread([this] { Run(); });
}

double Flood::Stop() {
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (!m_thread.joinable()) {
        return 0;
    }
    m_stop.store(true);
    m_thread.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
}

void Flood::Run() {
    std::vector<std::size_t> next(m_streams.size(), 0);
    std::vector<sockaddr_in> to(m_streams.size());
    for (std::size_t i = 0; i < m_streams.size(); ++i) {
        to[i].sin_family = AF_INET;
        to[i].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to[i].sin_port = htons(m_streams[i].to);
    }
    mmsghdr messages[kMaxPerSlot];
    iovec pieces[kMaxPerSlot];
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    while (!m_stop.load(std::memory_order_relaxed)) {
        for (std::size_t s = 0; s < m_streams.size(); ++s) {
            const Stream& stream = m_streams[s];
            const auto count = static_cast<unsigned>(stream.perMillisecond);
            for (unsigned k = 0; k < count; ++k) {
                // Goes round the list: with 64 datagrams, next at 62 and five to send, it picks
                // 62, 63, 0, 1, 2.
                const winsnmp::Octets& datagram =
                    stream.datagrams[(next[s] + k) % stream.datagrams.size()];
                pieces[k] = {const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
                messages[k] = {};
                messages[k].msg_hdr.msg_name = &to[s];
                messages[k].msg_hdr.msg_namelen = sizeof to[s];
                messages[k].msg_hdr.msg_iov = &pieces[k];
                messages[k].msg_hdr.msg_iovlen = 1;
            }
            unsigned done = 0;
            while (done < count) {
                // sendmmsg may take fewer than asked, so the loop goes on from the first one not
                // sent.
                const int sent = sendmmsg(m_fds[s], messages + done, count - done, 0);
                if (sent < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    // The rest of the slot is given up and not counted as sent. If 5 of 8 went
                    // out, next moves by 5 and the failures by 3, and the next slot starts with
                    // the sixth.
                    m_failed.fetch_add(count - done);
                    break;
                }
                done += static_cast<unsigned>(sent);
            }
            next[s] += done;
            m_sent[s]->store(next[s]);
        }
        // One slot per millisecond; after a stall, go on from now instead of
        // sending the missed slots in one burst.
        due = Plus(due, 1000000L);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Up to 50 ms behind, the missed slots are still made up, because sleeping until a time
        // already past returns at once.
        if (Before(Plus(due, 50000000L), now)) {
            due = now;
        }
        // Sleeping until an absolute time keeps the time spent sending from adding to each
        // millisecond.
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    }
}

} // namespace soak

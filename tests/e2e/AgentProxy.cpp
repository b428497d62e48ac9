/*
 * Relays datagrams on one background thread: a request read at the front socket leaves unchanged
 * from the back socket, and the agent's answer returns there, goes through Alter and waits in a
 * queue until it is due. Answers go to the sender of the latest request, so one client is served
 * at a time. Set may be called from another thread; each answer uses the faults in force when it
 * is read.
 */
#include "tests/e2e/AgentProxy.h"

#include "platform/winsnmp/MessageCodec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <vector>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Port 0 lets the system pick a free port, which PortOf reads back. On failure nothing stays open
// behind the -1.
int Bind(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return fd;
    }
    if (fd >= 0) {
        close(fd);
    }
    return -1;
}

std::uint16_t PortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

struct Held {
    Clock::time_point due;
    std::vector<std::uint8_t> bytes;
};

// The answer as the faults make it; empty when it is to be lost.
std::vector<std::uint8_t> Alter(std::vector<std::uint8_t> bytes, const ProxyFaults& faults,
                                std::uint64_t serial) {
    // Only these two faults need decoding. An answer that does not decode keeps its bytes, and
    // truncate can still cut it.
    if (faults.errorStatus != 0 || faults.oversize) {
        winsnmp::Message message;
        if (winsnmp::DecodeMessage(bytes, message) == winsnmp::DecodeError::None) {
            if (faults.errorStatus != 0) {
                message.pdu.errorStatus = faults.errorStatus;
                message.pdu.errorIndex = 1;
            }
            if (faults.oversize && !message.pdu.bindings.empty()) {
                winsnmp::Value& value = message.pdu.bindings[0].value;
                value = {};
                value.syntax = SNMP_SYNTAX_OCTETS;
                winsnmp::Octets encoded;
                // Grow the string until the datagram is the largest there is.
                value.octets.assign(winsnmp::kMaxDatagram - 200, 'x');
                // Encoded anew for each added byte, since the size that counts is the whole
                // message's; starting 200 short keeps the turns few. If the loop ends off
                // kMaxDatagram, the last 'x' comes off again.
                while (winsnmp::EncodeMessage(message, encoded) &&
                       encoded.size() < winsnmp::kMaxDatagram) {
                    value.octets.push_back('x');
                }
                if (encoded.size() != winsnmp::kMaxDatagram) {
                    value.octets.pop_back();
                }
            }
            winsnmp::EncodeMessage(message, bytes);
        }
    }
    // Cuts what the steps above made. Of 40 bytes, serial 39 leaves 39, serial 40 none (sent as an
    // empty datagram) and serial 41 one. An empty answer would mean a remainder by zero.
    if (faults.truncate && !bytes.empty()) {
        // Every cut of the answer in turn, from nothing to one byte short.
        bytes.resize(serial % bytes.size());
    }
    return bytes;
}

} // namespace

AgentProxy::AgentProxy(std::uint16_t agentPort) : m_agentPort(agentPort) {
    m_front = Bind(0);
    m_back = Bind(0);
    m_port = PortOf(m_front);
    // Started last, when the sockets and m_port that Run and the callers use are set.
    if (Ok()) {
        m_thread = std::thread([this] { Run(); });
    }
}

AgentProxy::~AgentProxy() {
    m_stop.store(true);
    // Joined before the sockets close, so that Run never polls a descriptor that is closed or
    // already reused.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (const int fd : {m_front, m_back}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void AgentProxy::Set(const ProxyFaults& faults) {
    const std::lock_guard lock(m_lock);
    m_faults = faults;
}

void AgentProxy::Run() {
    sockaddr_in client{};
    bool haveClient = false;
    std::deque<Held> held;
    std::vector<std::uint8_t> buffer(65536);
    while (!m_stop.load()) {
        // In milliseconds: bounds how late a held answer leaves and how long m_stop goes unseen
        // while nothing arrives.
        int wait = 5;
        const auto now = Clock::now();
        // Only the front is checked, so answers keep their order: after a 200 ms delay is set back
        // to 0, a new answer still waits behind those held.
        while (!held.empty() && held.front().due <= now) {
            if (haveClient) {
                sendto(m_front, held.front().bytes.data(), held.front().bytes.size(), 0,
                       reinterpret_cast<sockaddr*>(&client), sizeof client);
                m_passed.fetch_add(1);
            }
            held.pop_front();
        }
        pollfd fds[2] = {{m_front, POLLIN, 0}, {m_back, POLLIN, 0}};
        if (poll(fds, 2, wait) <= 0) {
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            socklen_t length = sizeof client;
            const ssize_t got = recvfrom(m_front, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&client), &length);
            if (got >= 0) {
                haveClient = true;
                sockaddr_in agent{};
                agent.sin_family = AF_INET;
                agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                agent.sin_port = htons(m_agentPort);
                sendto(m_back, buffer.data(), static_cast<std::size_t>(got), 0,
                       reinterpret_cast<sockaddr*>(&agent), sizeof agent);
                m_requests.fetch_add(1);
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            const ssize_t got = recv(m_back, buffer.data(), buffer.size(), 0);
            if (got >= 0) {
                const std::uint64_t serial = m_answers.fetch_add(1) + 1;
                ProxyFaults faults;
                {
                    const std::lock_guard lock(m_lock);
                    faults = m_faults;
                }
                // Serials start at 1: dropEvery 3 loses answers 3, 6, 9. They count in m_answers,
                // not in m_passed.
                if (faults.dropEvery > 0 &&
                    serial % static_cast<std::uint64_t>(faults.dropEvery) == 0) {
                    continue;
                }
                std::vector<std::uint8_t> answer(buffer.begin(), buffer.begin() + got);
                answer = Alter(std::move(answer), faults, serial);
                const auto due = Clock::now() + std::chrono::milliseconds(faults.delayMs);
                // With copies 3, two are queued here and the third below, all due together; 1 or
                // less queues one.
                for (int copy = 1; copy < faults.copies; ++copy) {
                    held.push_back({due, answer});
                }
                held.push_back({due, std::move(answer)});
            }
        }
    }
}

} // namespace e2e

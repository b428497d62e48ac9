#include "platform/winsnmp/SessionTransport.h"

#include "platform/winsnmp/DestinationCheck.h"
#include "platform/winsnmp/DropCounters.h"
#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/SysCalls.h"
#include "platform/winsnmp/V3Failures.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <system_error>

namespace winsnmp {

namespace {

// A burst of interrupted calls is retried; an endless one is a failure.
constexpr int kMaxInterrupts = 16;
// Per wake-up and socket, so one flooded socket cannot starve the other.
constexpr int kMaxBurst = 64;
// A small datagram takes about 830 bytes of the kernel's buffer on loopback,
// so this holds some 10,000 of a burst while the thread is not running; the
// kernel doubles what it is asked for and caps it at net.core.rmem_max
// unless the process may exceed that (CAP_NET_ADMIN).
constexpr int kReceiveBuffer = 4 << 20;

sockaddr_in toSockaddr(Endpoint endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    address.sin_addr.s_addr = htonl(endpoint.address);
    return address;
}

const sockaddr* asSockaddr(const sockaddr_in& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

void closeFd(int fd) {
    if (fd >= 0) {
        sys().close(fd);
    }
}

int openUdp(std::uint16_t port, std::uint16_t& boundPort, int& error) {
    const int fd = sys().socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // Best effort: a larger buffer only helps through bursts.
    const int size = kReceiveBuffer;
    if (sys().setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
        sys().setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    const sockaddr_in address = toSockaddr({INADDR_ANY, port});
    if (sys().bind(fd, asSockaddr(address), sizeof address) != 0) {
        error = errno;
        closeFd(fd);
        return -1;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (sys().getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        error = errno;
        closeFd(fd);
        return -1;
    }
    boundPort = ntohs(bound.sin_port);
    return fd;
}

bool sendDatagram(int fd, Endpoint to, const Octets& datagram) {
    checkDestination(to.address, to.port);
    const sockaddr_in address = toSockaddr(to);
    for (int attempt = 0; attempt < kMaxInterrupts; ++attempt) {
        const ssize_t sent = sys().sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                          asSockaddr(address), sizeof address);
        if (sent >= 0) {
            return static_cast<std::size_t>(sent) == datagram.size();
        }
        if (errno != EINTR) {
            return false;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<SessionTransport> SessionTransport::open(int& error) {
    std::unique_ptr<SessionTransport> transport(new SessionTransport());
    transport->answerFd_ = openUdp(0, transport->answerPort_, error);
    if (transport->answerFd_ < 0) {
        return nullptr;
    }
    transport->wakeFd_ = sys().eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (transport->wakeFd_ < 0) {
        error = errno;
        return nullptr;
    }
    transport->buffer_.resize(kMaxDatagram + 1);
    try {
        transport->thread_ = std::thread([t = transport.get()] { t->run(); });
    } catch (const std::system_error& e) {
        error = e.code().value();
        return nullptr;
    }
    return transport;
}

SessionTransport::~SessionTransport() {
    if (thread_.joinable()) {
        stop_.store(true);
        wake();
        thread_.join();
    }
    closeFd(answerFd_);
    closeFd(trapFd_.load());
    closeFd(wakeFd_);
}

void SessionTransport::wake() {
    const std::uint64_t one = 1;
    for (int attempt = 0; attempt < kMaxInterrupts; ++attempt) {
        if (sys().write(wakeFd_, &one, sizeof one) >= 0 || errno != EINTR) {
            return;
        }
    }
}

bool SessionTransport::send(Endpoint to, const Octets& community, const Octets& datagram) {
    {
        const std::lock_guard lock(lock_);
        auto& peers = rules_.peers;
        const auto known = std::find_if(peers.begin(), peers.end(), [&](const AnswerPeer& p) {
            return p.endpoint == to && p.community == community;
        });
        if (known != peers.end()) {
            std::rotate(known, known + 1, peers.end()); // most recent last
        } else {
            if (peers.size() >= kMaxPeers) {
                peers.erase(peers.begin());
            }
            peers.push_back({to, community});
            ++rulesVersion_;
        }
    }
    return sendDatagram(answerFd_, to, datagram);
}

bool SessionTransport::SendV3(Endpoint to, const Pdu& pdu) {
    const std::string user = SnmpGetSecurity().user;
    std::vector<Outbound> out;
    if (!v3_->SendRequest(to, pdu, out)) {
        return false;
    }
    {
        // The answers' sender is checked as for SNMPv2c; the user stands in
        // for the community.
        const std::lock_guard lock(lock_);
        auto& peers = rules_.peers;
        const Octets name(user.begin(), user.end());
        const auto known = std::find_if(peers.begin(), peers.end(), [&](const AnswerPeer& p) {
            return p.endpoint == to && p.community == name;
        });
        if (known == peers.end()) {
            if (peers.size() >= kMaxPeers) {
                peers.erase(peers.begin());
            }
            peers.push_back({to, name});
            ++rulesVersion_;
        }
    }
    bool sent = true;
    for (const Outbound& o : out) {
        sent = sendDatagram(answerFd_, o.to, o.datagram) && sent;
    }
    return sent;
}

void SessionTransport::SendAll(const std::vector<Outbound>& out) {
    for (const Outbound& o : out) {
        const int fd = o.via == Channel::Answer ? answerFd_ : trapFd_.load();
        if (fd >= 0) {
            sendDatagram(fd, o.to, o.datagram);
        }
    }
}

bool SessionTransport::openTrapSocket(std::uint16_t port, int& error) {
    if (hasTrapSocket()) {
        return true;
    }
    std::uint16_t bound = 0;
    const int fd = openUdp(port, bound, error);
    if (fd < 0) {
        return false;
    }
    trapPort_ = bound;
    trapFd_.store(fd);
    wake();
    return true;
}

void SessionTransport::setTrapSources(std::vector<TrapSource> sources) {
    const std::lock_guard lock(lock_);
    rules_.trapSources = std::move(sources);
    ++rulesVersion_;
}

bool SessionTransport::popFront(Queued& out) {
    const std::lock_guard lock(lock_);
    return queue_.popFront(out);
}

void SessionTransport::putBack(Queued&& message) {
    const std::lock_guard lock(lock_);
    queue_.putBack(std::move(message));
}

bool SessionTransport::stillPasses(const Queued& queued, Incoming& out) const {
    IntakeResult result = queued.secured
                              ? TakeInSecured(queued.channel, queued.datagram, queued.from, rules_)
                              : takeIn(queued.channel, queued.datagram, queued.from, rules_);
    if (result.verdict != Verdict::Accepted) {
        return false;
    }
    out.channel = queued.channel;
    out.from = queued.from;
    out.to = queued.to;
    out.message = std::move(result.message);
    out.arrivalMicros = queued.arrivalMicros;
    return true;
}

std::size_t SessionTransport::queued() const {
    const std::lock_guard lock(lock_);
    return queue_.size();
}

void SessionTransport::run() {
    while (!stop_.load()) {
        const int trapFd = trapFd_.load();
        pollfd fds[3] = {{wakeFd_, POLLIN, 0}, {answerFd_, POLLIN, 0}, {trapFd, POLLIN, 0}};
        const nfds_t count = trapFd >= 0 ? 3 : 2;
        if (sys().poll(fds, count, -1) < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ENOMEM) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            std::uint64_t value = 0;
            sys().read(wakeFd_, &value, sizeof value);
            continue; // look at stop_ and the trap socket again
        }
        if (fds[1].revents != 0) {
            drain(answerFd_, Channel::Answer);
        }
        if (count == 3 && fds[2].revents != 0) {
            drain(trapFd, Channel::Trap);
        }
    }
}

void SessionTransport::drain(int fd, Channel channel) {
    int interrupts = 0;
    for (int taken = 0; taken < kMaxBurst && !stop_.load();) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            sys().recvfrom(fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT | MSG_TRUNC,
                           reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) {
            if (errno == EINTR && ++interrupts < kMaxInterrupts) {
                continue;
            }
            return; // EAGAIN: drained
        }
        ++taken;
        const auto size = static_cast<std::size_t>(got);
        if (from.sin_family != AF_INET || length < sizeof from) {
            countVerdict(Verdict::Stranger);
            continue;
        }
        if (size > kMaxDatagram) {
            countVerdict(Verdict::Malformed); // cut by our buffer, never whole
            continue;
        }
        judge(channel, Bytes(buffer_.data(), size),
              {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)});
    }
}

void SessionTransport::judge(Channel channel, Bytes datagram, Endpoint from) {
    const std::int64_t arrival = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    // The lock only when the rules changed: a burst takes it once a datagram.
    if (cacheVersion_ != rulesVersion_.load(std::memory_order_acquire)) {
        const std::lock_guard lock(lock_);
        cache_ = rules_;
        cacheVersion_ = rulesVersion_.load();
    }
    if (ConfiguredVersion() == SnmpVersionSetting::V3) {
        JudgeV3(channel, datagram, from, arrival);
        return;
    }
    while (true) {
        IntakeResult result = takeIn(channel, datagram, from, cache_);
        if (result.verdict != Verdict::Accepted) {
            countVerdict(result.verdict);
            return;
        }
        const int type = result.message.pdu.type;
        MessageQueue::PushResult pushed;
        {
            const std::lock_guard lock(lock_);
            if (cacheVersion_ != rulesVersion_.load()) {
                // The rules changed while we decoded: decide again under the new ones.
                cache_ = rules_;
                cacheVersion_ = rulesVersion_.load();
                continue;
            }
            const Endpoint local{INADDR_ANY, channel == Channel::Answer ? answerPort_ : trapPort_};
            pushed = queue_.push(
                {channel, type, from, local, Octets(datagram.begin(), datagram.end()), arrival, 0});
        }
        for (std::size_t i = 0; i < pushed.putOut; ++i) {
            countQueueFull();
        }
        if (!pushed.kept) {
            // No Response either, so the sender of an inform tries again later.
            countQueueFull();
            return;
        }
        countVerdict(Verdict::Accepted);
        if (type == SNMP_PDU_INFORM) {
            answerInform(result.message, from);
        }
        return;
    }
}

void SessionTransport::JudgeV3(Channel channel, Bytes datagram, Endpoint from,
                               std::int64_t arrival) {
    if (!IsV3Datagram(datagram)) {
        const IntakeResult result = takeIn(channel, datagram, from, cache_);
        countVerdict(result.verdict == Verdict::Accepted ? Verdict::WrongVersion : result.verdict);
        return;
    }
    std::vector<Outbound> out;
    const V3Intake intake = v3_->TakeIn(channel, datagram, from, cache_, out);
    SendAll(out);
    if (intake.verdict != Verdict::Accepted || !intake.forCaller) {
        countVerdict(intake.verdict); // a Report the engine took counts as accepted
        return;
    }
    Message plain;
    plain.version = kVersion2c;
    plain.community = intake.message.community;
    plain.pdu = intake.message.pdu;
    Octets bytes;
    if (!encodeMessage(plain, bytes)) {
        countVerdict(Verdict::Malformed);
        return;
    }
    const int type = plain.pdu.type;
    MessageQueue::PushResult pushed;
    {
        const std::lock_guard lock(lock_);
        const Endpoint local{INADDR_ANY, channel == Channel::Answer ? answerPort_ : trapPort_};
        pushed = queue_.push({channel, type, from, local, std::move(bytes), arrival, 0, true});
    }
    for (std::size_t i = 0; i < pushed.putOut; ++i) {
        countQueueFull();
    }
    if (!pushed.kept) {
        countQueueFull();
        return;
    }
    countVerdict(Verdict::Accepted);
    if (type == SNMP_PDU_INFORM) {
        out.clear();
        v3_->AnswerInform(intake, from, out);
        SendAll(out);
    }
}

void SessionTransport::answerInform(const Message& inform, Endpoint from) {
    // RFC 3416 section 4.2.7: the Response carries the request id and bindings.
    Message response;
    response.version = kVersion2c;
    response.community = inform.community;
    response.pdu.type = SNMP_PDU_RESPONSE;
    response.pdu.requestId = inform.pdu.requestId;
    response.pdu.bindings = inform.pdu.bindings;
    Octets bytes;
    if (!encodeMessage(response, bytes)) {
        constexpr std::int32_t kTooBig = 1;
        response.pdu.bindings.clear();
        response.pdu.errorStatus = kTooBig;
        if (!encodeMessage(response, bytes)) {
            return;
        }
    }
    sendDatagram(trapFd_.load(), from, bytes);
}

} // namespace winsnmp

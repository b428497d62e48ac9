#include "platform/winsnmp/SessionTransport.h"

#include "platform/winsnmp/DestinationCheck.h"
#include "platform/winsnmp/DropCounters.h"
#include "platform/winsnmp/FreeMemory.h"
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
// How long the thread lets datagrams gather after reading some (see Run).
constexpr int kGatherMillis = 1;
// A small datagram takes about 830 bytes of the kernel's buffer on loopback,
// so this holds some 10,000 of a burst while the thread is not running; the
// kernel doubles what it is asked for and caps it at net.core.rmem_max
// unless the process may exceed that (CAP_NET_ADMIN).
constexpr int kReceiveBuffer = 4 << 20;

sockaddr_in ToSockaddr(Endpoint endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    address.sin_addr.s_addr = htonl(endpoint.address);
    return address;
}

const sockaddr* AsSockaddr(const sockaddr_in& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

void CloseFd(int fd) {
    if (fd >= 0) {
        Sys().close(fd);
    }
}

int OpenUdp(std::uint16_t port, std::uint16_t& boundPort, int& error) {
    const int fd = Sys().socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // Best effort: a larger buffer only helps through bursts.
    const int size = kReceiveBuffer;
    if (Sys().setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
        Sys().setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    // Each datagram then tells how many the kernel has dropped on this
    // socket so far for want of room, so that those are counted too.
    const int on = 1;
    Sys().setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    const sockaddr_in address = ToSockaddr({INADDR_ANY, port});
    if (Sys().bind(fd, AsSockaddr(address), sizeof address) != 0) {
        error = errno;
        CloseFd(fd);
        return -1;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (Sys().getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        error = errno;
        CloseFd(fd);
        return -1;
    }
    boundPort = ntohs(bound.sin_port);
    return fd;
}

bool SendDatagram(int fd, Endpoint to, const Octets& datagram) {
    CheckDestination(to.address, to.port);
    const sockaddr_in address = ToSockaddr(to);
    for (int attempt = 0; attempt < kMaxInterrupts; ++attempt) {
        const ssize_t sent = Sys().sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                          AsSockaddr(address), sizeof address);
        if (sent >= 0) {
            return static_cast<std::size_t>(sent) == datagram.size();
        }
        if (errno != EINTR) {
            return false;
        }
    }
    return false;
}

std::int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::unique_ptr<SessionTransport> SessionTransport::Open(int& error) {
    std::unique_ptr<SessionTransport> transport(new SessionTransport());
    transport->m_answerFd = OpenUdp(0, transport->m_answerPort, error);
    if (transport->m_answerFd < 0) {
        return nullptr;
    }
    transport->m_wakeFd = Sys().eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (transport->m_wakeFd < 0) {
        error = errno;
        return nullptr;
    }
    try {
        transport->m_thread = std::thread([t = transport.get()] { t->Run(); });
    } catch (const std::system_error& e) {
        error = e.code().value();
        return nullptr;
    }
    return transport;
}

SessionTransport::~SessionTransport() {
    if (m_thread.joinable()) {
        m_stop.store(true);
        Wake();
        m_thread.join();
    }
    CloseFd(m_answerFd);
    CloseFd(m_trapFd.load());
    CloseFd(m_wakeFd);
}

void SessionTransport::Wake() {
    const std::uint64_t one = 1;
    for (int attempt = 0; attempt < kMaxInterrupts; ++attempt) {
        if (Sys().write(m_wakeFd, &one, sizeof one) >= 0 || errno != EINTR) {
            return;
        }
    }
}

void SessionTransport::AddPeer(Endpoint to, const Octets& community) {
    const std::lock_guard lock(m_lock);
    auto& peers = m_rules.peers;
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
        ++m_rulesVersion;
    }
}

bool SessionTransport::Send(Endpoint to, const Octets& community, const Octets& datagram) {
    AddPeer(to, community);
    return SendDatagram(m_answerFd, to, datagram);
}

bool SessionTransport::SendV3(Endpoint to, const Pdu& pdu) {
    std::vector<Outbound> out;
    if (!m_v3->SendRequest(to, pdu, out)) {
        return false;
    }
    // The answers' sender is checked as for SNMPv2c; the user stands in
    // for the community.
    const std::string user = SnmpGetSecurity().user;
    AddPeer(to, Octets(user.begin(), user.end()));
    bool sent = true;
    for (const Outbound& o : out) {
        sent = SendDatagram(m_answerFd, o.to, o.datagram) && sent;
    }
    return sent;
}

void SessionTransport::SendAll(const std::vector<Outbound>& out) const {
    for (const Outbound& o : out) {
        const int fd = o.via == Channel::Answer ? m_answerFd : m_trapFd.load();
        if (fd >= 0) {
            SendDatagram(fd, o.to, o.datagram);
        }
    }
}

bool SessionTransport::OpenTrapSocket(std::uint16_t port, int& error) {
    if (HasTrapSocket()) {
        return true;
    }
    std::uint16_t bound = 0;
    const int fd = OpenUdp(port, bound, error);
    if (fd < 0) {
        return false;
    }
    m_trapPort = bound;
    m_trapFd.store(fd);
    Wake();
    return true;
}

void SessionTransport::SetTrapSources(std::vector<TrapSource> sources) {
    const std::lock_guard lock(m_lock);
    m_rules.trapSources = std::move(sources);
    ++m_rulesVersion;
}

bool SessionTransport::PopPassing(Queued& queued, Incoming& in) {
    // Refused ones cost a USM check each (sealed SNMPv3): at most this many
    // a call, so that a flood of forged ones cannot hold the caller up.
    constexpr int kMaxRefused = 64;
    for (int refused = 0; refused < kMaxRefused && PopFront(queued); ++refused) {
        if (StillPasses(queued, in)) {
            return true;
        }
        // Its registration has ended: it leaves unanswered.
        if (queued.pduType == SNMP_PDU_INFORM) {
            Forget(queued.from, queued.requestId);
        }
    }
    return false;
}

void SessionTransport::Forget(Endpoint from, std::int32_t requestId) {
    const std::lock_guard lock(m_lock);
    m_informs.Forget(from, requestId);
}

void SessionTransport::Acknowledge(Endpoint from, std::int32_t requestId) {
    Octets response;
    {
        const std::lock_guard lock(m_lock);
        response = m_informs.Answered(from, requestId, SteadyMicros());
    }
    if (!response.empty()) {
        SendDatagram(m_trapFd.load(), from, response);
    }
}

bool SessionTransport::IsInformRetry(InformLedger::Seen seen, const Octets& response,
                                     Endpoint from) {
    if (seen == InformLedger::Seen::New) {
        return false;
    }
    // The one waiting is answered when it is taken, the one taken already is
    // answered again now, and neither is handed out twice.
    CountInformRetry();
    if (seen == InformLedger::Seen::Answered && !response.empty()) {
        SendDatagram(m_trapFd.load(), from, response);
    }
    return true;
}

bool SessionTransport::PopFront(Queued& out) {
    if (m_takingAt == m_takingCount) {
        bool trim = false;
        {
            const std::lock_guard lock(m_lock);
            // Lets go of the batch taken before, all handed out by now.
            m_takingCount = m_queue.PopFront(m_taking.data(), m_taking.size());
            m_takingAt = 0;
            trim = m_takingCount == 0 && m_queue.TakePeakBytes() >= kTrimAfter;
        }
        if (trim) {
            // A storm has passed. The traps' blocks have gone back already; what
            // answers and informs took (each allocated alone) is free again, but
            // the allocator keeps it for the process until told otherwise.
            GiveBackFreeMemory();
        }
        if (m_takingCount == 0) {
            return false;
        }
    }
    out = m_taking[m_takingAt++];
    return true;
}

void SessionTransport::PutBack(Queued&& message) {
    if (m_takingAt > 0 && m_taking[m_takingAt - 1].datagram.data() == message.datagram.data()) {
        // Still the oldest: it is handed out first again.
        m_taking[--m_takingAt] = std::move(message);
        return;
    }
    const std::lock_guard lock(m_lock);
    m_queue.PutBack(std::move(message));
}

bool SessionTransport::Unseal(const Queued& queued, Incoming& out) {
    std::vector<Outbound> replies;
    V3Intake intake = m_v3->TakeIn(queued.channel, queued.datagram, queued.from, m_rules, replies);
    SendAll(replies);
    if (!intake.forCaller) {
        CountVerdict(intake.verdict, queued.from);
        return false;
    }
    const Pdu& pdu = intake.message.pdu;
    if (pdu.type == SNMP_PDU_INFORM) {
        // Verified only now, so only now is it known as an inform: a retry
        // of one waiting or answered is told apart here, as on arrival.
        replies.clear();
        m_v3->AnswerInform(intake, queued.from, replies);
        Octets response = replies.empty() ? Octets() : std::move(replies.front().datagram);
        InformLedger::Seen seen = InformLedger::Seen::New;
        {
            const std::lock_guard lock(m_lock);
            seen = m_informs.Look(queued.from, pdu.requestId, SteadyMicros());
            if (seen == InformLedger::Seen::New) {
                m_informs.Waits(queued.from, pdu.requestId, std::move(response));
            }
        }
        if (IsInformRetry(seen, response, queued.from)) {
            return false;
        }
    }
    CountAccepted(pdu.type);
    out.channel = queued.channel;
    out.from = queued.from;
    out.to = LocalEndpoint(queued.channel);
    out.message = std::move(intake.message);
    out.arrivalMicros = queued.arrivalMicros;
    return true;
}

bool SessionTransport::StillPasses(const Queued& queued, Incoming& out) {
    if (queued.sealed) {
        return Unseal(queued, out);
    }
    IntakeResult result = queued.secured
                              ? TakeInSecured(queued.channel, queued.datagram, queued.from, m_rules)
                              : TakeIn(queued.channel, queued.datagram, queued.from, m_rules);
    if (result.verdict != Verdict::Accepted) {
        return false;
    }
    out.channel = queued.channel;
    out.from = queued.from;
    out.to = LocalEndpoint(queued.channel);
    out.message = std::move(result.message);
    out.arrivalMicros = queued.arrivalMicros;
    return true;
}

std::size_t SessionTransport::QueuedCount() const {
    const std::lock_guard lock(m_lock);
    return m_queue.Size() + (m_takingCount - m_takingAt);
}

void SessionTransport::Run() {
    while (!m_stop.load()) {
        const int trapFd = m_trapFd.load();
        pollfd fds[3] = {{m_wakeFd, POLLIN, 0}, {m_answerFd, POLLIN, 0}, {trapFd, POLLIN, 0}};
        const nfds_t count = trapFd >= 0 ? 3 : 2;
        if (Sys().poll(fds, count, -1) < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ENOMEM) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            std::uint64_t value = 0;
            Sys().read(m_wakeFd, &value, sizeof value);
            continue; // look at m_stop and the trap socket again
        }
        Drained answers;
        Drained traps;
        if (fds[1].revents != 0) {
            answers = Drain(m_answerFd, Channel::Answer);
        }
        if (count == 3 && fds[2].revents != 0) {
            traps = Drain(trapFd, Channel::Trap);
        }
        if (answers.read + traps.read > 0 && answers.empty && traps.empty) {
            // A pause in which more datagrams gather, so that in a storm one
            // recvmmsg takes dozens and the thread wakes a few times a
            // millisecond instead of once for every datagram or two. The
            // first datagram after a quiet spell is still read at once; a
            // stop or a new socket ends the pause.
            pollfd wake{m_wakeFd, POLLIN, 0};
            Sys().poll(&wake, 1, kGatherMillis);
        }
    }
}

SessionTransport::Drained SessionTransport::Drain(int fd, Channel channel) {
    int interrupts = 0;
    Drained drained;
    while (drained.read < kMaxBurst && !m_stop.load()) {
        const int got = Sys().recvmmsg(fd, m_batch.Prepare(), m_batch.Size(),
                                       MSG_DONTWAIT | MSG_TRUNC, nullptr);
        if (got < 0) {
            if (errno == EINTR && ++interrupts < kMaxInterrupts) {
                continue;
            }
            drained.empty = errno == EAGAIN || errno == EWOULDBLOCK;
            return drained;
        }
        std::size_t judged = 0;
        for (unsigned i = 0; i < static_cast<unsigned>(got); ++i) {
            if (const auto drops = m_batch.KernelDrops(i)) {
                NoteKernelDrops(channel, *drops);
            }
            const sockaddr_in& from = m_batch.From(i);
            if (from.sin_family != AF_INET || m_batch.FromLength(i) < sizeof from) {
                CountVerdict(Verdict::Stranger);
                continue;
            }
            const Endpoint sender{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
            const std::size_t size = m_batch.Length(i);
            if (size > kMaxDatagram) {
                CountVerdict(Verdict::Malformed, sender); // cut by our buffer, never whole
                continue;
            }
            m_judged[judged].datagram = Bytes(m_batch.Data(i), size);
            m_judged[judged].from = sender;
            ++judged;
        }
        JudgeBatch(channel, judged);
        drained.read += got;
        if (static_cast<unsigned>(got) < m_batch.Size()) {
            return drained; // nothing more waiting just now
        }
    }
    drained.empty = false;
    return drained;
}

void SessionTransport::NoteKernelDrops(Channel channel, std::uint32_t reported) {
    // The kernel's count is the socket's total so far, and wraps at 2^32.
    std::uint32_t& last = m_kernelDrops[channel == Channel::Answer ? 0 : 1];
    const std::uint32_t dropped = reported - last;
    last = reported;
    if (dropped != 0) {
        CountKernelDrops(dropped);
    }
}

void SessionTransport::Judge(Channel channel, Bytes datagram, Endpoint from) {
    m_judged[0].datagram = datagram;
    m_judged[0].from = from;
    JudgeBatch(channel, 1);
}

void SessionTransport::JudgeBatch(Channel channel, std::size_t count) {
    // One reading of the clock for what one system call read.
    const std::int64_t arrival = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    // The lock only when the rules changed: a burst takes it once a batch.
    if (m_cacheVersion != m_rulesVersion.load(std::memory_order_acquire)) {
        const std::lock_guard lock(m_lock);
        m_cache = m_rules;
        m_cacheVersion = m_rulesVersion.load();
    }
    if (ConfiguredVersion() == SnmpVersionSetting::V3) {
        for (std::size_t i = 0; i < count; ++i) {
            JudgeV3(channel, m_judged[i].datagram, m_judged[i].from, arrival);
        }
        return;
    }
    while (true) {
        for (std::size_t i = 0; i < count; ++i) {
            Check(channel, m_judged[i], arrival);
        }
        const std::lock_guard lock(m_lock);
        if (m_cacheVersion != m_rulesVersion.load()) {
            // The rules changed while we checked: decide again under the new ones.
            m_cache = m_rules;
            m_cacheVersion = m_rulesVersion.load();
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            Judged& j = m_judged[i];
            if (j.verdict == Verdict::Accepted) {
                j.queued.datagram = j.datagram; // copied by the queue
                j.queueing = PushLocked(std::move(j.queued), j.response);
            }
        }
        break;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Judged& j = m_judged[i];
        if (j.verdict != Verdict::Accepted) {
            CountVerdict(j.verdict, j.from);
        } else {
            Counted(j.queueing, j.response, j.from, j.type);
        }
    }
}

void SessionTransport::Check(Channel channel, Judged& j, std::int64_t arrival) {
    // Checked here, decoded only when taken; an inform is decoded now too,
    // for its Response.
    const IntakeCheck check = CheckIn(channel, j.datagram, j.from, m_cache);
    j.verdict = check.verdict;
    if (j.verdict != Verdict::Accepted) {
        return;
    }
    j.type = check.head.pduType;
    j.queued = Queued{};
    j.queued.channel = channel;
    j.queued.pduType = static_cast<std::int16_t>(j.type);
    j.queued.requestId = check.head.requestId;
    j.queued.from = j.from;
    j.queued.arrivalMicros = arrival;
    j.response.clear();
    if (j.type == SNMP_PDU_INFORM) {
        j.response = ResponseTo(TakeIn(channel, j.datagram, j.from, m_cache).message);
        j.queued.responseBytes = static_cast<std::uint32_t>(j.response.size());
    }
}

void SessionTransport::JudgeV3(Channel channel, Bytes datagram, Endpoint from,
                               std::int64_t arrival) {
    if (!IsV3Datagram(datagram)) {
        const IntakeResult result = TakeIn(channel, datagram, from, m_cache);
        CountVerdict(result.verdict == Verdict::Accepted ? Verdict::WrongVersion : result.verdict,
                     from);
        return;
    }
    bool backlog = false;
    if (channel == Channel::Trap) {
        const std::lock_guard lock(m_lock);
        backlog = m_queue.Size() >= kSealBacklog;
    }
    if (backlog) {
        // Only the sender is checked here; the rest when it is taken (Unseal).
        if (std::none_of(m_cache.trapSources.begin(), m_cache.trapSources.end(),
                         [&](const TrapSource& s) { return s.address == from.address; })) {
            CountVerdict(Verdict::Stranger, from);
            return;
        }
        Queued queued;
        queued.channel = channel;
        queued.pduType = SNMP_PDU_TRAP; // its lane; what it is shows when it is taken
        queued.from = from;
        queued.datagram = datagram;
        queued.arrivalMicros = arrival;
        queued.sealed = true;
        MessageQueue::PushResult pushed;
        {
            const std::lock_guard lock(m_lock);
            pushed = m_queue.Push(std::move(queued));
        }
        CountPush(pushed, from); // accepted once it is unsealed
        return;
    }
    std::vector<Outbound> out;
    const V3Intake intake = m_v3->TakeIn(channel, datagram, from, m_cache, out);
    SendAll(out);
    if (intake.verdict != Verdict::Accepted || !intake.forCaller) {
        CountVerdict(intake.verdict, from); // a Report the engine took counts as accepted
        return;
    }
    Message plain;
    plain.version = kVersion2c;
    plain.community = intake.message.community;
    plain.pdu = intake.message.pdu;
    Octets bytes;
    if (!EncodeMessage(plain, bytes)) {
        CountVerdict(Verdict::Malformed, from);
        return;
    }
    Queued queued;
    queued.channel = channel;
    queued.pduType = static_cast<std::int16_t>(plain.pdu.type);
    queued.requestId = plain.pdu.requestId;
    queued.from = from;
    queued.arrivalMicros = arrival;
    queued.secured = true;
    queued.datagram = bytes;
    const int queuedType = queued.pduType;
    const bool inform = queuedType == SNMP_PDU_INFORM;
    Octets response;
    if (inform) {
        // Made now, while the engine has the inform's security parameters;
        // sent once a caller has taken it.
        out.clear();
        m_v3->AnswerInform(intake, from, out);
        if (!out.empty()) {
            response = std::move(out.front().datagram);
            queued.responseBytes = static_cast<std::uint32_t>(response.size());
        }
    }
    Queueing queueing;
    {
        const std::lock_guard lock(m_lock);
        queueing = PushLocked(std::move(queued), response);
    }
    Counted(queueing, response, from, queuedType);
}

SessionTransport::Queueing SessionTransport::PushLocked(Queued&& queued, Octets& response) {
    Queueing queueing;
    const bool inform = queued.pduType == SNMP_PDU_INFORM;
    const Endpoint from = queued.from;
    const std::int32_t requestId = queued.requestId;
    if (inform) {
        queueing.seen = m_informs.Look(from, requestId, SteadyMicros());
    }
    if (queueing.seen == InformLedger::Seen::New) {
        queueing.pushed = m_queue.Push(std::move(queued));
        if (queueing.pushed.kept && inform) {
            m_informs.Waits(from, requestId, std::move(response));
        }
    }
    return queueing;
}

void SessionTransport::Counted(const Queueing& queueing, const Octets& response, Endpoint from,
                               int type) {
    if (IsInformRetry(queueing.seen, response, from)) {
        return;
    }
    // Refused: an inform gets no Response either, so its sender tries again later.
    if (CountPush(queueing.pushed, from)) {
        CountAccepted(type);
    }
}

bool SessionTransport::CountPush(const MessageQueue::PushResult& pushed, Endpoint from) {
    for (std::size_t i = 0; i < pushed.putOut; ++i) {
        CountQueueFull();
    }
    if (!pushed.kept) {
        CountQueueFull(from);
    }
    return pushed.kept;
}

Endpoint SessionTransport::LocalEndpoint(Channel channel) const {
    return {INADDR_ANY, channel == Channel::Answer ? m_answerPort : m_trapPort};
}

Octets SessionTransport::ResponseTo(const Message& inform) {
    // RFC 3416 section 4.2.7: the Response carries the request id and bindings.
    Message response;
    response.version = kVersion2c;
    response.community = inform.community;
    response.pdu.type = SNMP_PDU_RESPONSE;
    response.pdu.requestId = inform.pdu.requestId;
    response.pdu.bindings = inform.pdu.bindings;
    Octets bytes;
    if (!EncodeMessage(response, bytes)) {
        constexpr std::int32_t kTooBig = 1;
        response.pdu.bindings.clear();
        response.pdu.errorStatus = kTooBig;
        if (!EncodeMessage(response, bytes)) {
            bytes.clear();
        }
    }
    return bytes;
}

} // namespace winsnmp

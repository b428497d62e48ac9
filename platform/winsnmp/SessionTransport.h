// One session's sockets and its receive thread. The thread drains the answer
// socket and, once opened, the trap socket as datagrams arrive, judges each
// (Intake), counts what it drops and keeps the rest in the bounded queue.
// The queue and the rules, under one lock, are all it shares with callers.
// A queued message is judged again when it is taken, under the rules of that
// moment, so whatever a registration that has ended left behind is dropped
// then, and what a registration made again (the same agent and community)
// left is kept.
#pragma once

#include "platform/winsnmp/InformLedger.h"
#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/MessageQueue.h"
#include "platform/winsnmp/ReceiveBatch.h"
#include "platform/winsnmp/V3Engine.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace winsnmp {

// A message as callers take it: decoded, SNMPv1 traps in the SNMPv2 form.
struct Incoming {
    Channel channel = Channel::Answer;
    Endpoint from;
    Endpoint to;
    Message message;
    std::int64_t arrivalMicros = 0; // system clock, when the receive thread judged it
};

class SessionTransport {
public:
    // Answer socket on an ephemeral port of any local address. nullptr with
    // an errno value in `error` when the socket or the thread cannot be had.
    static std::unique_ptr<SessionTransport> Open(int& error);
    ~SessionTransport();
    SessionTransport(const SessionTransport&) = delete;
    SessionTransport& operator=(const SessionTransport&) = delete;

    // Sends one datagram and from then on takes answers from `to` with
    // `community`. False when nothing (or not all of it) was sent.
    bool Send(Endpoint to, const Octets& community, const Octets& datagram);

    // SNMPv3 (when configured): the request protected for the configured
    // user, or held while the agent's engine is discovered. False, with the
    // session's failure kept, when it cannot be sent.
    bool SendV3(Endpoint to, const Pdu& pdu);
    // The session handle, for the SNMPv3 failures kept under it.
    void SetSession(std::uint32_t session) { m_v3->SetSession(session); }

    // Opens the trap socket on `port` of any local address, once. False
    // with an errno value in `error`.
    bool OpenTrapSocket(std::uint16_t port, int& error);
    bool HasTrapSocket() const { return m_trapFd.load() >= 0; }

    // Replaces the registered trap sources. Queued traps that no longer
    // pass are dropped when they come to be taken, so an ended registration
    // delivers nothing more.
    void SetTrapSources(std::vector<TrapSource> sources);

    // Calls take(oldest message that still passes); the message is gone
    // when take returns true, and back at the front of the queue (to be
    // decoded again) when it returns false. False when nothing is waiting or
    // take refused. Callers' calls come one at a time (the layer's lock),
    // and only they change the rules, so the message is judged again and
    // taken outside the queue's lock: the receive thread is not held up.
    // An inform is answered only once take has it: one that the program never
    // took (it closed the session first) stays unanswered, and its sender
    // sends it again to whoever listens then.
    template <typename Take> bool ConsumeFront(Take&& take) {
        Queued queued;
        Incoming in;
        if (!PopPassing(queued, in)) {
            return false;
        }
        const bool inform = in.message.pdu.type == SNMP_PDU_INFORM;
        const std::int32_t requestId = in.message.pdu.requestId;
        if (take(in)) {
            if (inform) {
                Acknowledge(queued.from, requestId);
            }
            return true;
        }
        if (inform && queued.sealed) {
            // Sealed again: its ledger entry is made anew when it is next unsealed.
            Forget(queued.from, requestId);
        }
        PutBack(std::move(queued));
        return false;
    }

    // Waiting, with those taken out of the queue and not yet handed out.
    std::size_t QueuedCount() const;

private:
    static constexpr std::size_t kMaxPeers = 16;
    // SNMPv3 notifications are checked as they arrive while the caller keeps
    // up (discovery and informs answered at once); behind this many waiting
    // ones (a storm) they are queued sealed and checked when taken.
    static constexpr std::size_t kSealBacklog = 64;
    // Once the queue is empty after holding this much, the freed memory goes
    // back to the system (a few milliseconds, once a storm).
    static constexpr std::size_t kTrimAfter = 2u << 20;
    // Callers take this many waiting messages out of the queue at once, and
    // the receive thread queues what one recvmmsg read at once: in a storm
    // the lock the two share is taken once for dozens of traps, not twice
    // for each.
    static constexpr std::size_t kTakeBatch = 32;

    // Hands datagrams to judge without a socket, for a benchmark (IntakeProbe.h).
    friend class IntakeProbe;

    SessionTransport() = default;
    // The oldest queued message that still passes, decoded into `in`.
    bool PopPassing(Queued& queued, Incoming& in);
    bool PopFront(Queued& out);
    void PutBack(Queued&& message);
    bool StillPasses(const Queued& queued, Incoming& out);
    void Run();
    struct Drained {
        int read = 0;      // datagrams
        bool empty = true; // nothing more was waiting (false: a burst's worth left)
    };
    // Reads what waits on `fd`, up to a burst.
    Drained Drain(int fd, Channel channel);
    // Adds what the kernel dropped on the socket of `channel` since its last report.
    void NoteKernelDrops(Channel channel, std::uint32_t reported);
    // What the receive thread does with each datagram it has read: judge it
    // (Intake), count the verdict, queue it. It uses the thread's own copy
    // of the rules.
    void Judge(Channel channel, Bytes datagram, Endpoint from);
    // Judge() for the first `count` of m_judged, read by one recvmmsg call:
    // each checked alone, those that pass queued together under one lock.
    void JudgeBatch(Channel channel, std::size_t count);
    // The Response to an SNMPv1/v2c inform (RFC 3416 section 4.2.7); empty
    // when none can be made.
    static Octets ResponseTo(const Message& inform);
    // Sends the Response of an inform taken by a caller, and remembers it as answered.
    void Acknowledge(Endpoint from, std::int32_t requestId);
    // An inform left the queue unanswered.
    void Forget(Endpoint from, std::int32_t requestId);
    // Whether the receive thread keeps an inform just judged: not when it is
    // a retry of one waiting or answered (that one answered now), counted.
    bool IsInformRetry(InformLedger::Seen seen, const Octets& response, Endpoint from);
    // Judge() while SNMPv3 is configured: SNMPv1/v2c is refused, SNMPv3 goes
    // through the engine.
    void JudgeV3(Channel channel, Bytes datagram, Endpoint from, std::int64_t arrival);
    // What became of a judged message on its way into the queue.
    struct Queueing {
        InformLedger::Seen seen = InformLedger::Seen::New; // of an inform, by the ledger
        MessageQueue::PushResult pushed;                   // when it was new
    };
    // A datagram the receive thread read, and what judging it found.
    struct Judged {
        Bytes datagram; // in m_batch, until the next recvmmsg
        Endpoint from;
        Verdict verdict = Verdict::Accepted;
        int type = 0; // the PDU type, once accepted
        Queued queued;
        Octets response; // an inform's
        Queueing queueing;
    };
    // Checks one datagram of a batch under the thread's rules (not locked).
    void Check(Channel channel, Judged& judged, std::int64_t arrival);
    // Under m_lock: queues `queued` (a copy of its datagram), unless it is an
    // inform the ledger knows already; a new inform waits there with `response`.
    Queueing PushLocked(Queued&& queued, Octets& response);
    // After PushLocked, outside the lock: a retry answered again, the rest counted.
    void Counted(const Queueing& queueing, const Octets& response, Endpoint from, int type);
    // Counts what a push put out or refused; whether it kept the newcomer.
    bool CountPush(const MessageQueue::PushResult& pushed, Endpoint from);
    void SendAll(const std::vector<Outbound>& out) const;
    // The local side a message of `channel` came in on.
    Endpoint LocalEndpoint(Channel channel) const;
    // A sealed SNMPv3 notification through the USM engine, when it is taken.
    bool Unseal(const Queued& queued, Incoming& out);
    void AddPeer(Endpoint to, const Octets& community);
    void Wake();

    int m_answerFd = -1;
    int m_wakeFd = -1;
    std::atomic<int> m_trapFd{-1};
    std::uint16_t m_answerPort = 0;
    std::uint16_t m_trapPort = 0;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_lock;
    IntakeRules m_rules; // changed under the lock, by callers only
    std::atomic<std::uint64_t> m_rulesVersion{1};
    MessageQueue m_queue;
    InformLedger m_informs;

    // Owned by the receive thread.
    IntakeRules m_cache;
    std::uint64_t m_cacheVersion = 0;
    ReceiveBatch m_batch;
    std::array<Judged, ReceiveBatch::kSize> m_judged;
    // Each socket's drop count as the kernel last reported it (SO_RXQ_OVFL).
    std::uint32_t m_kernelDrops[2] = {0, 0};

    std::unique_ptr<V3Engine> m_v3 = std::make_unique<V3Engine>();

    // Owned by callers: messages taken out of the queue together, handed out
    // one at a time from m_takingAt. Their datagrams are the queue's until
    // it is asked for the next batch.
    std::array<Queued, kTakeBatch> m_taking;
    std::size_t m_takingAt = 0;
    std::size_t m_takingCount = 0;

    std::thread m_thread;
};

} // namespace winsnmp

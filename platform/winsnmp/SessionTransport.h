// One session's sockets and its receive thread. The thread drains the answer
// socket and, once opened, the trap socket as datagrams arrive, judges each
// (Intake), counts what it drops and keeps the rest in the bounded queue.
// The queue and the rules, under one lock, are all it shares with callers.
// A queued message is judged again when it is taken, under the rules of that
// moment, so whatever a registration that has ended left behind is dropped
// then, and what a registration made again (the same agent and community)
// left is kept.
#pragma once

#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/MessageQueue.h"
#include "platform/winsnmp/V3Engine.h"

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
    static std::unique_ptr<SessionTransport> open(int& error);
    ~SessionTransport();
    SessionTransport(const SessionTransport&) = delete;
    SessionTransport& operator=(const SessionTransport&) = delete;

    // Sends one datagram and from then on takes answers from `to` with
    // `community`. False when nothing (or not all of it) was sent.
    bool send(Endpoint to, const Octets& community, const Octets& datagram);

    // SNMPv3 (when configured): the request protected for the configured
    // user, or held while the agent's engine is discovered. False, with the
    // session's failure kept, when it cannot be sent.
    bool SendV3(Endpoint to, const Pdu& pdu);
    // The session handle, for the SNMPv3 failures kept under it.
    void SetSession(std::uint32_t session) { v3_->SetSession(session); }

    // Opens the trap socket on `port` of any local address, once. False
    // with an errno value in `error`.
    bool openTrapSocket(std::uint16_t port, int& error);
    bool hasTrapSocket() const { return trapFd_.load() >= 0; }

    // Replaces the registered trap sources. Queued traps that no longer
    // pass are dropped when they come to be taken, so an ended registration
    // delivers nothing more.
    void setTrapSources(std::vector<TrapSource> sources);

    // Calls take(oldest message that still passes); the message is gone
    // when take returns true, and back at the front of the queue (to be
    // decoded again) when it returns false. False when nothing is waiting or
    // take refused. Callers' calls come one at a time (the layer's lock),
    // and only they change the rules, so the message is judged again and
    // taken outside the queue's lock: the receive thread is not held up.
    template <typename Take> bool consumeFront(Take&& take) {
        Queued queued;
        Incoming in;
        do {
            if (!popFront(queued)) {
                return false;
            }
        } while (!stillPasses(queued, in)); // else its registration has ended
        if (take(in)) {
            return true;
        }
        putBack(std::move(queued));
        return false;
    }

    std::size_t queued() const;

private:
    static constexpr std::size_t kMaxPeers = 16;

    // Hands datagrams to judge without a socket, for a benchmark (IntakeProbe.h).
    friend class IntakeProbe;

    SessionTransport() = default;
    bool popFront(Queued& out);
    void putBack(Queued&& message);
    bool stillPasses(const Queued& queued, Incoming& out) const;
    void run();
    void drain(int fd, Channel channel);
    // What the receive thread does with each datagram it has read: judge it
    // (Intake), count the verdict, queue it. It uses the thread's own copy
    // of the rules.
    void judge(Channel channel, Bytes datagram, Endpoint from);
    void answerInform(const Message& inform, Endpoint from);
    // judge() while SNMPv3 is configured: SNMPv1/v2c is refused, SNMPv3 goes
    // through the engine.
    void JudgeV3(Channel channel, Bytes datagram, Endpoint from, std::int64_t arrival);
    void SendAll(const std::vector<Outbound>& out);
    void wake();

    int answerFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<int> trapFd_{-1};
    std::uint16_t answerPort_ = 0;
    std::uint16_t trapPort_ = 0;
    std::atomic<bool> stop_{false};

    mutable std::mutex lock_;
    IntakeRules rules_; // changed under the lock, by callers only
    std::atomic<std::uint64_t> rulesVersion_{1};
    MessageQueue queue_;

    // Owned by the receive thread.
    IntakeRules cache_;
    std::uint64_t cacheVersion_ = 0;
    std::vector<std::uint8_t> buffer_;

    std::unique_ptr<V3Engine> v3_ = std::make_unique<V3Engine>();

    std::thread thread_;
};

} // namespace winsnmp

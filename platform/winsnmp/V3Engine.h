// One session's SNMPv3 engine (RFC 3412, RFC 3414): the configured user's
// keys, what it knows of the agents it asks (their engine ID, boots and
// time) and of the engines that send it traps, and its own engine for the
// informs it receives. It makes the datagrams to send and judges the SNMPv3
// datagrams that arrive; the session's transport moves them. Callers (a
// request) and the receive thread (what arrives) both use it, under its lock.
//
// As a manager it discovers the agent's engine first (a Report of
// usmStatsUnknownEngineIDs to an empty probe), holding the requests asked for
// meanwhile, keeps the agent's clock (the 150-second window), answers a
// notInTimeWindow Report by sending the request once more with the time it
// brought, and turns every other usmStats Report into the session's failure
// (SnmpGetV3Failure). Reports are its own: none reaches the caller.
#pragma once

#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/LocalEngine.h"
#include "platform/winsnmp/UsmKeys.h"
#include "platform/winsnmp/V3Message.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace winsnmp {

// A datagram the engine wants sent, and the socket it leaves from.
struct Outbound {
    Channel via = Channel::Answer;
    Endpoint to;
    Octets datagram;
};

// What the engine made of one SNMPv3 datagram.
struct V3Intake {
    Verdict verdict = Verdict::Malformed;
    DecodeError error = DecodeError::None; // for Malformed and Unsupported
    // Accepted and for the caller's queue; false for what the engine took
    // itself (a Report).
    bool forCaller = false;
    Message message; // version kVersion3, the user name in place of a community
    // What an inform's Response needs.
    std::int32_t msgId = 0;
    std::int32_t maxSize = 0;
    std::uint8_t level = 0; // kFlagAuth | kFlagPriv as the inform came
    Octets contextEngineId;
    Octets contextName;
};

class V3Engine {
public:
    using Clock = std::chrono::steady_clock;
    // The 150-second window of RFC 3414 section 2.2.3.
    static constexpr std::int32_t kTimeWindow = 150;
    static constexpr std::size_t kMaxAgents = 16;
    static constexpr std::size_t kMaxWaiting = 16;  // requests held per agent while discovering
    static constexpr std::size_t kMaxPending = 256; // requests sent whose answer may still come
    static constexpr std::size_t kMaxClocks = 64;   // engines whose time is kept
    // An agent that answered discovery, then none of this many encrypted
    // requests over this long, is taken not to decrypt them.
    static constexpr int kSilentRequests = 4;
    static constexpr std::chrono::seconds kSilentFor{2};

    // `local` stands in for the process's own engine (tests); by default
    // LocalEngine(), loaded the first time an inform or a probe needs it.
    explicit V3Engine(const LocalEngineState* local = nullptr);

    // The session handle, under which failures are kept for the caller.
    void SetSession(std::uint32_t session);
    // For tests: the clock that ages the engines' times.
    void SetClock(std::function<Clock::time_point()> now);

    // A request to the agent at `to`: its datagram (or the discovery probe,
    // the request waiting for its answer) in `out`. False, with the failure
    // kept for the session, when the settings cannot protect it.
    bool SendRequest(Endpoint to, const Pdu& pdu, std::vector<Outbound>& out);

    // An SNMPv3 datagram that arrived on `channel` from `from`; `rules`
    // tells the registered trap sources. Reports and Responses the engine
    // makes itself (discovery of its own engine, refusals that the sender
    // asked to hear of) go to `out`.
    V3Intake TakeIn(Channel channel, Bytes datagram, Endpoint from, const IntakeRules& rules,
                    std::vector<Outbound>& out);

    // The Response to an inform that TakeIn accepted and the caller queued.
    void AnswerInform(const V3Intake& inform, Endpoint from, std::vector<Outbound>& out);

private:
    struct Agent {
        Octets engineId;
        bool known = false;
        Clock::time_point probeSent{};
        bool probing = false;
        std::deque<Pdu> waiting;
        // Whether an encrypted request was ever answered under the settings in
        // force, and how many went out since the agent last said anything.
        bool answered = false;
        int unanswered = 0;
        Clock::time_point silentSince{};
    };
    struct Pending {
        Endpoint to;
        Pdu pdu;
        bool probe = false;
        bool resent = false;
    };
    struct EngineClock {
        std::int32_t boots = 0;
        std::int32_t time = 0;   // at `at`
        std::int32_t latest = 0; // latestReceivedEngineTime
        Clock::time_point at{};
    };
    using AgentKey = std::pair<std::uint32_t, std::uint16_t>;
    // Engine IDs by length, then octets: any order will do for a map.
    struct EngineIdLess {
        bool operator()(const Octets& a, const Octets& b) const {
            return a.size() != b.size()
                       ? a.size() < b.size()
                       : !a.empty() && std::memcmp(a.data(), b.data(), a.size()) < 0;
        }
    };

    // The settings of this moment, keys made again when they changed.
    // SnmpV3FailureKind::None when they can be used.
    SnmpV3FailureKind Refresh();
    const LocalEngineState& Local();
    const LocalKeys* KeysFor(const Octets& engineId);
    std::uint8_t Level() const;
    void Fail(SnmpV3FailureKind kind);
    // Counts a request to a discovered agent at authPriv; fails the session
    // while the agent has never answered one under these settings.
    void WatchSilence(Agent& agent);

    std::int32_t EstimatedTime(const EngineClock& clock) const;
    // RFC 3414 section 3.2 step 7b: learns a newer time of a non-authoritative
    // peer's engine, then says whether the message is in its window.
    bool InWindowOf(const Octets& engineId, std::int32_t boots, std::int32_t time);
    void SetClockOf(const Octets& engineId, std::int32_t boots, std::int32_t time);

    std::int32_t NextMsgId();
    void SendProbe(Endpoint to, Agent& agent, std::vector<Outbound>& out);
    bool SendProtected(Endpoint to, const Agent& agent, const Pdu& pdu, bool resent,
                       std::vector<Outbound>& out);
    void TakeReport(const V3Message& message, bool authenticated, std::vector<Outbound>& out);

    V3Intake TakeAnswer(Bytes datagram, Endpoint from, std::vector<Outbound>& out);
    V3Intake TakeNotification(Bytes datagram, Endpoint from, const IntakeRules& rules,
                              std::vector<Outbound>& out);
    // A Report to a sender that asked to hear of a refusal (reportable),
    // from this program's engine.
    void Report(const Oid& counter, std::uint64_t value, const V3Message& request,
                bool authenticated, Endpoint to, std::vector<Outbound>& out);

    mutable std::mutex m_lock;
    const LocalEngineState* m_local = nullptr;
    std::function<Clock::time_point()> m_now;
    std::uint32_t m_session = 0;
    std::uint64_t m_seenSettings = 0;
    SnmpSecurity m_settings; // passphrases dropped once made into keys
    SnmpV3FailureKind m_problem = SnmpV3FailureKind::None;
    UsmKeyCache m_keys;
    std::map<AgentKey, Agent> m_agents;
    std::map<std::int32_t, Pending> m_pending;
    std::deque<std::int32_t> m_pendingOrder;
    std::map<Octets, EngineClock, EngineIdLess> m_clocks;
    std::int32_t m_msgId = 0;
    std::uint64_t m_salt = 0;
};

} // namespace winsnmp

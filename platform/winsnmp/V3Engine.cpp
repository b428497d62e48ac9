/*
 * Runs the SNMPv3 exchange for both directions: requests to agents with their answers, and traps
 * and informs that arrive. SendRequest queues a request and probes an agent whose engine is
 * unknown; the agent's Report comes back through TakeIn, and TakeReport learns the engine and
 * sends what waited. m_pending ties a Report to the request it is about, and m_clocks holds each
 * engine's boots and time for the window check. The public methods take m_lock and the helpers
 * rely on it being held. Datagrams to send are appended to `out` for the caller.
 */
#include "platform/winsnmp/V3Engine.h"

#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/Usm.h"
#include "platform/winsnmp/V3Failures.h"

#include <algorithm>
#include <limits>

namespace winsnmp {

namespace {

// The ceiling for message ids and engine times, and the boots value at which an engine no longer
// counts as within its time window.
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
// RFC 3414 section 3.1 wants passphrases of at least 8 octets, as net-snmp does.
constexpr std::size_t kMinPassphrase = 8;
// A probe not answered within this is sent again with the next request.
constexpr auto kProbeRetry = std::chrono::seconds(1);

// usmStats (RFC 3414 section 5), then snmpUnavailableContexts and
// snmpUnknownContexts (RFC 3413 section 4.1.2).
const Oid kUnsupportedSecLevels = {1, 3, 6, 1, 6, 3, 15, 1, 1, 1, 0};
// These names include the final instance 0, because TakeReport compares the whole name of the
// binding.
const Oid kNotInTimeWindows = {1, 3, 6, 1, 6, 3, 15, 1, 1, 2, 0};
const Oid kUnknownUserNames = {1, 3, 6, 1, 6, 3, 15, 1, 1, 3, 0};
const Oid kUnknownEngineIds = {1, 3, 6, 1, 6, 3, 15, 1, 1, 4, 0};
const Oid kWrongDigests = {1, 3, 6, 1, 6, 3, 15, 1, 1, 5, 0};
const Oid kDecryptionErrors = {1, 3, 6, 1, 6, 3, 15, 1, 1, 6, 0};
const Oid kUnavailableContexts = {1, 3, 6, 1, 6, 3, 12, 1, 4, 0};
const Oid kUnknownContexts = {1, 3, 6, 1, 6, 3, 12, 1, 5, 0};

bool SameText(const Octets& octets, const std::string& text) {
    // The cast matters where char is signed: octet 0xC3 is 195, but the same char would compare as
    // -61.
    return octets.size() == text.size() &&
           std::equal(octets.begin(), octets.end(), text.begin(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

Octets OctetsOf(const std::string& text) {
    return Octets(text.begin(), text.end());
}

// Gives the bits in the form that message.flags has, so a level can be compared with a received
// message directly.
std::uint8_t LevelFlags(SnmpSecurityLevel level) {
    switch (level) {
    case SnmpSecurityLevel::NoAuthNoPriv:
        return 0;
    case SnmpSecurityLevel::AuthNoPriv:
        return kFlagAuth;
    case SnmpSecurityLevel::AuthPriv:
        return kFlagAuth | kFlagPriv;
    }
    return 0;
}

Verdict VerdictOf(UsmError error) {
    // Whatever is not a wrong digest counts as a decryption error, Malformed included.
    return error == UsmError::WrongDigest ? Verdict::WrongDigest : Verdict::DecryptionError;
}

V3Intake Refused(Verdict verdict, DecodeError error = DecodeError::None) {
    V3Intake result;
    result.verdict = verdict;
    result.error = error;
    return result;
}

// A message of a version or security model not handled here is told apart from one that is broken;
// the decoder's error goes along in both cases.
V3Intake Undecodable(DecodeError error) {
    return Refused(error == DecodeError::BadSecurityModel ||
                           error == DecodeError::UnsupportedVersion
                       ? Verdict::Unsupported
                       : Verdict::Malformed,
                   error);
}

bool KnownTrapSource(Endpoint from, const IntakeRules& rules) {
    // The address decides and the port is not compared, since a sender may use a different port
    // for each trap.
    return std::any_of(rules.trapSources.begin(), rules.trapSources.end(),
                       [&](const TrapSource& s) { return s.address == from.address; });
}

} // namespace

V3Engine::V3Engine(const LocalEngineState* local)
    : m_local(local), m_now([] { return Clock::now(); }) {
    // The first 4 octets start the message ids and the other 8 start the salt, so that a restart
    // does not begin again at the same values.
    std::uint8_t random[12] = {};
    crypto::RandomBytes(random);
    for (int i = 0; i < 4; ++i) {
        m_msgId = m_msgId << 8 | random[i];
    }
    m_msgId &= 0x3fffffff; // room to count up before it wraps
    // The salt then goes up by one for each message sent with it. Under one key a repeated salt
    // with the same boots and time would repeat the AES IV.
    for (int i = 4; i < 12; ++i) {
        m_salt = m_salt << 8 | random[i];
    }
}

void V3Engine::SetSession(std::uint32_t session) {
    const std::lock_guard lock(m_lock);
    m_session = session;
}

void V3Engine::SetClock(std::function<Clock::time_point()> now) {
    const std::lock_guard lock(m_lock);
    m_now = std::move(now);
}

// Reloads the settings when their version number has changed, and otherwise returns the verdict of
// the last load. SendRequest and TakeIn call it first, so the rest of the engine works on
// m_settings, m_keys and m_problem as one consistent set.
SnmpV3FailureKind V3Engine::Refresh() {
    const std::uint64_t version = SecurityVersion();
    if (version == m_seenSettings) {
        return m_problem;
    }
    m_seenSettings = version;
    SnmpSecurity settings = SnmpGetSecurity();
    m_problem = SnmpV3FailureKind::None;
    const bool auth = settings.level != SnmpSecurityLevel::NoAuthNoPriv;
    const bool priv = settings.level == SnmpSecurityLevel::AuthPriv;
    // An unusable user name or passphrase is turned down before any key is made. Lengths are
    // checked just for what the level uses, so AuthNoPriv may leave the privacy passphrase empty.
    if (settings.user.empty() || settings.user.size() > kMaxUserName ||
        (auth && (settings.auth == SnmpAuthProtocol::None ||
                  settings.authPassphrase.Size() < kMinPassphrase)) ||
        (priv && (settings.priv == SnmpPrivProtocol::None ||
                  settings.privPassphrase.Size() < kMinPassphrase))) {
        m_problem = SnmpV3FailureKind::BadSettings;
    } else if (priv && settings.priv == SnmpPrivProtocol::DES && !crypto::DesAvailable()) {
        // Asked before the keys are made, because Configure would succeed without the provider and
        // the fault would show up at the first encryption.
        m_problem = SnmpV3FailureKind::NoDes;
    } else if (!m_keys.Configure(settings)) {
        m_problem = SnmpV3FailureKind::BadSettings;
    }
    // Configure has made its keys by now, so the passphrases are cleared before the settings are
    // kept in m_settings.
    settings.authPassphrase.Clear();
    settings.privPassphrase.Clear();
    m_settings = std::move(settings);
    // What was asked under other settings is not answered under these.
    m_pending.clear();
    m_pendingOrder.clear();
    // Agents keep their engine IDs and clocks, which do not depend on the user, so no new
    // discovery is needed. A probe under way is forgotten with m_pending; `probing` stays set, so
    // the next probe still waits out kProbeRetry.
    for (auto& [key, agent] : m_agents) {
        agent.waiting.clear();
        agent.answered = false;
        agent.unanswered = 0;
    }
    return m_problem;
}

const LocalEngineState& V3Engine::Local() {
    if (m_local == nullptr) {
        m_local = &LocalEngine();
    }
    return *m_local;
}

// Gives null while the settings are bad, so Ku from a failed Configure is not used. The pointer
// leads into the cache: use it before asking for another engine's keys, which may push this entry
// out.
const LocalKeys* V3Engine::KeysFor(const Octets& engineId) {
    return m_problem == SnmpV3FailureKind::None ? m_keys.KeysFor(engineId) : nullptr;
}

std::uint8_t V3Engine::Level() const {
    return LevelFlags(m_settings.level);
}

void V3Engine::Fail(SnmpV3FailureKind kind) {
    RecordV3Failure(m_session, kind, m_settings.user);
}

// Notices an agent that stays silent towards encrypted requests. The first unanswered request
// starts the clock; a failure is recorded once both the count and the time are reached, and again
// at each further request. A Report sets the count back to 0, and a Response ends the watch until
// the settings change.
void V3Engine::WatchSilence(Agent& agent) {
    if ((Level() & kFlagPriv) == 0 || agent.answered) {
        return;
    }
    const Clock::time_point now = m_now();
    if (agent.unanswered++ == 0) {
        agent.silentSince = now;
    } else if (agent.unanswered >= kSilentRequests && now - agent.silentSince >= kSilentFor) {
        Fail(SnmpV3FailureKind::EncryptedUnanswered);
    }
}

std::int32_t V3Engine::EstimatedTime(const EngineClock& clock) const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(m_now() - clock.at).count();
    // Added in 64 bits and then capped: 2147483640 plus 20 seconds passes 2147483647 and stays
    // there. A negative elapsed time counts as 0, so the estimate does not fall below the time
    // last heard.
    const std::int64_t time = std::int64_t{clock.time} + std::max<std::int64_t>(elapsed, 0);
    return time > kMaxInt ? kMaxInt : static_cast<std::int32_t>(time);
}

// Sets the clock to what the engine says, even if that is earlier than before, whereas InWindowOf
// moves it forward only. Used for discovery, for an authenticated time Report and for an engine
// heard of for the first time.
void V3Engine::SetClockOf(const Octets& engineId, std::int32_t boots, std::int32_t time) {
    // An engine already in the map needs no room, so updating it pushes nobody out.
    if (m_clocks.size() >= kMaxClocks && m_clocks.count(engineId) == 0) {
        // The engine heard of longest ago makes room.
        auto oldest =
            std::min_element(m_clocks.begin(), m_clocks.end(), [](const auto& a, const auto& b) {
                return a.second.at < b.second.at;
            });
        m_clocks.erase(oldest);
    }
    EngineClock& clock = m_clocks[engineId];
    clock.boots = boots;
    clock.time = time;
    clock.latest = time;
    clock.at = m_now();
}

// Must run after the digest has been verified, because it moves the stored clock to what the
// message claims.
bool V3Engine::InWindowOf(const Octets& engineId, std::int32_t boots, std::int32_t time) {
    const auto found = m_clocks.find(engineId);
    if (found == m_clocks.end()) {
        SetClockOf(engineId, boots, time); // first heard of: its time is what it says
        return boots != kMaxInt;
    }
    EngineClock& clock = found->second;
    // A newer message moves the clock before it is judged. Say time 1000 was heard 200 seconds
    // ago: a message saying 1001 sets the clock to 1001 and passes, while a copy of the old one is
    // measured against 1200 and is refused if kTimeWindow is under 200.
    if (boots > clock.boots || (boots == clock.boots && time > clock.latest)) {
        clock.boots = boots;
        clock.time = time;
        clock.latest = time;
        clock.at = m_now();
    }
    // Fewer boots than known means a message from before a restart. With equal boots it may lag
    // the estimate by up to kTimeWindow; being ahead is no fault, since the clock has just
    // followed it.
    return clock.boots != kMaxInt && boots >= clock.boots &&
           !(boots == clock.boots && std::int64_t{EstimatedTime(clock)} - kTimeWindow > time);
}

std::int32_t V3Engine::NextMsgId() {
    // Wraps to 1, so ids stay positive and 0 is not used.
    m_msgId = m_msgId >= kMaxInt ? 1 : m_msgId + 1;
    return m_msgId;
}

void V3Engine::SendProbe(Endpoint to, Agent& agent, std::vector<Outbound>& out) {
    // RFC 3414 section 4: noAuthNoPriv, reportable, no engine ID, no user,
    // an empty GetRequest.
    V3Message probe;
    probe.msgId = NextMsgId();
    probe.maxSize = static_cast<std::int32_t>(kMaxDatagram);
    probe.flags = kFlagReportable;
    probe.scoped.pdu.type = SNMP_PDU_GET;
    probe.scoped.pdu.requestId = probe.msgId;
    Octets bytes;
    // On failure `probing` is left alone, so the next request may try again at once.
    if (!ProtectMessage(probe, {}, nullptr, 0, bytes)) {
        return;
    }
    agent.probing = true;
    agent.probeSent = m_now();
    // Recorded under the message id so that TakeReport recognises the reply. The probe flag tells
    // it that there is no PDU to send again.
    Pending& pending = m_pending[probe.msgId];
    pending = Pending{to, {}, true, false};
    m_pendingOrder.push_back(probe.msgId);
    out.push_back({Channel::Answer, to, std::move(bytes)});
}

// Sends one PDU under the current settings and remembers it whole, as a Report may ask for it to
// be sent again. `resent` marks the second attempt, which TakeReport does not follow with a third.
bool V3Engine::SendProtected(Endpoint to, const Agent& agent, const Pdu& pdu, bool resent,
                             std::vector<Outbound>& out) {
    const LocalKeys* keys = KeysFor(agent.engineId);
    if (keys == nullptr) {
        Fail(SnmpV3FailureKind::BadSettings);
        return false;
    }
    V3Message message;
    message.msgId = NextMsgId();
    message.maxSize = static_cast<std::int32_t>(kMaxDatagram);
    message.flags = static_cast<std::uint8_t>(Level() | kFlagReportable);
    message.usm.engineId = agent.engineId;
    // The agent checks boots and time against its own clock, so the stored time is carried forward
    // to now. For an engine without a clock they stay at their defaults; an authenticated Report
    // can then bring the right ones.
    if (const auto clock = m_clocks.find(agent.engineId); clock != m_clocks.end()) {
        message.usm.engineBoots = clock->second.boots;
        message.usm.engineTime = EstimatedTime(clock->second);
    }
    message.usm.userName = OctetsOf(m_settings.user);
    message.scoped.contextEngineId = agent.engineId;
    message.scoped.contextName = OctetsOf(m_settings.context);
    message.scoped.pdu = pdu;
    Octets bytes;
    if (!ProtectMessage(message, {m_settings.auth, m_settings.priv}, keys, ++m_salt, bytes)) {
        return false;
    }
    m_pending[message.msgId] = Pending{to, pdu, false, resent};
    m_pendingOrder.push_back(message.msgId);
    // The order list may still name requests that were answered; erasing those again does nothing.
    // A Report about a request dropped here is ignored.
    while (m_pendingOrder.size() > kMaxPending) {
        m_pending.erase(m_pendingOrder.front());
        m_pendingOrder.pop_front();
    }
    out.push_back({Channel::Answer, to, std::move(bytes)});
    return true;
}

// True means sent or queued: for an agent not yet discovered the PDU waits for the probe's Report.
// False comes with bad settings or a message that could not be made.
bool V3Engine::SendRequest(Endpoint to, const Pdu& pdu, std::vector<Outbound>& out) {
    const std::lock_guard lock(m_lock);
    if (const SnmpV3FailureKind problem = Refresh(); problem != SnmpV3FailureKind::None) {
        Fail(problem);
        return false;
    }
    const AgentKey key{to.address, to.port};
    // Room is made by dropping the first agent in the map, along with its waiting requests; that
    // agent is discovered afresh when it is next asked.
    if (m_agents.count(key) == 0 && m_agents.size() >= kMaxAgents) {
        m_agents.erase(m_agents.begin());
    }
    Agent& agent = m_agents[key];
    if (agent.known) {
        WatchSilence(agent);
        return SendProtected(to, agent, pdu, false, out);
    }
    agent.waiting.push_back(pdu);
    // The oldest waiting request gives way, so an agent that does not reply cannot make the queue
    // grow without end.
    while (agent.waiting.size() > kMaxWaiting) {
        agent.waiting.pop_front();
    }
    // A burst of requests to a new agent sends one probe and queues the rest. No timer runs here:
    // the retry happens when another request comes.
    if (!agent.probing || m_now() - agent.probeSent >= kProbeRetry) {
        SendProbe(to, agent, out);
    }
    return true;
}

void V3Engine::TakeReport(const V3Message& message, bool authenticated,
                          std::vector<Outbound>& out) {
    const auto found = m_pending.find(message.msgId);
    if (found == m_pending.end()) {
        return; // no request of ours, or one from before the settings changed
    }
    // A copy, because the entry is erased next and SendProtected changes m_pending. With the entry
    // gone, a second copy of the same Report finds nothing and is dropped.
    const Pending pending = found->second;
    m_pending.erase(found);
    const AgentKey key{pending.to.address, pending.to.port};
    const auto agentFound = m_agents.find(key);
    if (agentFound == m_agents.end()) {
        return;
    }
    Agent& agent = agentFound->second;
    agent.unanswered = 0; // it speaks, if only of our mistakes
    // The first binding names the counter that tells what went wrong. Without bindings the name is
    // empty and matches no case below.
    const Oid counter =
        message.scoped.pdu.bindings.empty() ? Oid{} : message.scoped.pdu.bindings.front().name;
    if (counter == kUnknownEngineIds) {
        // A known agent that names the engine ID already in use brings nothing new; sending again
        // would draw the same Report, so it is recorded as a failure.
        const bool learnt = !message.usm.engineId.empty() &&
                            (!agent.known || message.usm.engineId != agent.engineId);
        if (!learnt) {
            Fail(SnmpV3FailureKind::UnknownEngine);
            return;
        }
        // Discovery: the agent's engine and its time (RFC 3414 section 4).
        agent.engineId = message.usm.engineId;
        agent.known = true;
        agent.probing = false;
        SetClockOf(agent.engineId, message.usm.engineBoots, message.usm.engineTime);
        // Emptied before sending, so a request goes out once, in the order asked, even if sending
        // one of them fails.
        std::deque<Pdu> waiting;
        waiting.swap(agent.waiting);
        for (const Pdu& pdu : waiting) {
            SendProtected(pending.to, agent, pdu, false, out);
        }
        // A probe carries no request, and one that was already resent is not tried again, which
        // ends the loop if the engine ID keeps changing.
        if (!pending.probe && !pending.resent) {
            // The agent's engine changed under this request: once more to the new one.
            SendProtected(pending.to, agent, pending.pdu, true, out);
        }
        return;
    }
    if (counter == kNotInTimeWindows) {
        // Authenticated, the Report brings the agent's true time (RFC 3414
        // section 3.2 step 7b's update has taken it); sent once more with it.
        if (authenticated && !pending.probe && !pending.resent) {
            SetClockOf(agent.engineId, message.usm.engineBoots, message.usm.engineTime);
            // Marked as resent, so a second such Report about this request ends in the failure
            // below.
            SendProtected(pending.to, agent, pending.pdu, true, out);
        } else {
            Fail(SnmpV3FailureKind::NotInTimeWindow);
        }
        return;
    }
    const struct {
        const Oid& counter;
        SnmpV3FailureKind kind;
    } kinds[] = {
        {kUnknownUserNames, SnmpV3FailureKind::UnknownUser},
        {kWrongDigests, SnmpV3FailureKind::WrongDigest},
        {kDecryptionErrors, SnmpV3FailureKind::DecryptionError},
        {kUnsupportedSecLevels, SnmpV3FailureKind::UnsupportedLevel},
        {kUnknownContexts, SnmpV3FailureKind::UnknownContext},
        {kUnavailableContexts, SnmpV3FailureKind::UnknownContext},
    };
    // A counter that is not in the table is ignored: no failure is recorded and nothing is sent.
    for (const auto& k : kinds) {
        if (counter == k.counter) {
            Fail(k.kind);
            return;
        }
    }
}

// Takes a datagram on the answer channel. The order matters: sender, decoding, user, digest, time
// window, decryption, and the PDU type last, because the type of an encrypted message is unknown
// until it has been decrypted.
V3Intake V3Engine::TakeAnswer(Bytes datagram, Endpoint from, std::vector<Outbound>& out) {
    // Address and port must both be those of an agent that was asked; anything else is dropped
    // before it is decoded.
    if (m_agents.count({from.address, from.port}) == 0) {
        return Refused(Verdict::Stranger);
    }
    V3Message message;
    std::size_t authOffset = 0;
    if (const DecodeError error = DecodeV3Message(datagram, message, authOffset);
        error != DecodeError::None) {
        return Undecodable(error);
    }
    // A discovery Report comes without authentication, so such messages skip these steps. A
    // Response that skips them is measured against Level() further down.
    const bool authenticated = (message.flags & kFlagAuth) != 0;
    if (authenticated) {
        if (!SameText(message.usm.userName, m_settings.user)) {
            return Refused(Verdict::UnknownUser);
        }
        const LocalKeys* keys = KeysFor(message.usm.engineId);
        // The level is tested as well because at NoAuthNoPriv the cache returns empty keys rather
        // than null.
        if (keys == nullptr || Level() == 0) {
            return Refused(Verdict::UnsupportedLevel);
        }
        // The digest is verified over the datagram as received, and before InWindowOf, which
        // changes the stored clock.
        if (!VerifyDigest(datagram, authOffset, message.usm.authParameters.size(), m_settings.auth,
                          keys->auth)) {
            return Refused(Verdict::WrongDigest);
        }
        if (!InWindowOf(message.usm.engineId, message.usm.engineBoots, message.usm.engineTime)) {
            return Refused(Verdict::NotInTimeWindow);
        }
        if ((message.flags & kFlagPriv) != 0) {
            if ((Level() & kFlagPriv) == 0) {
                return Refused(Verdict::UnsupportedLevel);
            }
            if (const UsmError error = DecryptScopedPdu(message, m_settings.priv, keys->priv);
                error != UsmError::None) {
                return Refused(VerdictOf(error));
            }
        }
    }
    const int type = message.scoped.pdu.type;
    if (type == SNMP_PDU_REPORT) {
        TakeReport(message, authenticated, out);
        // A Report is used up by the engine, so forCaller is not set and the caller gets nothing
        // to handle.
        V3Intake taken;
        taken.verdict = Verdict::Accepted;
        return taken;
    }
    if (type != SNMP_PDU_RESPONSE) {
        return Refused(Verdict::Unexpected);
    }
    // A Response comes at the level its request went (RFC 3412 section 7.2 step 11).
    if ((message.flags & (kFlagAuth | kFlagPriv)) != Level()) {
        return Refused(Verdict::UnsupportedLevel);
    }
    m_pending.erase(message.msgId);
    if (const auto agent = m_agents.find({from.address, from.port}); agent != m_agents.end()) {
        // Ends the silence watch: this agent has shown that it can answer at the present level.
        agent->second.answered = true;
        agent->second.unanswered = 0;
    }
    V3Intake taken;
    taken.verdict = Verdict::Accepted;
    taken.forCaller = true;
    taken.message.version = kVersion3;
    taken.message.community = message.usm.userName;
    taken.message.pdu = std::move(message.scoped.pdu);
    return taken;
}

// Sends a Report with one counter back to the sender. `value` is the count including this message,
// which is why callers pass their count plus 1. Nothing goes out unless the request asked for
// reports, which keeps two engines from answering each other's Reports.
void V3Engine::Report(const Oid& counter, std::uint64_t value, const V3Message& request,
                      bool authenticated, Endpoint to, std::vector<Outbound>& out) {
    if ((request.flags & kFlagReportable) == 0) {
        return;
    }
    const LocalEngineState& local = Local();
    // An unauthenticated Report needs no keys, and ProtectMessage accepts null when neither flag
    // is set.
    const LocalKeys* keys = authenticated ? KeysFor(local.engineId) : nullptr;
    if (authenticated && keys == nullptr) {
        return;
    }
    V3Message report;
    report.msgId = request.msgId;
    report.maxSize = static_cast<std::int32_t>(kMaxDatagram);
    report.flags = authenticated ? kFlagAuth : 0;
    report.usm.engineId = local.engineId;
    report.usm.engineBoots = local.boots;
    report.usm.engineTime = local.Time();
    report.usm.userName = request.usm.userName;
    report.scoped.contextEngineId = local.engineId;
    report.scoped.pdu.type = SNMP_PDU_REPORT;
    report.scoped.pdu.requestId = request.scoped.pdu.requestId;
    VarBind binding;
    binding.name = counter;
    binding.value.syntax = SNMP_SYNTAX_CNTR32;
    // Counter32 holds 32 bits, so the value wraps: 4294967296 is sent as 0.
    binding.value.unsig = value & 0xffffffffu;
    report.scoped.pdu.bindings.push_back(std::move(binding));
    Octets bytes;
    // Reports are not encrypted, so a salt of 0 is enough and the running salt is not used up.
    if (ProtectMessage(report, {m_settings.auth, SnmpPrivProtocol::None}, keys, 0, bytes)) {
        out.push_back({Channel::Trap, to, std::move(bytes)});
    }
}

// Takes a trap or an inform. A trap names the sender's engine and an inform names ours, so `ours`
// decides which clock applies and whether a refusal is reported back: a trap's sender expects no
// reply.
V3Intake V3Engine::TakeNotification(Bytes datagram, Endpoint from, const IntakeRules& rules,
                                    std::vector<Outbound>& out) {
    if (!KnownTrapSource(from, rules)) {
        return Refused(Verdict::Stranger);
    }
    V3Message message;
    std::size_t authOffset = 0;
    if (const DecodeError error = DecodeV3Message(datagram, message, authOffset);
        error != DecodeError::None) {
        return Undecodable(error);
    }
    // Read before this message is counted, hence the plus 1 in the reports below.
    const SnmpDropCounters counts = SnmpGetDropCounters();
    if (message.usm.engineId.empty()) {
        // Discovery of our engine, before an inform (RFC 3414 section 4).
        Report(kUnknownEngineIds, counts.usmUnknownEngine + 1, message, false, from, out);
        return Refused(Verdict::UnknownEngine);
    }
    const LocalEngineState& local = Local();
    const bool ours = message.usm.engineId == local.engineId;
    if (!SameText(message.usm.userName, m_settings.user)) {
        if (ours) {
            Report(kUnknownUserNames, counts.usmUnknownUser + 1, message, false, from, out);
        }
        return Refused(Verdict::UnknownUser);
    }
    // The level must match exactly, neither lower nor higher. Bad settings are turned down here
    // too, as no keys could be had for them.
    if ((message.flags & (kFlagAuth | kFlagPriv)) != Level() ||
        m_problem != SnmpV3FailureKind::None) {
        if (ours) {
            Report(kUnsupportedSecLevels, counts.usmUnsupportedLevel + 1, message, false, from,
                   out);
        }
        return Refused(Verdict::UnsupportedLevel);
    }
    if ((message.flags & kFlagAuth) != 0) {
        const LocalKeys* keys = KeysFor(message.usm.engineId);
        if (keys == nullptr) {
            return Refused(Verdict::UnsupportedLevel);
        }
        if (!VerifyDigest(datagram, authOffset, message.usm.authParameters.size(), m_settings.auth,
                          keys->auth)) {
            if (ours) {
                Report(kWrongDigests, counts.usmWrongDigest + 1, message, false, from, out);
            }
            return Refused(Verdict::WrongDigest);
        }
        // RFC 3414 section 3.2 step 7: our own clock for informs, the
        // sender's as last heard for traps.
        const bool inWindow =
            ours
                ? message.usm.engineBoots == local.boots && local.boots != kMaxInt &&
                      std::abs(std::int64_t{message.usm.engineTime} - local.Time()) <= kTimeWindow
                : InWindowOf(message.usm.engineId, message.usm.engineBoots, message.usm.engineTime);
        // For our own engine the time may be off in either direction, ahead as well as behind. For
        // another engine just lagging counts, since its clock follows what it says.
        if (!inWindow) {
            if (ours) {
                // Authenticated, unlike the other reports here, so that the sender can believe the
                // boots and time in it and send the inform again.
                Report(kNotInTimeWindows, counts.usmNotInTimeWindow + 1, message, true, from, out);
            }
            return Refused(Verdict::NotInTimeWindow);
        }
        if ((message.flags & kFlagPriv) != 0) {
            if (const UsmError error = DecryptScopedPdu(message, m_settings.priv, keys->priv);
                error != UsmError::None) {
                if (ours) {
                    Report(kDecryptionErrors, counts.usmDecryptionError + 1, message, false, from,
                           out);
                }
                return Refused(VerdictOf(error));
            }
        }
    }
    // Read after decryption, because an encrypted message has no PDU to look at before that.
    const int type = message.scoped.pdu.type;
    if (type == SNMP_PDU_INFORM && !ours) {
        // An inform is sent to the receiver's engine; this sender has not
        // discovered ours (or has it wrong).
        Report(kUnknownEngineIds, counts.usmUnknownEngine + 1, message, false, from, out);
        return Refused(Verdict::UnknownEngine);
    }
    if (type != SNMP_PDU_TRAP && type != SNMP_PDU_INFORM) {
        return Refused(Verdict::Unexpected);
    }
    V3Intake taken;
    taken.verdict = Verdict::Accepted;
    taken.forCaller = true;
    // AnswerInform builds its Response from these fields alone: the id, the size limit, the level
    // and the context. It also takes the user name back out of `community`.
    taken.msgId = message.msgId;
    taken.maxSize = message.maxSize;
    taken.level = static_cast<std::uint8_t>(message.flags & (kFlagAuth | kFlagPriv));
    taken.contextEngineId = message.scoped.contextEngineId;
    taken.contextName = message.scoped.contextName;
    taken.message.version = kVersion3;
    taken.message.community = message.usm.userName;
    taken.message.pdu = std::move(message.scoped.pdu);
    return taken;
}

// Datagrams are read even while the settings are bad, but KeysFor then yields no keys, so
// authenticated ones are refused.
V3Intake V3Engine::TakeIn(Channel channel, Bytes datagram, Endpoint from, const IntakeRules& rules,
                          std::vector<Outbound>& out) {
    const std::lock_guard lock(m_lock);
    Refresh();
    return channel == Channel::Answer ? TakeAnswer(datagram, from, out)
                                      : TakeNotification(datagram, from, rules, out);
}

// Answers an inform that TakeNotification accepted, at the level it came with and with our own
// engine ID, boots and time, because the receiver's clock governs an inform.
void V3Engine::AnswerInform(const V3Intake& inform, Endpoint from, std::vector<Outbound>& out) {
    const std::lock_guard lock(m_lock);
    const LocalEngineState& local = Local();
    const LocalKeys* keys = inform.level != 0 ? KeysFor(local.engineId) : nullptr;
    if (inform.level != 0 && keys == nullptr) {
        return;
    }
    V3Message response;
    response.msgId = inform.msgId;
    response.maxSize = static_cast<std::int32_t>(kMaxDatagram);
    response.flags = inform.level;
    response.usm.engineId = local.engineId;
    response.usm.engineBoots = local.boots;
    response.usm.engineTime = local.Time();
    response.usm.userName = inform.message.community;
    response.scoped.contextEngineId = inform.contextEngineId;
    response.scoped.contextName = inform.contextName;
    // RFC 3416 section 4.2.7: the request id and the bindings back.
    response.scoped.pdu.type = SNMP_PDU_RESPONSE;
    response.scoped.pdu.requestId = inform.message.pdu.requestId;
    response.scoped.pdu.bindings = inform.message.pdu.bindings;
    Octets bytes;
    const UsmProtocols protocols{m_settings.auth, m_settings.priv};
    // The sender's own limit, though not below kMinMaxSize, so that a tiny announced size does not
    // rule out every answer.
    const auto limit = static_cast<std::size_t>(std::max(inform.maxSize, kMinMaxSize));
    if (!ProtectMessage(response, protocols, keys, ++m_salt, bytes) || bytes.size() > limit) {
        constexpr std::int32_t kTooBig = 1;
        // An answer that does not fit, or cannot be made, is replaced by one without bindings and
        // with an error status, so the sender still learns that the inform arrived.
        response.scoped.pdu.bindings.clear();
        response.scoped.pdu.errorStatus = kTooBig;
        // A fresh salt again: the first attempt has already used the previous one under the same
        // key.
        if (!ProtectMessage(response, protocols, keys, ++m_salt, bytes)) {
            return;
        }
    }
    out.push_back({Channel::Trap, from, std::move(bytes)});
}

} // namespace winsnmp

// The session's SNMPv3 engine without sockets: an agent played here with
// the same USM (checked against pysnmp and net-snmp elsewhere) answers its
// probes and requests, a clock of the test's own moves the engines' times,
// and a table of damaged and refused notifications shows each dropped with
// its reason, none crashing or passing.
#include "platform/winsnmp/V3Engine.h"
#include "platform/winsnmp/Usm.h"
#include "platform/winsnmp/V3Failures.h"
#include "tests/winsnmp/Fixtures.h"

#include <gtest/gtest.h>

namespace winsnmp::test {
namespace {

// The tests play both the agent and the notification sender against one V3Engine, handing
// datagrams over as plain octets. Make builds what the engine receives, TakeIn judges it, and
// SendRequest and TakeIn put what the engine wants to send into `out`, which Open decodes. The
// engine reads the process-wide security settings while the test derives its keys from the same
// values, so both sides agree. Requests need discovery first, which Discover carries out. The
// engine's clock moves only when a test changes `now`, and failures are filed under kSession,
// where Failure reads them.
const Endpoint kAgent{0x7F000001, 16161};
// 0x7F000001 is 127.0.0.1. The sender shares the agent's address and differs from it by port.
const Endpoint kSender{0x7F000001, 40000};
// This ID, the trap sender's and the one SetUp gives to `local` must differ, since keys and times
// are held per engine.
const Octets kAgentEngine = hex("80001f8880aabbccddeeff0011");
const Octets kTrapEngine = hex("8000000001020304050607");
// SetSession, the failure lookups and the cleanup in TearDown must all use this number, or a
// failure would be recorded where no test looks.
constexpr std::uint32_t kSession = 0x20000001;

// A Report tells its reason by the name of the counter it carries, so the engine has to compare
// these OIDs and not the counter's value.
const Oid kNotInTimeWindows = oidOf("1.3.6.1.6.3.15.1.1.2.0");
const Oid kUnknownEngineIds = oidOf("1.3.6.1.6.3.15.1.1.4.0");

Octets Bytes8(const std::string& text) {
    return Octets(text.begin(), text.end());
}

class V3EngineTest : public testing::Test {
protected:
    void SetUp() override {
        // The security settings belong to the whole process, so they are saved here and put back
        // in TearDown for the tests that follow.
        saved = SnmpGetSecurity();
        settings.version = SnmpVersionSetting::V3;
        settings.user = "alice";
        settings.level = SnmpSecurityLevel::AuthPriv;
        settings.auth = SnmpAuthProtocol::SHA256;
        settings.priv = SnmpPrivProtocol::AES;
        settings.authPassphrase = SnmpSecret("alice-auth-pass");
        settings.privPassphrase = SnmpSecret("alice-priv-pass");
        SnmpConfigureSecurity(settings);
        // The test has a key cache of its own, configured from the same settings, so that it can
        // protect and open messages without asking the engine.
        ASSERT_TRUE(keys.Configure(settings));
        local.engineId = hex("8000000005aabbccddeeff0011");
        local.boots = 5;
        local.started = std::chrono::steady_clock::now();
        // The engine keeps a pointer to `local`, so `local` has to outlive it.
        engine = std::make_unique<V3Engine>(&local);
        engine->SetSession(kSession);
        engine->SetClock([this] { return now; });
        // Notifications are accepted from this address. The rule holds no port, and the sender's
        // community plays no part in the v3 messages made here.
        rules.trapSources.push_back({kSender.address, Bytes8("public")});
    }
    void TearDown() override {
        // The next test uses the same session number and would otherwise find this test's failure.
        ForgetV3Failures(kSession);
        SnmpConfigureSecurity(saved);
    }

    // A message as the agent (or a sender) makes it, protected with the test's keys.
    Octets Make(const Octets& engineId, std::int32_t boots, std::int32_t time, int type,
                std::int32_t msgId, std::uint8_t flags = kFlagAuth | kFlagPriv,
                std::vector<VarBind> bindings = {}) {
        V3Message m;
        m.msgId = msgId;
        // The flags alone decide how far the message is protected: the protocols and keys are
        // passed in each case, but flags of 0 leave it plain.
        m.flags = flags;
        m.usm.engineId = engineId;
        m.usm.engineBoots = boots;
        m.usm.engineTime = time;
        m.usm.userName = Bytes8(settings.user);
        m.scoped.contextEngineId = engineId;
        m.scoped.pdu.type = type;
        // The request ID is the same in all messages made here, even in answers to requests
        // numbered 1 or 5. What ties an answer to its request is therefore msgId.
        m.scoped.pdu.requestId = 77;
        m.scoped.pdu.bindings = std::move(bindings);
        Octets out;
        // The salt goes up for each message, so no two are encrypted with the same one. The check
        // is an EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(
            ProtectMessage(m, {settings.auth, settings.priv}, keys.KeysFor(engineId), ++salt, out));
        return out;
    }

    // The value is always 1; only the name matters to the engine.
    static std::vector<VarBind> Counter(const Oid& oid) {
        VarBind b;
        b.name = oid;
        b.value.syntax = SNMP_SYNTAX_CNTR32;
        b.value.unsig = 1;
        return {b};
    }

    // What a datagram the engine sent says, decrypted with the test's keys.
    V3Message Open(const Octets& datagram) {
        V3Message m;
        std::size_t offset = 0;
        EXPECT_EQ(DecodeV3Message(datagram, m, offset), DecodeError::None);
        // Keys are chosen by the engine ID inside the message, and the digest is checked before
        // decryption. A message without the auth flag, such as a probe, is returned as decoded.
        if ((m.flags & kFlagAuth) != 0) {
            const LocalKeys* k = keys.KeysFor(m.usm.engineId);
            EXPECT_TRUE(VerifyDigest(datagram, offset, m.usm.authParameters.size(), settings.auth,
                                     k->auth));
            if ((m.flags & kFlagPriv) != 0) {
                EXPECT_EQ(DecryptScopedPdu(m, settings.priv, k->priv), UsmError::None);
            }
        }
        return m;
    }

    Pdu Get(std::int32_t requestId) {
        Pdu pdu;
        pdu.type = SNMP_PDU_GET;
        // The request ID is the one thing that tells these PDUs apart, so tests can see which
        // waiting request was sent.
        pdu.requestId = requestId;
        pdu.bindings.push_back({oidOf("1.3.6.1.2.1.1.5.0"), {}});
        return pdu;
    }

    // The engine has discovered the agent (engine, boots 7, time 1000).
    std::int32_t Discover() {
        // The first request is held back and only a probe goes out. The Report must repeat the
        // probe's msgId to be matched; it carries boots 7 and time 1000, and taking it in releases
        // the request.
        std::vector<Outbound> out;
        EXPECT_TRUE(engine->SendRequest(kAgent, Get(1), out));
        EXPECT_EQ(out.size(), 1u);
        // at() throws if nothing was sent, where plain indexing would read past the end, since the
        // EXPECT before it does not stop the test.
        const V3Message probe = Open(out.at(0).datagram);
        out.clear();
        const V3Intake report = engine->TakeIn(Channel::Answer,
                                               Make(kAgentEngine, 7, 1000, SNMP_PDU_REPORT,
                                                    probe.msgId, 0, Counter(kUnknownEngineIds)),
                                               kAgent, rules, out);
        EXPECT_EQ(report.verdict, Verdict::Accepted);
        EXPECT_FALSE(report.forCaller);
        EXPECT_EQ(out.size(), 1u); // the request that waited
        // The caller needs this msgId, because an answer is matched to the released request by it.
        return out.empty() ? 0 : Open(out[0].datagram).msgId;
    }

    SnmpV3FailureKind Failure() {
        SnmpV3Failure f;
        return SnmpGetV3Failure(kSession, f) ? f.kind : SnmpV3FailureKind::None;
    }

    SnmpSecurity saved;
    SnmpSecurity settings;
    UsmKeyCache keys;
    LocalEngineState local;
    // Declared after `local`, so it is destroyed first and its pointer never dangles.
    std::unique_ptr<V3Engine> engine;
    IntakeRules rules;
    // Starts at the real time but then moves only when a test adds to it, so windows and silences
    // are exact and need no waiting.
    V3Engine::Clock::time_point now = V3Engine::Clock::now();
    std::uint64_t salt = 1000;
};

TEST_F(V3EngineTest, DiscoveryHoldsRequestsThenSendsThemProtected) {
    std::vector<Outbound> out;
    ASSERT_TRUE(engine->SendRequest(kAgent, Get(1), out));
    ASSERT_TRUE(engine->SendRequest(kAgent, Get(2), out));
    ASSERT_EQ(out.size(), 1u) << "one probe for both";
    const V3Message probe = Open(out[0].datagram);
    // The probe can be neither signed nor encrypted, because keys depend on the engine ID it is
    // asking for. It only asks for a Report.
    EXPECT_EQ(probe.flags, kFlagReportable);
    EXPECT_TRUE(probe.usm.engineId.empty());
    EXPECT_TRUE(probe.usm.userName.empty());
    EXPECT_TRUE(probe.scoped.pdu.bindings.empty());

    out.clear();
    // Three seconds pass between probe and Report, yet the requests below must carry 1000 and not
    // 1003: the agent's time runs from when its Report arrived.
    now += std::chrono::seconds(3);
    const V3Intake report = engine->TakeIn(
        Channel::Answer,
        Make(kAgentEngine, 7, 1000, SNMP_PDU_REPORT, probe.msgId, 0, Counter(kUnknownEngineIds)),
        kAgent, rules, out);
    EXPECT_FALSE(report.forCaller);
    ASSERT_EQ(out.size(), 2u);
    // The waiting requests leave in the order they were given, so the first datagram holds request
    // 1 and the second request 2.
    for (std::size_t i = 0; i < 2; ++i) {
        const V3Message sent = Open(out[i].datagram);
        EXPECT_EQ(sent.flags, kFlagAuth | kFlagPriv | kFlagReportable);
        EXPECT_EQ(sent.usm.engineId, kAgentEngine);
        EXPECT_EQ(sent.usm.engineBoots, 7);
        EXPECT_EQ(sent.usm.engineTime, 1000);
        EXPECT_EQ(sent.scoped.contextEngineId, kAgentEngine);
        EXPECT_EQ(sent.scoped.pdu, Get(static_cast<std::int32_t>(i + 1)));
    }
    // Known now: the next request goes at once, with the time gone by.
    out.clear();
    // Ten seconds on the test's clock turn the learnt 1000 into 1010.
    now += std::chrono::seconds(10);
    ASSERT_TRUE(engine->SendRequest(kAgent, Get(3), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Open(out[0].datagram).usm.engineTime, 1010);
    EXPECT_EQ(Failure(), SnmpV3FailureKind::None);
}

TEST_F(V3EngineTest, AnswersOutsideTheAgentsWindowAreRefused) {
    const std::int32_t msgId = Discover();
    std::vector<Outbound> out;
    // All answers carry the same msgId, so only boots and time decide the verdict. The order of
    // the calls matters, as an accepted answer can move the engine's idea of the agent's time.
    const auto answer = [&](std::int32_t boots, std::int32_t time) {
        return engine
            ->TakeIn(Channel::Answer, Make(kAgentEngine, boots, time, SNMP_PDU_RESPONSE, msgId),
                     kAgent, rules, out)
            .verdict;
    };
    EXPECT_EQ(answer(7, 1000), Verdict::Accepted);
    now += std::chrono::seconds(200); // the agent's time is some 1200 now
    // The estimate is 1200, so 1000 is 200 s behind and outside the window of 150 s.
    EXPECT_EQ(answer(7, 1000), Verdict::NotInTimeWindow) << "the last time again, 200 s on";
    EXPECT_EQ(answer(7, 999), Verdict::NotInTimeWindow);
    // Later than the latest time heard, so learnt (RFC 3414 section 3.2 step 7b).
    EXPECT_EQ(answer(7, 1100), Verdict::Accepted);
    // The estimate is now 1100: 950 lies exactly 150 s behind and passes, 949 lies 151 s behind
    // and does not.
    EXPECT_EQ(answer(7, 950), Verdict::Accepted) << "150 s behind that";
    EXPECT_EQ(answer(7, 949), Verdict::NotInTimeWindow);
    // The boot count is compared before the time, so an older boot loses even with a far later
    // time.
    EXPECT_EQ(answer(6, 5000), Verdict::NotInTimeWindow) << "an older boot";
    // A higher boot count replaces the stored one and its time starts over, at 3. From here on
    // boot 7 is the past, as the next line shows.
    EXPECT_EQ(answer(8, 3), Verdict::Accepted) << "the agent rebooted";
    EXPECT_EQ(answer(7, 1300), Verdict::NotInTimeWindow) << "the boot before that";
    const V3Intake taken = engine->TakeIn(
        Channel::Answer, Make(kAgentEngine, 8, 4, SNMP_PDU_RESPONSE, msgId), kAgent, rules, out);
    EXPECT_TRUE(taken.forCaller);
    EXPECT_EQ(taken.message.version, kVersion3);
    // The v3 user name reaches the caller in the community field, so code that reads v1 or v2c
    // messages finds a sender there.
    EXPECT_EQ(taken.message.community, Bytes8("alice"));
    EXPECT_EQ(taken.message.pdu.requestId, 77);
    EXPECT_TRUE(out.empty());
}

TEST_F(V3EngineTest, NotInTimeWindowIsAnsweredByOneResendThenAFailure) {
    const std::int32_t first = Discover();
    std::vector<Outbound> out;
    // The Report is signed but not encrypted. Its boots 9 and time 50 are newer than the 7 and
    // 1000 from discovery, so the engine can adopt them and try again.
    engine->TakeIn(
        Channel::Answer,
        Make(kAgentEngine, 9, 50, SNMP_PDU_REPORT, first, kFlagAuth, Counter(kNotInTimeWindows)),
        kAgent, rules, out);
    ASSERT_EQ(out.size(), 1u);
    const V3Message resent = Open(out[0].datagram);
    EXPECT_EQ(resent.usm.engineBoots, 9);
    EXPECT_EQ(resent.usm.engineTime, 50);
    EXPECT_EQ(resent.scoped.pdu, Get(1));
    EXPECT_EQ(Failure(), SnmpV3FailureKind::None);
    out.clear();
    // The same complaint about the resent message must not lead to another resend, or the two
    // sides could go on without end. It becomes a failure instead.
    engine->TakeIn(Channel::Answer,
                   Make(kAgentEngine, 9, 50, SNMP_PDU_REPORT, resent.msgId, kFlagAuth,
                        Counter(kNotInTimeWindows)),
                   kAgent, rules, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Failure(), SnmpV3FailureKind::NotInTimeWindow);
}

TEST_F(V3EngineTest, EveryReportOfTheAgentBecomesItsFailure) {
    const struct {
        const char* oid;
        SnmpV3FailureKind kind;
    } rows[] = {
        {"1.3.6.1.6.3.15.1.1.1.0", SnmpV3FailureKind::UnsupportedLevel},
        {"1.3.6.1.6.3.15.1.1.3.0", SnmpV3FailureKind::UnknownUser},
        {"1.3.6.1.6.3.15.1.1.5.0", SnmpV3FailureKind::WrongDigest},
        {"1.3.6.1.6.3.15.1.1.6.0", SnmpV3FailureKind::DecryptionError},
        {"1.3.6.1.6.3.12.1.4.0", SnmpV3FailureKind::UnknownContext},
        {"1.3.6.1.6.3.12.1.5.0", SnmpV3FailureKind::UnknownContext},
        {"1.3.6.1.6.3.15.1.1.4.0", SnmpV3FailureKind::UnknownEngine}, // after discovery
    };
    // Discovery has to be over first, because during it the unknown-engine Report in the last row
    // is the normal reply and no failure.
    Discover();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.oid);
        // Clearing makes sure that the failure read below comes from this row and not from the one
        // before.
        SnmpClearV3Failure(kSession);
        std::vector<Outbound> out;
        // Each row sends a request of its own, since a Report must name the msgId of a request
        // that is waiting.
        ASSERT_TRUE(engine->SendRequest(kAgent, Get(5), out));
        ASSERT_EQ(out.size(), 1u);
        const V3Message request = Open(out[0].datagram);
        out.clear();
        // Unauthenticated, as an agent sends them when it cannot check the user.
        const V3Intake report = engine->TakeIn(
            Channel::Answer,
            Make(kAgentEngine, 7, 1000, SNMP_PDU_REPORT, request.msgId, 0, Counter(oidOf(row.oid))),
            kAgent, rules, out);
        EXPECT_EQ(report.verdict, Verdict::Accepted);
        EXPECT_FALSE(report.forCaller) << "a Report never reaches the caller";
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(Failure(), row.kind);
        SnmpV3Failure failure;
        ASSERT_TRUE(SnmpGetV3Failure(kSession, failure));
        EXPECT_NE(failure.text.find("\"alice\""), std::string::npos) << failure.text;
    }
}

// An agent drops, without a Report, a request it cannot decrypt: after
// discovery nothing but silence says the privacy settings are wrong.
TEST_F(V3EngineTest, EncryptedRequestsNeverAnsweredAreBlamedOnPrivacy) {
    // Each request also moves the clock by 200 ms, so `times` sets both how many go unanswered and
    // for how long.
    const auto send = [&](int times) {
        for (int i = 0; i < times; ++i) {
            std::vector<Outbound> out;
            ASSERT_TRUE(engine->SendRequest(kAgent, Get(10 + i), out));
            now += std::chrono::milliseconds(200);
        }
    };
    Discover();
    // The number of requests alone is not enough: the silence must also last kSilentFor. Ten more
    // requests add 2 s and satisfy both conditions.
    send(V3Engine::kSilentRequests);
    EXPECT_EQ(Failure(), SnmpV3FailureKind::None) << "not yet as long as kSilentFor";
    send(10);
    EXPECT_EQ(Failure(), SnmpV3FailureKind::EncryptedUnanswered);
    SnmpV3Failure failure;
    ASSERT_TRUE(SnmpGetV3Failure(kSession, failure));
    EXPECT_NE(failure.text.find("\"alice\""), std::string::npos) << failure.text;
    EXPECT_NE(failure.text.find("privacy"), std::string::npos) << failure.text;

    // An agent that has answered and then falls silent has stopped; its
    // privacy settings were right.
    std::vector<Outbound> out;
    ASSERT_TRUE(engine->SendRequest(kAgent, Get(30), out));
    ASSERT_EQ(out.size(), 1u);
    const V3Message request = Open(out[0].datagram);
    EXPECT_EQ(engine
                  ->TakeIn(Channel::Answer,
                           Make(kAgentEngine, 7, 1000, SNMP_PDU_RESPONSE, request.msgId), kAgent,
                           rules, out)
                  .verdict,
              Verdict::Accepted);
    // The failure is cleared so that the next check shows whether new silence raises it again. One
    // accepted encrypted answer proves the keys right, so 20 requests over 4 s must not.
    SnmpClearV3Failure(kSession);
    send(20);
    EXPECT_EQ(Failure(), SnmpV3FailureKind::None);

    // Below authPriv there is nothing to decrypt.
    settings.level = SnmpSecurityLevel::AuthNoPriv;
    SnmpConfigureSecurity(settings);
    send(20);
    EXPECT_EQ(Failure(), SnmpV3FailureKind::None);
}

TEST_F(V3EngineTest, SettingsThatCannotProtectFailAtOnce) {
    // Each row spoils one thing in a copy of the good settings. The lambdas capture nothing, which
    // lets them be stored as plain function pointers.
    const struct {
        const char* what;
        void (*change)(SnmpSecurity&);
    } rows[] = {
        {"no user", [](SnmpSecurity& s) { s.user.clear(); }},
        {"short auth passphrase",
         [](SnmpSecurity& s) { s.authPassphrase = SnmpSecret("1234567"); }},
        {"no priv passphrase", [](SnmpSecurity& s) { s.privPassphrase.Clear(); }},
        {"no auth protocol", [](SnmpSecurity& s) { s.auth = SnmpAuthProtocol::None; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SnmpSecurity s = settings;
        row.change(s);
        SnmpConfigureSecurity(s);
        std::vector<Outbound> out;
        // Discovery needs no keys, yet not even a probe may leave: settings that cannot protect
        // the request are refused before anything is sent.
        EXPECT_FALSE(engine->SendRequest(kAgent, Get(1), out));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(Failure(), SnmpV3FailureKind::BadSettings);
    }
}

// Damaged or refused notifications: each one is dropped with its reason,
// and a sender that asked to hear of it (an inform's) gets the Report.
TEST_F(V3EngineTest, BadNotificationsAreDroppedByReason) {
    const auto trap = [&](std::int32_t time = 100) {
        return Make(kTrapEngine, 3, time, SNMP_PDU_TRAP, 500);
    };
    // Re-signs a changed message, so that only the change is wrong.
    const auto resign = [&](V3Message m, const Octets& data) {
        // The digest is computed with its own field filled with zeros, so the field gets its full
        // length now and the real value only after encoding.
        m.usm.authParameters.assign(MacLength(settings.auth), 0);
        Octets bytes;
        std::size_t offset = 0;
        EXPECT_TRUE(EncodeV3Message(m, data, bytes, offset));
        Octets mac;
        crypto::Digest digest = crypto::Digest::SHA256;
        // Sets `digest` to the hash that belongs to the configured protocol; the value it starts
        // with is only a placeholder.
        DigestOf(settings.auth, digest);
        EXPECT_TRUE(crypto::Hmac(digest, keys.KeysFor(m.usm.engineId)->auth.View(), bytes, mac));
        // The message carries just the first MacLength octets of the HMAC, written at the offset
        // that encoding reported. The lengths are equal, so nothing else in the message moves.
        std::copy_n(mac.begin(), MacLength(settings.auth),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return bytes;
    };
    // Only decodes: the scoped part stays encrypted, so it can be put back unchanged around an
    // altered header.
    const auto decoded = [&](const Octets& datagram) {
        V3Message m;
        std::size_t offset = 0;
        EXPECT_EQ(DecodeV3Message(datagram, m, offset), DecodeError::None);
        return m;
    };
    const auto withUsm = [&](auto change) {
        V3Message m = decoded(trap());
        change(m);
        return resign(m, m.encrypted);
    };

    struct Row {
        std::string what;
        Octets datagram;
        Verdict verdict;
        Endpoint from = kSender;
    };
    // The rows run in order against one engine, so earlier ones affect later ones: the good trap
    // teaches it the sender's boots 3 and time 100, on which the window row relies.
    std::vector<Row> rows;
    rows.push_back({"a good trap", trap(), Verdict::Accepted});
    rows.push_back({"a stranger's trap", trap(), Verdict::Stranger, {0x7F000002, 40000}});
    // The third octet from the end lies in the ciphertext. The digest must catch the change before
    // anything is decrypted.
    Octets tampered = trap();
    tampered[tampered.size() - 3] ^= 0x10;
    rows.push_back({"a changed octet", tampered, Verdict::WrongDigest});
    // The message is signed with alice's key, but the unknown name is found first, so the verdict
    // is not WrongDigest.
    rows.push_back({"another user", withUsm([](V3Message& m) { m.usm.userName = Bytes8("bob"); }),
                    Verdict::UnknownUser});
    // Keeps the digest as the change left it, for rows that must fail at the digest field itself
    // or while decoding, before a digest is checked.
    const auto unsigned_ = [&](auto change) {
        V3Message m = decoded(trap());
        change(m);
        Octets bytes;
        std::size_t offset = 0;
        EXPECT_TRUE(EncodeV3Message(m, m.encrypted, bytes, offset));
        return bytes;
    };
    rows.push_back({"a digest cut short",
                    unsigned_([](V3Message& m) { m.usm.authParameters.resize(11); }),
                    Verdict::WrongDigest});
    rows.push_back({"a digest field over 48 octets",
                    unsigned_([](V3Message& m) { m.usm.authParameters.assign(49, 0); }),
                    Verdict::Malformed});
    rows.push_back({"an engine ID of 33 octets",
                    unsigned_([](V3Message& m) { m.usm.engineId.assign(33, 0x80); }),
                    Verdict::Malformed});
    rows.push_back({"a user name of 33 octets",
                    unsigned_([](V3Message& m) { m.usm.userName.assign(33, 'a'); }),
                    Verdict::Malformed});
    {
        // The salt must have 8 octets. Signing again after the change lets the digest pass, so
        // that the length of the salt is what fails.
        V3Message m = decoded(trap());
        m.usm.privParameters.resize(7);
        rows.push_back({"a salt of 7 octets", resign(m, m.encrypted), Verdict::DecryptionError});
        m.usm.privParameters.resize(9);
        rows.push_back({"a salt of 9 octets", resign(m, m.encrypted), Verdict::DecryptionError});
    }
    {
        // AES in CFB mode decrypts any octets without complaint, so the wrong content shows only
        // when the result does not parse as a scopedPDU. The length is kept to change nothing
        // else.
        V3Message m = decoded(trap());
        Octets garbage(m.encrypted.size(), 0x5a);
        rows.push_back(
            {"a scopedPDU that decrypts to garbage", resign(m, garbage), Verdict::DecryptionError});
        rows.push_back({"an empty scopedPDU", resign(m, {}), Verdict::DecryptionError});
    }
    rows.push_back({"noAuthNoPriv while authPriv is configured",
                    Make(kTrapEngine, 3, 100, SNMP_PDU_TRAP, 501, 0), Verdict::UnsupportedLevel});
    rows.push_back({"authNoPriv while authPriv is configured",
                    Make(kTrapEngine, 3, 100, SNMP_PDU_TRAP, 502, kFlagAuth),
                    Verdict::UnsupportedLevel});
    // The trap engine was heard at time 100 (the good trap); 151 s later it
    // says 100 again: replayed or too late.
    rows.push_back({"a trap older than the window", trap(100), Verdict::NotInTimeWindow});
    // The receiver of an inform is the authoritative engine, so one that names the sender's engine
    // is not for this program. Its time of 260 is close to the 251 the clock has reached by then,
    // so the window is not the reason.
    rows.push_back({"an inform to another engine", Make(kTrapEngine, 3, 260, SNMP_PDU_INFORM, 503),
                    Verdict::UnknownEngine});
    // The message is properly protected and in time; only its PDU type is wrong for this channel.
    rows.push_back({"a GetRequest to the trap port", Make(kTrapEngine, 3, 260, SNMP_PDU_GET, 504),
                    Verdict::Unexpected});
    {
        const Octets good = trap();
        // The cuts fall in different parts of the message, down to a single missing octet at the
        // end. The outer length then promises more than is there, so decoding fails before any
        // digest check.
        for (const std::size_t cut :
             {std::size_t{1}, std::size_t{20}, std::size_t{60}, good.size() / 2, good.size() - 1}) {
            rows.push_back({"cut to " + std::to_string(cut) + " octets",
                            Octets(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
                            Verdict::Malformed});
        }
    }

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The clock moves when this row's name comes up, so the text must match the one in the
        // table. 151 s after time 100 the estimate is 251, which puts another 100 just outside the
        // 150 s window. Later rows keep the moved clock.
        if (row.what == "a trap older than the window") {
            now += std::chrono::seconds(151);
        }
        std::vector<Outbound> out;
        const V3Intake got = engine->TakeIn(Channel::Trap, row.datagram, row.from, rules, out);
        EXPECT_EQ(got.verdict, row.verdict) << static_cast<int>(got.verdict);
        EXPECT_EQ(got.forCaller, row.verdict == Verdict::Accepted);
        if (row.verdict == Verdict::Accepted) {
            EXPECT_EQ(got.message.pdu.type, SNMP_PDU_TRAP);
        }
    }
}

TEST_F(V3EngineTest, InformsAreForThisProgramsEngineAndAnsweredProtected) {
    std::vector<Outbound> out;
    // Discovery: an empty probe is answered with our engine and time.
    V3Message probe;
    probe.msgId = 900;
    probe.flags = kFlagReportable;
    probe.scoped.pdu.type = SNMP_PDU_GET;
    Octets probeBytes;
    // The probe has no auth or priv flag, so it needs neither protocols nor keys, and the salt is
    // unused.
    ASSERT_TRUE(ProtectMessage(probe, {}, nullptr, 0, probeBytes));
    EXPECT_EQ(engine->TakeIn(Channel::Trap, probeBytes, kSender, rules, out).verdict,
              Verdict::UnknownEngine);
    ASSERT_EQ(out.size(), 1u);
    // The reply has to leave through the channel the probe came in on, so that the sender gets it
    // from the port it wrote to.
    EXPECT_EQ(out[0].via, Channel::Trap);
    const V3Message report = Open(out[0].datagram);
    EXPECT_EQ(report.msgId, 900);
    EXPECT_EQ(report.usm.engineId, local.engineId);
    EXPECT_EQ(report.usm.engineBoots, 5);
    EXPECT_EQ(report.scoped.pdu.type, SNMP_PDU_REPORT);
    ASSERT_EQ(report.scoped.pdu.bindings.size(), 1u);
    EXPECT_EQ(report.scoped.pdu.bindings[0].name, kUnknownEngineIds);

    // An inform outside our window: refused, and told so (authenticated).
    out.clear();
    // The local engine started in SetUp, so its time is near 0 and 400 is far ahead. For its own
    // engine ID this program is authoritative and refuses times too far in either direction.
    EXPECT_EQ(engine
                  ->TakeIn(Channel::Trap,
                           Make(local.engineId, 5, 400, SNMP_PDU_INFORM, 901,
                                kFlagAuth | kFlagPriv | kFlagReportable),
                           kSender, rules, out)
                  .verdict,
              Verdict::NotInTimeWindow);
    ASSERT_EQ(out.size(), 1u);
    const V3Message late = Open(out[0].datagram);
    // The refusal is signed, which lets the sender check it before it adopts the boots and time it
    // carries.
    EXPECT_EQ(late.flags & kFlagAuth, kFlagAuth);
    EXPECT_EQ(late.scoped.pdu.bindings.at(0).name, kNotInTimeWindows);

    // In time: accepted, and the Response goes only when asked for.
    out.clear();
    // The time is read from `local` at this moment, so the inform is inside the window however
    // long the steps before it took.
    const V3Intake inform = engine->TakeIn(Channel::Trap,
                                           Make(local.engineId, 5, local.Time(), SNMP_PDU_INFORM,
                                                902, kFlagAuth | kFlagPriv | kFlagReportable,
                                                {{oidOf("1.3.6.1.4.1.99999.1.0"), {}}}),
                                           kSender, rules, out);
    ASSERT_EQ(inform.verdict, Verdict::Accepted);
    EXPECT_TRUE(out.empty());
    // Accepting an inform sends nothing by itself. The caller confirms it in this separate step,
    // passing the intake whose msgId, request ID and bindings the Response repeats.
    engine->AnswerInform(inform, kSender, out);
    ASSERT_EQ(out.size(), 1u);
    const V3Message response = Open(out[0].datagram);
    EXPECT_EQ(response.msgId, 902);
    // The Response is protected like the inform but drops the reportable flag, since a Response
    // must not cause a Report.
    EXPECT_EQ(response.flags, kFlagAuth | kFlagPriv);
    EXPECT_EQ(response.usm.engineId, local.engineId);
    EXPECT_EQ(response.scoped.pdu.type, SNMP_PDU_RESPONSE);
    EXPECT_EQ(response.scoped.pdu.requestId, 77);
    EXPECT_EQ(response.scoped.pdu.bindings, inform.message.pdu.bindings);
}

} // namespace
} // namespace winsnmp::test

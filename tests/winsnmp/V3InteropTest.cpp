// SNMPv3 through the layer's calls against net-snmp: snmpd with a user at
// each protocol pair polled as the dialog polls (SnmpSendMsg, SnmpRecvMsg),
// the failures its Reports tell, and snmptrap/snmpinform -v3 sending to the
// session's trap port.
#include "platform/winsnmp/LocalEngine.h"
#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/SnmpSecurity.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/Usm.h"
#include "platform/winsnmp/WinSnmp.h"
#include "tests/support/Loopback.h"
#include "tests/support/SnmpPeers.h"
#include "tests/support/Storm.h"
#include "tests/winsnmp/LayerCalls.h"

#include <gtest/gtest.h>

namespace winsnmp::test {
namespace {

// One row feeds both sides: AgentUsers turns it into snmpd's configuration, SecurityOf into the
// session's settings and ToolSecurity into net-snmp options. The tests pick rows of kUsers by
// index, [6] for sha256aes and [8] for sha512aes256, so a new row belongs at the end.
struct User {
    const char* name;
    SnmpAuthProtocol auth;
    SnmpPrivProtocol priv;
};

// Every protocol at least once, and the key extension after both short digests.
const User kUsers[] = {
    {"plain", SnmpAuthProtocol::None, SnmpPrivProtocol::None},
    {"md5", SnmpAuthProtocol::MD5, SnmpPrivProtocol::None},
    {"sha", SnmpAuthProtocol::SHA, SnmpPrivProtocol::None},
    {"md5des", SnmpAuthProtocol::MD5, SnmpPrivProtocol::DES},
    {"shaaes", SnmpAuthProtocol::SHA, SnmpPrivProtocol::AES},
    {"sha224aes", SnmpAuthProtocol::SHA224, SnmpPrivProtocol::AES},
    {"sha256aes", SnmpAuthProtocol::SHA256, SnmpPrivProtocol::AES},
    {"sha384aes192", SnmpAuthProtocol::SHA384, SnmpPrivProtocol::AES192},
    {"sha512aes256", SnmpAuthProtocol::SHA512, SnmpPrivProtocol::AES256},
    {"md5aes192", SnmpAuthProtocol::MD5, SnmpPrivProtocol::AES192},
    {"shaaes256", SnmpAuthProtocol::SHA, SnmpPrivProtocol::AES256},
};

// Passphrases are derived from the user name, so agent, session and tools agree without a table:
// md5 gets "auth-md5-pass". The fixed parts alone make ten characters, above the eight that USM
// asks for at least.
std::string AuthPass(const User& u) {
    return std::string("auth-") + u.name + "-pass";
}
std::string PrivPass(const User& u) {
    return std::string("priv-") + u.name + "-pass";
}

// The protocol names written here are read by snmpd, so the two name functions must give spellings
// that net-snmp accepts. A passphrase follows only where its protocol is set; "plain" gets a bare
// createUser line.
std::string AgentUsers() {
    std::string lines;
    for (const User& u : kUsers) {
        lines += std::string("createUser ") + u.name;
        if (u.auth != SnmpAuthProtocol::None) {
            lines += std::string(" ") + SnmpAuthProtocolName(u.auth) + " " + AuthPass(u);
        }
        if (u.priv != SnmpPrivProtocol::None) {
            lines += std::string(" ") + SnmpPrivProtocolName(u.priv) + " " + PrivPass(u);
        }
        // The level after rouser is the lowest one allowed, so "noauth" lets the same line serve
        // plain and the authPriv users. Without it a user would be known to snmpd but could read
        // nothing.
        lines += std::string("\nrouser ") + u.name + " noauth\n";
    }
    return lines;
}

SnmpSecurity SecurityOf(const User& u) {
    SnmpSecurity s;
    s.version = SnmpVersionSetting::V3;
    s.user = u.name;
    s.auth = u.auth;
    s.priv = u.priv;
    // Authentication is looked at first because USM has no privacy without it. So plain gives
    // NoAuthNoPriv, md5 gives AuthNoPriv and md5des gives AuthPriv.
    s.level = u.auth == SnmpAuthProtocol::None   ? SnmpSecurityLevel::NoAuthNoPriv
              : u.priv == SnmpPrivProtocol::None ? SnmpSecurityLevel::AuthNoPriv
                                                 : SnmpSecurityLevel::AuthPriv;
    // Both passphrases are set whatever the level, so a user without protocols carries them too.
    s.authPassphrase = SnmpSecret(AuthPass(u));
    s.privPassphrase = SnmpSecret(PrivPass(u));
    return s;
}

// The level is taken from SecurityOf rather than worked out again, so a tool run as a user always
// asks for the level the session has for that user.
std::vector<std::string> ToolSecurity(const User& u) {
    const SnmpSecurity s = SecurityOf(u);
    std::vector<std::string> args = {"-v3", "-u", u.name, "-l", SnmpSecurityLevelName(s.level)};
    if (u.auth != SnmpAuthProtocol::None) {
        args.insert(args.end(), {"-a", SnmpAuthProtocolName(u.auth), "-A", AuthPass(u)});
    }
    if (u.priv != SnmpPrivProtocol::None) {
        args.insert(args.end(), {"-x", SnmpPrivProtocolName(u.priv), "-X", PrivPass(u)});
    }
    return args;
}

// One snmpd serves the whole suite, while each test opens its own session through OpenAs. The
// security settings belong to the process and not to a session, so SetUp keeps them and TearDown
// puts them back for the tests that follow.
class V3Interop : public LoopbackSession {
protected:
    static void SetUpTestSuite() {
        agent = new kit::Snmpd(AgentUsers());
        ASSERT_TRUE(agent->Start()) << "snmpd did not answer: " << agent->Log();
    }
    static void TearDownTestSuite() {
        delete agent;
        agent = nullptr;
    }
    void SetUp() override { saved = SnmpGetSecurity(); }
    void TearDown() override {
        // The base's teardown goes first, so the old settings return only after it is through with
        // the session that ran under the test's own.
        LoopbackSession::TearDown();
        SnmpConfigureSecurity(saved);
    }

    // The settings are configured before the session is opened, so it starts under them. A test
    // may call this again for another user after SnmpCleanup, as the loops below do. The context's
    // text is repeated in the v2c marker of the last test, so change both together.
    void OpenAs(const SnmpSecurity& security) {
        SnmpConfigureSecurity(security);
        Open(agent->Port());
        ctx = context("unused in v3");
    }

    // Raises requestId before sending, so after the call the member holds the id the answer must
    // carry. The PDU and its bindings are freed whether or not the send succeeded. True means only
    // that the message was taken for sending, not that the agent answered.
    bool Get(const char* oid) {
        const HSNMP_VBL vbl = MakeNullBinding(session, oid);
        const HSNMP_PDU pdu = SnmpCreatePdu(session, SNMP_PDU_GET, ++requestId, 0, 0, vbl);
        const bool sent = SnmpSendMsg(session, local, target, ctx, pdu) == SNMPAPI_SUCCESS;
        SnmpFreePdu(pdu);
        SnmpFreeVbl(vbl);
        return sent;
    }

    // Holds copies only, because Receive frees every handle of the message before it returns.
    struct Taken {
        smiINT type = 0;
        smiINT32 requestId = 0;
        SnmpOrigin origin;
        std::vector<std::string> strings; // the OCTET STRING values
    };

    // Polls SnmpRecvMsg until it hands out one message, and gives nullopt when `limit` passes
    // without one. Taking has effects of its own: messages still sealed are checked, and informs
    // answered, during these calls. The checks inside are EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    std::optional<Taken> Receive(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        HSNMP_ENTITY from = 0, to = 0;
        HSNMP_CONTEXT c = 0;
        HSNMP_PDU pdu = 0;
        if (!kit::WaitUntil([&] { return SnmpRecvMsg(session, &from, &to, &c, &pdu) == 1; },
                            limit)) {
            return std::nullopt;
        }
        Taken t;
        HSNMP_VBL vbl = 0;
        EXPECT_EQ(SnmpGetPduData(pdu, &t.type, &t.requestId, nullptr, nullptr, &vbl), 1u);
        EXPECT_EQ(SnmpGetPduOrigin(pdu, &t.origin), 1u);
        // WinSNMP counts bindings from 1, so the last index is the count itself.
        for (smiUINT32 i = 1; i <= SnmpCountVbl(vbl); ++i) {
            smiOID name{};
            smiVALUE value{};
            EXPECT_EQ(SnmpGetVb(vbl, i, &name, &value), 1u);
            // Bindings of other types, such as the TimeTicks and OID that open a v2 style trap,
            // are passed over. That is why the tests can compare `strings` with just the text they
            // sent.
            if (value.syntax == SNMP_SYNTAX_OCTETS) {
                // The length is passed along because an OCTET STRING need not end in a null byte.
                t.strings.emplace_back(reinterpret_cast<const char*>(value.value.string.ptr),
                                       value.value.string.len);
            }
        }
        SnmpFreeVbl(vbl);
        SnmpFreePdu(pdu);
        SnmpFreeContext(c);
        SnmpFreeEntity(to);
        SnmpFreeEntity(from);
        return t;
    }

    // The failure kept for the session within `limit`, else None.
    SnmpV3FailureKind FailureWithin(std::chrono::milliseconds limit) {
        SnmpV3Failure failure;
        // The outcome of the wait is not needed: if it times out, `failure` keeps the kind it was
        // constructed with.
        kit::WaitUntil([&] { return SnmpGetV3Failure(session, failure); }, limit);
        return failure.kind;
    }

    std::string TrapTarget() const { return "127.0.0.1:" + std::to_string(trapPort); }

    // An authPriv notification of `security`'s user from `engine`, with one
    // OCTET STRING binding holding `value`; its id is the message's and the
    // request's.
    static bool Protected(const SnmpSecurity& security, UsmKeyCache& keys, int type,
                          std::int32_t id, const Octets& engine, std::int32_t boots,
                          std::int32_t time, const std::string& value, Octets& bytes) {
        // The engine given here is the authoritative one, and the keys are localized to it. For a
        // trap that is the sender, so a test may make one up; for an inform it is the receiver, so
        // the caller must pass the local engine with its boots and time.
        V3Message m;
        m.msgId = id;
        // Only an inform expects an answer, so only an inform asks for Reports; SNMPv3 does not
        // allow the reportable flag on a trap.
        m.flags = kFlagAuth | kFlagPriv | (type == SNMP_PDU_INFORM ? kFlagReportable : 0);
        m.usm.engineId = engine;
        m.usm.engineBoots = boots;
        m.usm.engineTime = time;
        m.usm.userName = Octets(security.user.begin(), security.user.end());
        m.scoped.contextEngineId = engine;
        m.scoped.pdu.type = type;
        m.scoped.pdu.requestId = id;
        VarBind text{{1, 3, 6, 1, 4, 1, 99999, 1, 0}, {}};
        text.value.syntax = SNMP_SYNTAX_OCTETS;
        text.value.octets.assign(value.begin(), value.end());
        m.scoped.pdu.bindings.push_back(text);
        // The id goes in once more as ProtectMessage's number, so messages with different ids are
        // also protected with different numbers. Callers give each new message its own id.
        return ProtectMessage(m, {security.auth, security.priv}, keys.KeysFor(engine),
                              static_cast<std::uint64_t>(id), bytes);
    }

    static inline kit::Snmpd* agent = nullptr;
    SnmpSecurity saved;
    HSNMP_CONTEXT ctx = 0;
    // Counts on through all Gets of a test, so the first request carries 101.
    smiINT32 requestId = 100;
};

// Each user gets a fresh session, closed by SnmpCleanup before the next one is opened, and polls
// twice.
TEST_F(V3Interop, EveryUserPollsSnmpdAfterDiscovery) {
    for (const User& u : kUsers) {
        SCOPED_TRACE(u.name);
        OpenAs(SecurityOf(u));
        // The first request waits for the agent's engine; the second goes at once.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(Get("1.3.6.1.2.1.1.5.0"));
            const auto answer = Receive();
            ASSERT_TRUE(answer.has_value()) << "no answer in round " << round;
            EXPECT_EQ(answer->type, SNMP_PDU_RESPONSE);
            // The request held back for discovery must keep its id. Ids go on rising from user to
            // user, 101 and 102 for plain, then 103 and 104 for md5, so a late answer to an
            // earlier request cannot pass for this one.
            EXPECT_EQ(answer->requestId, requestId);
            EXPECT_EQ(answer->origin.version, 3);
            EXPECT_EQ(answer->strings, std::vector<std::string>{"agentmon-demo"});
        }
        SnmpV3Failure failure;
        // Discovery itself works through a Report from the agent, and that one must not be kept as
        // a failure.
        EXPECT_FALSE(SnmpGetV3Failure(session, failure)) << failure.text;
        SnmpCleanup();
    }
}

TEST_F(V3Interop, ReportsOfTheAgentBecomeTheSessionsFailure) {
    const User& sha = kUsers[6]; // sha256aes
    // Copies the good settings and lets the row change a single field, so the failure that follows
    // can only come from that field.
    const auto with = [&](auto change) {
        SnmpSecurity s = SecurityOf(sha);
        change(s);
        return s;
    };
    const struct {
        const char* what;
        SnmpSecurity security;
        SnmpV3FailureKind kind;
    } rows[] = {
        {"unknown user", with([](SnmpSecurity& s) { s.user = "nobody"; }),
         SnmpV3FailureKind::UnknownUser},
        {"wrong auth passphrase",
         with([](SnmpSecurity& s) { s.authPassphrase = SnmpSecret("not-the-one"); }),
         SnmpV3FailureKind::WrongDigest},
        {"wrong auth protocol", with([](SnmpSecurity& s) { s.auth = SnmpAuthProtocol::SHA512; }),
         SnmpV3FailureKind::WrongDigest},
        {"short passphrase", with([](SnmpSecurity& s) { s.privPassphrase = SnmpSecret("short"); }),
         SnmpV3FailureKind::BadSettings},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OpenAs(row.security);
        // The result is left unchecked, since a row fixes which failure is kept and not whether
        // the send was taken. "short" has five characters, fewer than the eight USM requires, and
        // is expected as BadSettings rather than as a digest error.
        Get("1.3.6.1.2.1.1.5.0");
        EXPECT_EQ(FailureWithin(std::chrono::seconds(10)), row.kind);
        SnmpV3Failure failure;
        if (SnmpGetV3Failure(session, failure)) {
            // The text must name the user it speaks of. The second check looks for the end of a
            // quoted passphrase, as those made by AuthPass and PrivPass all end in "pass".
            EXPECT_NE(failure.text.find(row.security.user), std::string::npos) << failure.text;
            EXPECT_EQ(failure.text.find("pass\""), std::string::npos) << failure.text;
        }
        // No Report ever reaches the caller as an answer.
        EXPECT_FALSE(Receive(std::chrono::milliseconds(300)).has_value());
        SnmpCleanup();
    }
}

TEST_F(V3Interop, TrapsAndInformsOfNetSnmpArriveFromTheConfiguredUserOnly) {
    const User& u = kUsers[8]; // sha512aes256
    OpenAs(SecurityOf(u));
    // The null OID registers for every notification. It has to come before the first tool runs, or
    // there would be no one to hand its trap to.
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), 1u);
    const std::vector<std::string> binding = {"1.3.6.1.4.1.99999.1.0", "s"};
    // Runs one net-snmp tool as the given user and returns its exit status. "-r 0" stops it from
    // retrying, so one call sends its notification once, and "-t 3" bounds the wait of an inform.
    // The notification is linkDown with `text` as its one string binding.
    const auto send = [&](const char* tool, const User& as, std::vector<std::string> extra,
                          const std::string& text,
                          const std::function<void()>& meanwhile = nullptr) {
        std::vector<std::string> argv = {tool};
        const auto security = ToolSecurity(as);
        argv.insert(argv.end(), security.begin(), security.end());
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.insert(argv.end(), {"-r", "0", "-t", "3", TrapTarget(), "", "1.3.6.1.6.3.1.1.5.3",
                                 "1.3.6.1.4.1.99999.1.0", "s", text});
        // An inform needs `meanwhile`: the tool waits for a Response that is sent only when the
        // test takes the message, so running the tool to its end first would let it time out.
        return meanwhile ? kit::RunSnmpToolWhile(argv, meanwhile) : kit::RunSnmpTool(argv).status;
    };
    // snmptrap with an engine ID of its own (it is the authoritative one),
    // then snmpinform, which discovers ours first and waits for the Response.
    ASSERT_EQ(send("snmptrap", u, {"-e", "0x8000000001020304050607"}, "trap one"), 0);
    auto got = Receive();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->type, SNMP_PDU_TRAP);
    EXPECT_EQ(got->origin.version, 3);
    EXPECT_EQ(got->strings, std::vector<std::string>{"trap one"});

    // The Response comes once the inform has been taken.
    got.reset();
    // Exit status 0 means the tool got its Response. Once `got` is filled the callback takes
    // nothing more, so a second message could not overwrite the first.
    EXPECT_EQ(send("snmpinform", u, {}, "inform one",
                   [&] {
                       if (!got) {
                           got = Receive(std::chrono::milliseconds(0));
                       }
                   }),
              0);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->type, SNMP_PDU_INFORM);
    EXPECT_EQ(got->strings, std::vector<std::string>{"inform one"});

    // Another user, and the right user with the wrong passphrase: refused, counted.
    const SnmpDropCounters before = SnmpGetDropCounters();
    // snmpd knows this user too, but the session is configured for sha512aes256 alone. The status
    // 0 only says that the trap was sent.
    ASSERT_EQ(send("snmptrap", kUsers[6], {"-e", "0x8000000001020304050607"}, "stranger"), 0);
    // Spelled out because ToolSecurity can only give the right passphrases. User, protocols and
    // privacy passphrase are correct here, so the digest is what must fail.
    std::vector<std::string> argv = {"snmptrap",
                                     "-v3",
                                     "-u",
                                     u.name,
                                     "-l",
                                     "authPriv",
                                     "-a",
                                     "SHA-512",
                                     "-A",
                                     "a-wrong-passphrase",
                                     "-x",
                                     "AES-256",
                                     "-X",
                                     PrivPass(u),
                                     "-e",
                                     "0x8000000001020304050607",
                                     TrapTarget(),
                                     "",
                                     "1.3.6.1.6.3.1.1.5.3"};
    ASSERT_EQ(kit::RunSnmpTool(argv).status, 0);
    // They are judged when taken: taking finds nothing, and counts them.
    bool delivered = false;
    ASSERT_TRUE(kit::WaitUntil(
        [&] {
            // Stays true once anything was delivered, so a message taken in an early turn is still
            // seen after the wait.
            delivered = delivered || Receive(std::chrono::milliseconds(20)).has_value();
            const SnmpDropCounters now = SnmpGetDropCounters();
            return now.usmUnknownUser > before.usmUnknownUser &&
                   now.usmWrongDigest > before.usmWrongDigest;
        },
        std::chrono::seconds(10)));
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(Receive(std::chrono::milliseconds(300)).has_value());
    EXPECT_EQ(SnmpGetDropCounters().accepted, before.accepted);
}

// A burst far above what the receive thread checks as it comes: the rest
// waits sealed and is checked when taken. Every good trap arrives, in order,
// and every forged one is refused and counted, whichever way it went.
TEST_F(V3Interop, ABurstOfV3TrapsIsCheckedWhetherSealedOrNot) {
    const User& u = kUsers[6]; // sha256aes
    const SnmpSecurity security = SecurityOf(u);
    OpenAs(security);
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), 1u);
    const Octets engine = {0x80, 0x00, 0x00, 0x00, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05};
    // The test derives its keys from the same settings as the session, so what it protects is what
    // the session can check.
    UsmKeyCache keys;
    ASSERT_TRUE(keys.Configure(security));
    constexpr int kTraps = 150; // well above the backlog, well inside a default socket buffer
    std::vector<Octets> burst;
    std::size_t forged = 0;
    for (int i = 0; i < kTraps; ++i) {
        Octets bytes;
        // Ids start at 1 and differ for each trap, while boots 1 and time 10 are the same for all,
        // so no trap looks older than another to the engine's time check.
        ASSERT_TRUE(Protected(security, keys, SNMP_PDU_TRAP, i + 1, engine, 1, 10,
                              "trap " + std::to_string(i), bytes));
        // Hits i = 4, 9 and so on up to 149, which makes 30 forged and 120 good traps out of 150.
        if (i % 5 == 4) {
            bytes[bytes.size() / 2] ^= 0x01; // forged on the way
            ++forged;
        }
        burst.push_back(std::move(bytes));
    }
    const SnmpDropCounters before = SnmpGetDropCounters();
    ASSERT_EQ(kit::SendBurst(trapPort, burst).sent, burst.size());
    std::vector<std::string> got;
    // Ends at the first three seconds without a message, so the last turn always waits that long.
    while (const auto trap = Receive(std::chrono::seconds(3))) {
        ASSERT_EQ(trap->strings.size(), 1u);
        got.push_back(trap->strings[0]);
    }
    std::vector<std::string> expected;
    for (int i = 0; i < kTraps; ++i) {
        if (i % 5 != 4) {
            expected.push_back("trap " + std::to_string(i));
        }
    }
    // Comparing whole lists catches a lost, doubled or misplaced trap as well as a forged one let
    // through.
    EXPECT_EQ(got, expected);
    const SnmpDropCounters after = SnmpGetDropCounters();
    // The flipped bit may land in a part that breaks the parsing or in one that only spoils the
    // digest, so the three counters are added up and only their sum is fixed.
    const std::uint64_t refused = (after.usmWrongDigest - before.usmWrongDigest) +
                                  (after.usmDecryptionError - before.usmDecryptionError) +
                                  (after.malformed - before.malformed);
    EXPECT_EQ(refused, forged);
    EXPECT_EQ(after.accepted - before.accepted, expected.size());
}

// Informs behind a backlog wait sealed too, and only when taken is one known
// as an inform: a retry of it (same sender, same request id) is answered
// again there, but handed out once, as it would be on arrival.
TEST_F(V3Interop, ASealedInformRetriedIsAnsweredAgainButHandedOutOnce) {
    const SnmpSecurity security = SecurityOf(kUsers[6]); // sha256aes
    OpenAs(security);
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), 1u);
    UsmKeyCache keys;
    ASSERT_TRUE(keys.Configure(security));
    const Octets trapEngine = {0x80, 0x00, 0x00, 0x00, 0x05, 0x09, 0x08, 0x07};
    std::vector<Octets> backlog(80);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < backlog.size(); ++i) {
        expected.push_back("trap " + std::to_string(i));
        ASSERT_TRUE(Protected(security, keys, SNMP_PDU_TRAP, static_cast<std::int32_t>(i + 1),
                              trapEngine, 1, 10, expected.back(), backlog[i]));
    }
    expected.push_back("inform");
    const LocalEngineState& ours = LocalEngine();
    Octets inform;
    // The receiver is authoritative for an inform, so it carries our engine ID, boots and present
    // time; a time outside the USM window would have it refused. It is encoded once and sent
    // twice, which makes the retry identical to the first.
    ASSERT_TRUE(Protected(security, keys, SNMP_PDU_INFORM, 4242, ours.engineId, ours.boots,
                          ours.Time(), "inform", inform));
    // An SNMPv2c trap is refused as it arrives, even behind a backlog, so
    // once it is counted the receive thread has queued all before it.
    Message v2c;
    v2c.version = kVersion2c;
    const std::string community = "unused in v3"; // as registered
    v2c.community.assign(community.begin(), community.end());
    v2c.pdu.type = SNMP_PDU_TRAP;
    Octets marker;
    ASSERT_TRUE(EncodeMessage(v2c, marker));
    const SnmpDropCounters before = SnmpGetDropCounters();
    // Nothing is taken until all are in: the inform and its retry come behind the backlog.
    ASSERT_EQ(kit::SendBurst(trapPort, backlog).sent, backlog.size());
    // Inform and retry must leave from one socket, since a retry is known by its sender, and the
    // Responses come back to that same socket to be counted.
    kit::UdpPeer sender;
    ASSERT_TRUE(sender.SendTo(trapPort, inform));
    ASSERT_TRUE(sender.SendTo(trapPort, inform));
    ASSERT_TRUE(sender.SendTo(trapPort, marker));
    // Only the counters are read while waiting. A Receive here would take messages before the
    // inform and its retry are queued.
    ASSERT_TRUE(kit::WaitUntil(
        [&] { return SnmpGetDropCounters().wrongVersion == before.wrongVersion + 1; }));
    std::vector<std::string> got;
    while (const auto trap = Receive(std::chrono::seconds(3))) {
        ASSERT_EQ(trap->strings.size(), 1u);
        got.push_back(trap->strings[0]);
    }
    EXPECT_EQ(got, expected);
    std::size_t responses = 0;
    // Only the inform and its retry can be answered, as traps, the marker among them, get no
    // Response.
    while (sender.Receive(std::chrono::milliseconds(500))) {
        ++responses;
    }
    EXPECT_EQ(responses, 2u) << "the inform once taken, and its retry";
    const SnmpDropCounters after = SnmpGetDropCounters();
    EXPECT_EQ(after.informRetries - before.informRetries, 1u);
    // 80 traps and one inform make 81 accepted; the retry counts under informRetries instead.
    EXPECT_EQ(after.accepted - before.accepted, expected.size());
}

} // namespace
} // namespace winsnmp::test

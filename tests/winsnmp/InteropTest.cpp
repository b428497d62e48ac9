// Against real net-snmp peers started here on high loopback ports: snmpd
// answers (values served by a pass script), snmptrap and snmpinform send.
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"
#include "tests/support/Loopback.h"
#include "tests/support/SnmpPeers.h"
#include "tests/winsnmp/LayerCalls.h"

#include <gtest/gtest.h>

namespace winsnmp::test {
namespace {

// Runs the WinSNMP layer against real net-snmp programs over loopback UDP and compares what
// arrives as text. One snmpd serves the whole suite, while each test gets its own session and trap
// port from SetUp. `get` sends a request; `receive` takes the next message, whether answer, trap
// or inform, and turns its bindings into strings through `describe` and `oidText`. The tests that
// take notifications register first, since the senders do not repeat what was missed. Counters are
// compared with a snapshot taken earlier in the same test, not with zero.
std::string oidText(const smiOID& oid) {
    char text[1024];
    // A result of 0 means failure, also for a name too long for the buffer; "?" then shows up in
    // the mismatch instead of an unset buffer being read.
    return SnmpOidToStr(&oid, 1023, text) != 0 ? text : "?";
}

// One binding as "name = kind:value", so that failures read like snmptrapd's log.
std::string describe(const smiOID& name, const smiVALUE& v) {
    std::string out = oidText(name) + " = ";
    switch (v.syntax) {
    case SNMP_SYNTAX_INT:
        return out + "INTEGER:" + std::to_string(v.value.sNumber);
    case SNMP_SYNTAX_OCTETS:
        // Octet strings carry a length and need no terminating NUL, so the text is built from
        // pointer and length.
        return out + "STRING:" +
               std::string(reinterpret_cast<const char*>(v.value.string.ptr), v.value.string.len);
    case SNMP_SYNTAX_OID:
        return out + "OID:" + oidText(v.value.oid);
    case SNMP_SYNTAX_IPADDR: {
        std::string ip;
        for (smiUINT32 i = 0; i < v.value.string.len; ++i) {
            ip += (i ? "." : "") + std::to_string(v.value.string.ptr[i]);
        }
        return out + "IpAddress:" + ip;
    }
    case SNMP_SYNTAX_TIMETICKS:
        return out + "Timeticks:" + std::to_string(v.value.uNumber);
    case SNMP_SYNTAX_CNTR32:
        return out + "Counter32:" + std::to_string(v.value.uNumber);
    case SNMP_SYNTAX_GAUGE32:
        return out + "Gauge32:" + std::to_string(v.value.uNumber);
    case SNMP_SYNTAX_CNTR64:
        // The high half is widened to 64 bits before the shift, because shifting a 32-bit value by
        // 32 is undefined. With both halves at 4294967295 the result is 18446744073709551615.
        return out + "Counter64:" +
               std::to_string((std::uint64_t{v.value.hNumber.hipart} << 32) |
                              v.value.hNumber.lopart);
    // This and the next case are SNMPv2 exceptions that stand in place of a value, so there is
    // nothing to print after the name.
    case SNMP_SYNTAX_NOSUCHOBJECT:
        return out + "noSuchObject";
    case SNMP_SYNTAX_NOSUCHINSTANCE:
        return out + "noSuchInstance";
    // An unexpected type is printed by number, so that it fails the comparison and still tells
    // what came.
    default:
        return out + "syntax " + std::to_string(v.syntax);
    }
}

class Interop : public LoopbackSession {
protected:
    // The `pass` line hands the subtree 1.3.6.1.4.1.99999.1 to the script; snmpd answers the rest
    // itself. Starting it once per suite spares each test the wait for a new process.
    static void SetUpTestSuite() {
        // Assigned before the start is checked, so that TearDownTestSuite can delete the object
        // even when snmpd did not answer.
        agent = new kit::Snmpd("pass .1.3.6.1.4.1.99999.1 " AGENTMON_WINSNMP_FIXTURES
                               "/snmpd-pass.sh\n");
        ASSERT_TRUE(agent->Start()) << "snmpd did not answer: " << agent->Log();
    }

    static void TearDownTestSuite() {
        delete agent;
        agent = nullptr;
    }

    // A fatal failure inside Open keeps GoogleTest from running the test body, so the bodies may
    // rely on `session` and `target`.
    void SetUp() override { Open(agent->Port()); }

    // True means only that the request was handed over for sending; whether an answer comes is for
    // `receive` to find out.
    bool get(HSNMP_CONTEXT ctx, const char* oidText) {
        const HSNMP_VBL vbl = MakeNullBinding(session, oidText);
        if (vbl == 0) {
            return false;
        }
        // Each GET carries the same request id, 1000, so a test with several requests under way
        // must tell the answers apart by their bindings.
        const HSNMP_PDU pdu = SnmpCreatePdu(session, SNMP_PDU_GET, 1000, 0, 0, vbl);
        const bool sent = SnmpSendMsg(session, local, target, ctx, pdu) == SNMPAPI_SUCCESS;
        // The result is kept in `sent` first, so that PDU and list are freed on success and
        // failure alike.
        SnmpFreePdu(pdu);
        SnmpFreeVbl(vbl);
        return sent;
    }

    // Holds copies as text and no layer handles, so it stays valid after `receive` has freed the
    // message.
    struct Received {
        smiINT type = 0;
        std::vector<std::string> bindings;
    };

    // Takes one message within `limit` and describes its bindings.
    std::optional<Received> receive(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        HSNMP_ENTITY from = 0, to = 0;
        HSNMP_CONTEXT ctx = 0;
        HSNMP_PDU pdu = 0;
        // The polled condition is itself the call that takes the message and fills the four
        // handles. When the limit passes without one there is nothing to free, and the caller gets
        // nullopt.
        if (!kit::WaitUntil([&] { return SnmpRecvMsg(session, &from, &to, &ctx, &pdu) == 1; },
                            limit)) {
            return std::nullopt;
        }
        Received r;
        HSNMP_VBL vbl = 0;
        // The null arguments leave out request id, error status and error index, which these tests
        // do not look at.
        EXPECT_EQ(SnmpGetPduData(pdu, &r.type, nullptr, nullptr, nullptr, &vbl), 1u);
        // WinSNMP numbers bindings from 1, so the loop includes the count itself.
        for (smiUINT32 i = 1; i <= SnmpCountVbl(vbl); ++i) {
            smiOID name{};
            smiVALUE value{};
            EXPECT_EQ(SnmpGetVb(vbl, i, &name, &value), 1u);
            r.bindings.push_back(describe(name, value));
        }
        // The handles of a received message belong to the caller. They are released only now,
        // because the loop above still read from the list.
        SnmpFreeVbl(vbl);
        SnmpFreePdu(pdu);
        SnmpFreeContext(ctx);
        SnmpFreeEntity(to);
        SnmpFreeEntity(from);
        return r;
    }

    // The port is chosen anew by each Open, so this must be called after SetUp and not kept across
    // tests.
    std::string trapTarget() const { return "127.0.0.1:" + std::to_string(trapPort); }

    static inline kit::Snmpd* agent = nullptr;
};

TEST_F(Interop, AnswersOfSnmpdArriveAsTheRightValues) {
    const HSNMP_CONTEXT ctx = context("harbor");
    // The numbers sit where a wrong width or sign would show: 3000000000 does not fit a signed
    // 32-bit integer, and the Counter64 needs both halves. The last two rows differ in kind: snmpd
    // has no object under 99998, whereas sysUpTime exists but only as instance 0, not 1.
    const struct {
        const char* oid;
        const char* expected;
    } rows[] = {
        {"1.3.6.1.4.1.99999.1.1.0", "INTEGER:-42"},
        {"1.3.6.1.4.1.99999.1.2.0", "STRING:hello world"},
        {"1.3.6.1.4.1.99999.1.3.0", "OID:1.3.6.1.4.1.476.1.42"},
        {"1.3.6.1.4.1.99999.1.4.0", "Timeticks:123456"},
        {"1.3.6.1.4.1.99999.1.5.0", "Counter32:4294967295"},
        {"1.3.6.1.4.1.99999.1.6.0", "Gauge32:3000000000"},
        {"1.3.6.1.4.1.99999.1.7.0", "IpAddress:10.1.2.3"},
        {"1.3.6.1.4.1.99999.1.8.0", "Counter64:18446744073709551615"},
        {"1.3.6.1.4.1.99998.1.0", "noSuchObject"},
        {"1.3.6.1.2.1.1.3.1", "noSuchInstance"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.oid);
        ASSERT_TRUE(get(ctx, row.oid));
        const auto answer = receive();
        ASSERT_TRUE(answer.has_value()) << "no answer";
        EXPECT_EQ(answer->type, SNMP_PDU_RESPONSE);
        ASSERT_EQ(answer->bindings.size(), 1u);
        // A GET is answered under the name that was asked for, so the expected text starts with
        // the request's own OID.
        EXPECT_EQ(answer->bindings[0], std::string(row.oid) + " = " + row.expected);
    }
}

TEST_F(Interop, AWrongCommunityGetsNoAnswer) {
    const HSNMP_CONTEXT wrong = context("wrong");
    const SnmpDropCounters before = SnmpGetDropCounters();
    ASSERT_TRUE(get(wrong, "1.3.6.1.4.1.99999.1.1.0"));
    // Silence can only be shown by waiting, so this test takes the full 1.5 seconds when it
    // passes.
    EXPECT_FALSE(receive(std::chrono::milliseconds(1500)).has_value());
    EXPECT_EQ(SnmpGetDropCounters().accepted, before.accepted);
    // The same session still gets answers with the right one.
    ASSERT_TRUE(get(context("harbor"), "1.3.6.1.4.1.99999.1.1.0"));
    // Shows that the silence above came from the community and not from a dead agent or session.
    EXPECT_TRUE(receive().has_value());
}

TEST_F(Interop, TrapsAndInformsOfNetSnmpArriveWithTheirBindings) {
    // The null OID asks for notifications of whatever kind. Registering comes before the first
    // snmptrap, which neither waits for an answer nor sends again.
    ASSERT_EQ(SnmpRegister(session, local, target, context("harbor"), nullptr, SNMPAPI_ON), 1u);
    const std::string set = "1.3.6.1.4.1.476.1.42.3.3.0.1";
    const std::string event = "1.3.6.1.4.1.476.1.42.3.4.7";

    // After the target come enterprise, agent address, generic trap 6 (enterprise specific),
    // specific trap 1 and the uptime.
    ASSERT_EQ(kit::RunSnmpTool({"snmptrap", "-v1", "-c", "harbor", trapTarget(),
                                "1.3.6.1.4.1.476.1.42.3.3", "127.0.0.1", "6", "1", "4242",
                                "1.3.6.1.4.1.476.1.42.3.3.9", "o", event})
                  .status,
              0);
    auto trap = receive();
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->type, SNMP_PDU_V1TRAP);
    // The type still says v1, but the bindings are in v2 form. The trap OID is enterprise, then 0,
    // then the specific number: 1.3.6.1.4.1.476.1.42.3.3 with 1 gives ...3.3.0.1. The trap's own
    // binding follows, and agent address and enterprise come last.
    EXPECT_EQ(trap->bindings, (std::vector<std::string>{
                                  "1.3.6.1.2.1.1.3.0 = Timeticks:4242",
                                  "1.3.6.1.6.3.1.1.4.1.0 = OID:" + set,
                                  "1.3.6.1.4.1.476.1.42.3.3.9 = OID:" + event,
                                  "1.3.6.1.6.3.18.1.3.0 = IpAddress:127.0.0.1",
                                  "1.3.6.1.6.3.1.1.4.3.0 = OID:1.3.6.1.4.1.476.1.42.3.3",
                              }));

    // Generic traps 0 to 5 map to 1.3.6.1.6.3.1.1.5 followed by the number plus one, so 3 ends in
    // 5.4 and the enterprise plays no part in it.
    ASSERT_EQ(kit::RunSnmpTool({"snmptrap", "-v1", "-c", "harbor", trapTarget(), "1.3.6.1.4.1.8072",
                                "127.0.0.1", "3", "0", "100"})
                  .status,
              0);
    trap = receive();
    ASSERT_TRUE(trap.has_value());
    ASSERT_GE(trap->bindings.size(), 2u);
    EXPECT_EQ(trap->bindings[1], "1.3.6.1.6.3.1.1.4.1.0 = OID:1.3.6.1.6.3.1.1.5.4"); // linkUp

    ASSERT_EQ(
        kit::RunSnmpTool({"snmptrap", "-v2c", "-c", "harbor", trapTarget(), "4242",
                          "1.3.6.1.4.1.476.1.42.3.3.0.2", "1.3.6.1.4.1.476.1.42.3.3.9", "o", event})
            .status,
        0);
    trap = receive();
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->type, SNMP_PDU_TRAP);
    // A v2c trap already carries uptime and trap OID as its first bindings, so exactly the three
    // that were sent are expected.
    EXPECT_EQ(trap->bindings,
              (std::vector<std::string>{"1.3.6.1.2.1.1.3.0 = Timeticks:4242",
                                        "1.3.6.1.6.3.1.1.4.1.0 = OID:1.3.6.1.4.1.476.1.42.3.3.0.2",
                                        "1.3.6.1.4.1.476.1.42.3.3.9 = OID:" + event}));

    // snmpinform succeeds only when our Response reaches it, which is sent
    // once the inform has been taken.
    trap.reset();
    // snmpinform blocks until it is answered, so the message has to be taken while the tool runs.
    // With one try of three seconds, a missing Response ends in a failing status.
    ASSERT_EQ(
        kit::RunSnmpToolWhile({"snmpinform", "-v2c", "-c", "harbor", "-t", "3", "-r", "0",
                               trapTarget(), "4242", set, "1.3.6.1.4.1.476.1.42.3.3.9", "o", event},
                              [&] {
                                  // Once the inform is held, later polls must not replace it with
                                  // an empty result. The limit of 0 keeps the callback from
                                  // holding up the tool's run.
                                  if (!trap) {
                                      trap = receive(std::chrono::milliseconds(0));
                                  }
                              }),
        0);
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->type, SNMP_PDU_INFORM);
    EXPECT_EQ(trap->bindings,
              (std::vector<std::string>{"1.3.6.1.2.1.1.3.0 = Timeticks:4242",
                                        "1.3.6.1.6.3.1.1.4.1.0 = OID:" + set,
                                        "1.3.6.1.4.1.476.1.42.3.3.9 = OID:" + event}));
}

TEST_F(Interop, ForeignTrapsAreCountedAndNeverDelivered) {
    ASSERT_EQ(SnmpRegister(session, local, target, context("harbor"), nullptr, SNMPAPI_ON), 1u);
    const std::vector<std::string> trap = {"4242", "1.3.6.1.4.1.476.1.42.3.3.0.1",
                                           "1.3.6.1.4.1.476.1.42.3.3.9", "o",
                                           "1.3.6.1.4.1.476.1.42.3.4.7"};
    // Puts the target between the options and the notification's arguments, the order the net-snmp
    // tools require.
    auto command = [&](std::vector<std::string> head) {
        head.push_back(trapTarget());
        head.insert(head.end(), trap.begin(), trap.end());
        return head;
    };
    const SnmpDropCounters before = SnmpGetDropCounters();
    ASSERT_EQ(kit::RunSnmpTool(command({"snmptrap", "-v2c", "-c", "public"})).status, 0);
    ASSERT_EQ(
        kit::RunSnmpTool(command({"snmptrap", "-v2c", "-c", "harbor", "--clientaddr=127.0.0.2"}))
            .status,
        0);
    ASSERT_EQ(
        kit::RunSnmpTool({"snmptrap", "-v1", "-c", "harbor", "--clientaddr=127.0.0.2", trapTarget(),
                          "1.3.6.1.4.1.476.1.42.3.3", "127.0.0.1", "6", "1", "4242",
                          "1.3.6.1.4.1.476.1.42.3.3.9", "o", "1.3.6.1.4.1.476.1.42.3.4.7"})
            .status,
        0);
    // An inform with the wrong community gets no Response: snmpinform gives up.
    EXPECT_NE(
        kit::RunSnmpTool(command({"snmpinform", "-v2c", "-c", "public", "-t", "1", "-r", "0"}))
            .status,
        0);
    ASSERT_TRUE(kit::WaitUntil([&] {
        const SnmpDropCounters c = SnmpGetDropCounters();
        return c.badCommunity == before.badCommunity + 2 && c.strangers == before.strangers + 2;
    }));
    EXPECT_FALSE(receive(std::chrono::milliseconds(300)).has_value());
    EXPECT_EQ(SnmpGetDropCounters().accepted, before.accepted);
}

// Traps, informs and answers are counted apart (an operator compares the
// traps with what the agent sent, not with the polls), and the last refused
// message names its sender and why.
TEST_F(Interop, TrapsInformsAndAnswersAreCountedApartAndTheLastRefusalNamed) {
    const HSNMP_CONTEXT harbor = context("harbor");
    ASSERT_EQ(SnmpRegister(session, local, target, harbor, nullptr, SNMPAPI_ON), 1u);
    const std::vector<std::string> notification = {"4242", "1.3.6.1.6.3.1.1.5.3"};
    auto command = [&](std::vector<std::string> head) {
        head.push_back(trapTarget());
        head.insert(head.end(), notification.begin(), notification.end());
        return head;
    };
    const SnmpDropCounters before = SnmpGetDropCounters();
    ASSERT_EQ(kit::RunSnmpTool(command({"snmptrap", "-v2c", "-c", "harbor"})).status, 0);
    // Generic trap 2 is linkDown, the same event as the v2c trap before it, so both protocol
    // versions feed the one trap counter.
    ASSERT_EQ(kit::RunSnmpTool({"snmptrap", "-v1", "-c", "harbor", trapTarget(),
                                "1.3.6.1.4.1.476.1.42.3.3", "127.0.0.1", "2", "0", "4242"})
                  .status,
              0);
    // The inform is answered once taken: the traps before it are taken too.
    int received = 0;
    ASSERT_EQ(
        kit::RunSnmpToolWhile(command({"snmpinform", "-v2c", "-c", "harbor", "-t", "3", "-r", "0"}),
                              [&] {
                                  // How many of the three notifications are taken during the run
                                  // depends on timing, so they are counted and the loop below
                                  // fetches the rest.
                                  if (receive(std::chrono::milliseconds(0))) {
                                      ++received;
                                  }
                              }),
        0);
    ASSERT_TRUE(get(harbor, "1.3.6.1.4.1.99999.1.1.0"));
    ASSERT_TRUE(get(harbor, "1.3.6.1.4.1.99999.1.2.0"));
    // Five messages are due: two traps, one inform and two answers. The loop goes on from what the
    // callback took.
    for (; received < 5; ++received) {
        ASSERT_TRUE(receive().has_value()) << "message " << received;
    }
    const SnmpDropCounters taken = SnmpGetDropCounters();
    // The two accepted messages that are neither trap nor inform are the answers to the GETs.
    EXPECT_EQ(taken.accepted - before.accepted, 5u);
    EXPECT_EQ(taken.traps - before.traps, 2u);
    EXPECT_EQ(taken.informs - before.informs, 1u);

    // Refused: first the wrong community from this host, then a stranger.
    const struct {
        std::vector<std::string> command;
        std::uint32_t address;
        // A pointer to member lets each row name the counter it should raise, and the same pointer
        // is compared with the recorded reason.
        std::uint64_t SnmpDropCounters::*reason;
    } refusals[] = {
        {command({"snmptrap", "-v2c", "-c", "public"}), kit::kLoopback,
         &SnmpDropCounters::badCommunity},
        {command({"snmptrap", "-v2c", "-c", "harbor", "--clientaddr=127.0.0.2"}),
         kit::kLoopback + 1, &SnmpDropCounters::strangers},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.command.back());
        // Read afresh for each row, so that one more refusal is expected whatever came before.
        const std::uint64_t count = SnmpGetDropCounters().*refusal.reason;
        ASSERT_EQ(kit::RunSnmpTool(refusal.command).status, 0);
        ASSERT_TRUE(
            kit::WaitUntil([&] { return SnmpGetDropCounters().*refusal.reason == count + 1; }));
        const SnmpDropCounters c = SnmpGetDropCounters();
        EXPECT_EQ(c.lastRefusedAddress, refusal.address);
        // The sending tool gets its port from the system, so it can only be checked for not being
        // zero.
        EXPECT_NE(c.lastRefusedPort, 0u);
        EXPECT_TRUE(c.lastRefusedReason == refusal.reason);
        // A refused trap must not count as a received one.
        EXPECT_EQ(c.traps, taken.traps);
    }
}

} // namespace
} // namespace winsnmp::test

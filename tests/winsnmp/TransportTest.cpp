// Sessions over loopback against plain sockets in the test: the bytes on the
// wire, who may answer, the bounded queue, trap registration, informs, the
// trap port message, system call faults and the test-build guard.
#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/MessageQueue.h"
#include "platform/winsnmp/SmiValue.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/SysCalls.h"
#include "platform/winsnmp/WinSnmp.h"
#include "tests/support/Loopback.h"
#include "tests/support/StormSize.h"
#include "tests/winsnmp/Fixtures.h"
#include "tests/winsnmp/LayerCalls.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>

namespace winsnmp::test {
namespace {

using kit::UdpPeer;

// The tests compare these with a snapshot taken beforehand, so they count only what their own
// packets caused.
SnmpDropCounters counters() {
    return SnmpGetDropCounters();
}

class Transport : public LoopbackSession {
protected:
    void SetUp() override {
        ASSERT_TRUE(agent.Ok());
        Open(agent.Port());
    }
    void TearDown() override {
        InstallSysCalls(nullptr);
        LoopbackSession::TearDown();
    }

    // A GetRequest 1000 for `oid` with a NULL value, as the poll cycle makes it.
    HSNMP_PDU request(const char* oidText) {
        const HSNMP_VBL vbl = MakeNullBinding(session, oidText);
        EXPECT_NE(vbl, 0u) << oidText;
        const HSNMP_PDU pdu = SnmpCreatePdu(session, SNMP_PDU_GET, 1000, 0, 0, vbl);
        // The PDU stays usable after its binding list is freed, so the caller has only the PDU to
        // give back.
        SnmpFreeVbl(vbl);
        return pdu;
    }

    // Sends one request to the agent socket and returns the port it came from.
    std::uint16_t sendRequest(HSNMP_CONTEXT ctx) {
        // Sending first does two jobs for the tests that answer by hand: it reveals the session's
        // own port, and it makes the agent a peer whose answers are accepted. Returns 0 when no
        // request arrived.
        const HSNMP_PDU pdu = request("1.3.6.1.2.1.1.3.0");
        EXPECT_EQ(SnmpSendMsg(session, local, target, ctx, pdu), SNMPAPI_SUCCESS);
        SnmpFreePdu(pdu);
        const auto got = agent.Receive();
        EXPECT_TRUE(got.has_value());
        return got ? got->fromPort : 0;
    }

    // The handles of one received message. The test owns them until it passes them to release().
    struct Taken {
        HSNMP_ENTITY from = 0, to = 0;
        HSNMP_CONTEXT context = 0;
        HSNMP_PDU pdu = 0;
        smiINT type = 0;
        smiINT32 requestId = 0;
        HSNMP_VBL vbl = 0;
    };

    // Takes one message (waiting a bounded time for the receive thread).
    std::optional<Taken> take(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        Taken t;
        // SnmpRecvMsg does not wait, so it is called again until it delivers or the limit passes.
        // With a zero limit this takes only what is already queued.
        const bool got = kit::WaitUntil(
            [&] { return SnmpRecvMsg(session, &t.from, &t.to, &t.context, &t.pdu) == 1; }, limit);
        if (!got) {
            return std::nullopt;
        }
        EXPECT_EQ(SnmpGetPduData(t.pdu, &t.type, &t.requestId, nullptr, nullptr, &t.vbl),
                  SNMPAPI_SUCCESS);
        return t;
    }

    // Each free must succeed, so a handle that had already become invalid shows up here as well.
    void release(const Taken& t) {
        EXPECT_EQ(SnmpFreeVbl(t.vbl), SNMPAPI_SUCCESS);
        EXPECT_EQ(SnmpFreePdu(t.pdu), SNMPAPI_SUCCESS);
        EXPECT_EQ(SnmpFreeContext(t.context), SNMPAPI_SUCCESS);
        EXPECT_EQ(SnmpFreeEntity(t.to), SNMPAPI_SUCCESS);
        EXPECT_EQ(SnmpFreeEntity(t.from), SNMPAPI_SUCCESS);
    }

    // Looks once without waiting. A test that expects a drop must therefore first wait for the
    // drop counter; otherwise the packet may simply not have been handled yet.
    bool nothingWaiting() {
        HSNMP_ENTITY a = 0, b = 0;
        HSNMP_CONTEXT c = 0;
        HSNMP_PDU p = 0;
        return SnmpRecvMsg(session, &a, &b, &c, &p) == SNMPAPI_FAILURE;
    }

    UdpPeer agent;
};

TEST_F(Transport, RequestIsPysnmpsBytesAndTheAnswerArrives) {
    const HSNMP_CONTEXT ctx = context("public");
    const HSNMP_PDU pdu = request("1.3.6.1.2.1.1.3.0");
    ASSERT_EQ(SnmpSendMsg(session, local, target, ctx, pdu), SNMPAPI_SUCCESS);
    const auto sent = agent.Receive();
    ASSERT_TRUE(sent.has_value());
    // The comparison covers the whole message, so the request ID of 1000 and the community
    // "public" have to match the recorded request too.
    EXPECT_EQ(toHex(sent->bytes), toHex(fixture("pysnmp.hex", "get_sysuptime")));
    EXPECT_NE(sent->fromPort, agent.Port());

    // Sending a request must not by itself put anything in the queue.
    EXPECT_TRUE(nothingWaiting());
    ASSERT_TRUE(agent.SendTo(sent->fromPort, fixture("pysnmp.hex", "resp_integers")));
    const auto t = take();
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->type, SNMP_PDU_RESPONSE);
    EXPECT_EQ(t->requestId, 1000);
    ASSERT_EQ(SnmpCountVbl(t->vbl), 8u);
    smiOID first{};
    smiVALUE firstValue{};
    ASSERT_EQ(SnmpGetVb(t->vbl, 1, &first, &firstValue), SNMPAPI_SUCCESS);
    smiOID second{};
    smiVALUE secondValue{};
    ASSERT_EQ(SnmpGetVb(t->vbl, 2, &second, &secondValue), SNMPAPI_SUCCESS);
    // The first binding's storage is still there after reading the second.
    char text[1024];
    ASSERT_NE(SnmpOidToStr(&first, 1023, text), 0u);
    EXPECT_STREQ(text, "1.3.6.1.4.1.99999.1.0");
    EXPECT_EQ(firstValue.syntax, SNMP_SYNTAX_INT);
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
    // written as an int literal.
    EXPECT_EQ(firstValue.value.sNumber, -2147483647 - 1);
    EXPECT_EQ(secondValue.value.sNumber, 2147483647);
    // The source is the agent: an entity that can be used to answer it.
    EXPECT_EQ(SnmpSetTimeout(t->from, 100), SNMPAPI_SUCCESS);
    release(*t);
    EXPECT_TRUE(nothingWaiting());
    SnmpFreePdu(pdu);
}

// The poll cycle's pattern, many times over: every handle is given back, so
// the tables never fill (they hold 4096 of a kind) and nothing piles up.
TEST_F(Transport, ALongPollRunLeavesNothingBehind) {
    // Each tick makes two lists and two PDUs, one of each for the request and one for the answer.
    // Over 3000 ticks that is 6000 of a kind; if none were freed, a table of 4096 would be full
    // after 2048 ticks.
    const HSNMP_CONTEXT ctx = context("public");
    const Octets answer = fixture("pysnmp.hex", "resp_integers");
    HSNMP_VBL lastVbl = 0;
    HSNMP_PDU lastPdu = 0;
    for (int tick = 0; tick < 3000; ++tick) {
        // The previous tick's list and PDU are freed just before their replacements are made. On
        // the first tick both handles are 0 and the result is ignored.
        SnmpFreeVbl(lastVbl);
        lastVbl = MakeNullBinding(session, "1.3.6.1.2.1.1.3.0");
        ASSERT_NE(lastVbl, 0u) << tick;
        SnmpFreePdu(lastPdu);
        lastPdu = SnmpCreatePdu(session, SNMP_PDU_GET, 1000, 0, 0, lastVbl);
        ASSERT_EQ(SnmpSendMsg(session, local, target, ctx, lastPdu), SNMPAPI_SUCCESS) << tick;
        const auto request = agent.Receive();
        ASSERT_TRUE(request.has_value()) << tick;
        ASSERT_TRUE(agent.SendTo(request->fromPort, answer));
        const auto t = take();
        ASSERT_TRUE(t.has_value()) << tick;
        // Bindings are numbered from 1, so the count itself is the last valid index.
        for (smiUINT32 i = 1; i <= SnmpCountVbl(t->vbl); ++i) {
            smiOID name{};
            smiVALUE value{};
            ASSERT_EQ(SnmpGetVb(t->vbl, i, &name, &value), SNMPAPI_SUCCESS);
        }
        release(*t);
    }
}

TEST_F(Transport, AnswersOnlyFromWhereTheRequestWentWithItsCommunity) {
    const HSNMP_CONTEXT ctx = context("public");
    const std::uint16_t ours = sendRequest(ctx);
    ASSERT_NE(ours, 0);
    // Taken after the request and before the bad packets, each of which must raise a different
    // counter by exactly one.
    const SnmpDropCounters before = counters();
    UdpPeer stranger; // same address, other port
    ASSERT_TRUE(stranger.SendTo(ours, fixture("pysnmp.hex", "resp_integers")));
    ASSERT_TRUE(agent.SendTo(ours, fixture("netsnmp.hex", "answer_integer"))); // "harbor"
    // Right sender and right community, but a trap is not an answer, so it counts as unexpected.
    ASSERT_TRUE(agent.SendTo(ours, fixture("pysnmp.hex", "v2_trap")));
    // A sequence that claims 3 bytes and holds 2, ending in an integer of length 1 without its
    // value.
    ASSERT_TRUE(agent.SendTo(ours, hex("30 03 02 01")));
    ASSERT_TRUE(agent.SendTo(ours, fixture("netsnmp.hex", "get_v3")));
    ASSERT_TRUE(kit::WaitUntil([&] {
        const SnmpDropCounters c = counters();
        return c.strangers == before.strangers + 1 && c.badCommunity == before.badCommunity + 1 &&
               c.unexpected == before.unexpected + 1 && c.malformed == before.malformed + 1 &&
               c.unsupported == before.unsupported + 1;
    }));
    // Read only after the five drops have been counted, so a packet let through by mistake would
    // already show.
    EXPECT_EQ(counters().accepted, before.accepted);
    EXPECT_TRUE(nothingWaiting());

    // The dropped packets did not use up the request: the proper answer still gets in afterwards.
    ASSERT_TRUE(agent.SendTo(ours, fixture("pysnmp.hex", "resp_integers")));
    const auto t = take();
    ASSERT_TRUE(t.has_value());
    release(*t);
}

// Sends `datagrams` from `from` to `port` in bursts the kernel's socket
// buffer holds, each burst counted by the layer before the next one goes, so
// that what the test sends next comes after them even from another socket.
// Each must be kept (counted as accepted, whatever it put out), or with
// refused, turned away for want of room.
void sendCounted(kit::UdpPeer& from, std::uint16_t port, const std::vector<Octets>& datagrams,
                 std::size_t burst, bool refused = false) {
    const SnmpDropCounters before = counters();
    const auto counted = [&] {
        const SnmpDropCounters c = counters();
        // A refusal counts once in queueFull; a kept one may count there too,
        // for what it put out, so only accepted tells how many were kept.
        return refused ? c.queueFull - before.queueFull : c.accepted - before.accepted;
    };
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        ASSERT_TRUE(from.SendTo(port, datagrams[i]));
        if ((i + 1) % burst == 0 || i + 1 == datagrams.size()) {
            ASSERT_TRUE(kit::WaitUntil([&] { return counted() >= i + 1; })) << i;
        }
    }
}

Octets encoded(Message message) {
    Octets bytes;
    EXPECT_TRUE(EncodeMessage(message, bytes));
    return bytes;
}

TEST_F(Transport, ABurstOfSmallTrapsIsHeldInFullAndInOrder) {
    const HSNMP_CONTEXT ctx = context("harbor");
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), SNMPAPI_SUCCESS);
    Message trap;
    ASSERT_EQ(DecodeMessage(fixture("netsnmp.hex", "trap_v2c"), trap), DecodeError::None);
    const int traps = StormTraps(20000); // far more than any count of messages kept before
    std::vector<Octets> burst;
    for (int i = 0; i < traps; ++i) {
        trap.pdu.requestId = i;
        burst.push_back(encoded(trap));
    }
    kit::UdpPeer sender;
    const SnmpDropCounters before = counters();
    sendCounted(sender, trapPort, burst, 200);
    EXPECT_EQ(counters().accepted - before.accepted, static_cast<std::uint64_t>(traps));
    EXPECT_EQ(counters().queueFull, before.queueFull);
    for (int i = 0; i < traps; ++i) {
        const auto t = take(std::chrono::milliseconds(0));
        ASSERT_TRUE(t.has_value()) << i;
        ASSERT_EQ(t->requestId, i);
        release(*t);
    }
    EXPECT_TRUE(nothingWaiting());
}

// Messages leave the queue some dozens at a time and are handed out one by
// one; one that cannot be handed out (no PDU handle left) stays first,
// whatever its place in such a batch, and nothing is lost or reordered.
TEST_F(Transport, AMessageTheTablesCannotTakeStaysFirst) {
    const HSNMP_CONTEXT ctx = context("harbor");
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), SNMPAPI_SUCCESS);
    Message trap;
    ASSERT_EQ(DecodeMessage(fixture("netsnmp.hex", "trap_v2c"), trap), DecodeError::None);
    constexpr int kTraps = 100;
    std::vector<Octets> burst;
    for (int i = 0; i < kTraps; ++i) {
        trap.pdu.requestId = i;
        burst.push_back(encoded(trap));
    }
    kit::UdpPeer sender;
    sendCounted(sender, trapPort, burst, 50);
    // Every PDU handle taken, so that no message can be handed out.
    std::vector<HSNMP_PDU> fillers;
    for (HSNMP_PDU p;
         fillers.size() < 5000 && (p = SnmpCreatePdu(session, SNMP_PDU_GET, 1, 0, 0, 0)) != 0;) {
        fillers.push_back(p);
    }
    ASSERT_LT(fillers.size(), 5000u);
    const std::set<int> refusedAt = {0, 1, 31, 32, 33, 63, 64, kTraps - 1};
    for (int i = 0; i < kTraps; ++i) {
        SCOPED_TRACE(i);
        if (refusedAt.count(i) != 0) {
            EXPECT_TRUE(nothingWaiting()); // refused: the tables are full
        }
        ASSERT_EQ(SnmpFreePdu(fillers.back()), SNMPAPI_SUCCESS);
        fillers.pop_back();
        const auto t = take(std::chrono::milliseconds(0));
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->requestId, i);
        release(*t);
        const HSNMP_PDU again = SnmpCreatePdu(session, SNMP_PDU_GET, 1, 0, 0, 0);
        ASSERT_NE(again, 0u);
        fillers.push_back(again);
    }
    for (const HSNMP_PDU p : fillers) {
        SnmpFreePdu(p);
    }
    EXPECT_TRUE(nothingWaiting());
}

TEST_F(Transport, AFullQueueMakesRoomWithOldAnswersThenOldTrapsAndCountsIt) {
    const HSNMP_CONTEXT harbor = context("harbor");
    ASSERT_EQ(SnmpRegister(session, local, target, harbor, nullptr, SNMPAPI_ON), SNMPAPI_SUCCESS);
    const std::uint16_t ours = sendRequest(harbor);
    // Messages of 60,000 bytes fill the queue's memory with a few hundred.
    Message answer;
    ASSERT_EQ(DecodeMessage(fixture("netsnmp.hex", "answer_string"), answer), DecodeError::None);
    answer.pdu.bindings[0].value.octets.assign(60000, 'x');
    Message trap;
    ASSERT_EQ(DecodeMessage(fixture("netsnmp.hex", "trap_v2c"), trap), DecodeError::None);
    trap.pdu.bindings.back().value.octets.assign(60000, 't');
    Message inform = trap;
    inform.pdu.type = SNMP_PDU_INFORM;
    const std::size_t weight = encoded(answer).size() + MessageQueue::kEntryOverhead;
    const std::size_t fits = MessageQueue::kByteBudget / weight;
    ASSERT_EQ(MessageQueue::kByteBudget / (encoded(trap).size() + MessageQueue::kEntryOverhead),
              fits);
    constexpr std::size_t kMore = 5;

    // Answers beyond the budget put out the oldest answers; a trap puts out one more.
    std::vector<Octets> answers;
    for (std::size_t i = 0; i < fits + kMore; ++i) {
        answer.pdu.requestId = static_cast<std::int32_t>(i);
        answers.push_back(encoded(answer));
    }
    SnmpDropCounters before = counters();
    sendCounted(agent, ours, answers, 4);
    kit::UdpPeer sender;
    sendCounted(sender, trapPort, {encoded(trap)}, 1);
    EXPECT_EQ(counters().accepted - before.accepted, fits + kMore + 1);
    EXPECT_EQ(counters().queueFull - before.queueFull, kMore + 1);
    for (std::size_t i = kMore + 1; i < fits + kMore; ++i) {
        const auto t = take(std::chrono::milliseconds(0));
        ASSERT_TRUE(t.has_value()) << i;
        ASSERT_EQ(t->type, SNMP_PDU_RESPONSE);
        ASSERT_EQ(t->requestId, static_cast<std::int32_t>(i));
        release(*t);
    }
    auto t = take(std::chrono::milliseconds(0));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->type, SNMP_PDU_TRAP);
    release(*t);
    EXPECT_TRUE(nothingWaiting());

    // Traps beyond the budget put out the oldest traps; an inform that does
    // not fit is refused and gets no Response, so its sender sends it again.
    std::vector<Octets> traps;
    for (std::size_t i = 0; i < fits + 1; ++i) {
        trap.pdu.requestId = static_cast<std::int32_t>(i);
        traps.push_back(encoded(trap));
    }
    before = counters();
    sendCounted(sender, trapPort, traps, 4);
    sendCounted(sender, trapPort, {encoded(inform)}, 1, true);
    EXPECT_FALSE(sender.Receive(std::chrono::milliseconds(300)).has_value());
    EXPECT_EQ(counters().accepted - before.accepted, fits + 1);
    EXPECT_EQ(counters().queueFull - before.queueFull, 2u);
    for (std::size_t i = 1; i < fits + 1; ++i) {
        t = take(std::chrono::milliseconds(0));
        ASSERT_TRUE(t.has_value()) << i;
        ASSERT_EQ(t->type, SNMP_PDU_TRAP);
        ASSERT_EQ(t->requestId, static_cast<std::int32_t>(i));
        release(*t);
    }
    EXPECT_TRUE(nothingWaiting());
    // With room again the inform is kept, and answered once taken.
    sendCounted(sender, trapPort, {encoded(inform)}, 1);
    t = take();
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->type, SNMP_PDU_INFORM);
    release(*t);
    EXPECT_TRUE(sender.Receive().has_value());
}

TEST_F(Transport, TrapsOnlyFromTheRegisteredTargetWithItsCommunity) {
    const HSNMP_CONTEXT ctx = context("harbor");
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), SNMPAPI_SUCCESS);
    // Sends from a port of its own, not the agent's: a trap is matched on the address and not on
    // the source port.
    UdpPeer sender;
    UdpPeer otherSource(0x7F000002);
    ASSERT_TRUE(otherSource.Ok());
    const SnmpDropCounters before = counters();
    // The community is right here, so only the source address can get this one refused. The next
    // packet is the reverse: right address, wrong community.
    ASSERT_TRUE(otherSource.SendTo(trapPort, fixture("netsnmp.hex", "trap_v2c")));
    ASSERT_TRUE(sender.SendTo(trapPort, fixture("pysnmp.hex", "v2_trap"))); // "public"
    ASSERT_TRUE(kit::WaitUntil([&] {
        return counters().strangers == before.strangers + 1 &&
               counters().badCommunity == before.badCommunity + 1;
    }));
    EXPECT_TRUE(nothingWaiting());

    ASSERT_TRUE(sender.SendTo(trapPort, fixture("netsnmp.hex", "trap_v2c")));
    ASSERT_TRUE(sender.SendTo(trapPort, fixture("netsnmp.hex", "trap_v1")));
    // Messages come out in the order they were sent, so the SNMPv2c trap is taken first.
    const auto v2 = take();
    ASSERT_TRUE(v2.has_value());
    EXPECT_EQ(v2->type, SNMP_PDU_TRAP);
    EXPECT_EQ(SnmpCountVbl(v2->vbl), 4u);
    release(*v2);
    const auto v1 = take();
    ASSERT_TRUE(v1.has_value());
    // The type still tells an SNMPv1 trap apart, although its bindings have been translated to the
    // SNMPv2 layout.
    EXPECT_EQ(v1->type, SNMP_PDU_V1TRAP);
    ASSERT_EQ(SnmpCountVbl(v1->vbl), 5u);
    smiOID name{};
    smiVALUE value{};
    // In that layout the second binding names the trap, after the uptime in the first.
    ASSERT_EQ(SnmpGetVb(v1->vbl, 2, &name, &value), SNMPAPI_SUCCESS);
    char nameText[1024];
    char valueText[1024];
    SnmpOidToStr(&name, 1023, nameText);
    ASSERT_EQ(value.syntax, SNMP_SYNTAX_OID);
    SnmpOidToStr(&value.value.oid, 1023, valueText);
    EXPECT_STREQ(nameText, "1.3.6.1.6.3.1.1.4.1.0");
    // Ends in 0 and 1: an enterprise-specific SNMPv1 trap is named by its enterprise, a zero and
    // the specific number.
    EXPECT_STREQ(valueText, "1.3.6.1.4.1.476.1.42.3.3.0.1");
    release(*v1);
}

// The bindings SnmpGetVb points into live as long as the list they were read
// from, whatever else is freed or taken meanwhile: the PDU, another list made
// from it, the messages taken after it.
TEST_F(Transport, AReceivedListOutlivesItsPduAndTheMessagesAfterIt) {
    const HSNMP_CONTEXT ctx = context("harbor");
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), SNMPAPI_SUCCESS);
    UdpPeer sender;
    const IntakeRules rules{{}, {{0x7F000001, {'h', 'a', 'r', 'b', 'o', 'r'}}}};
    const auto readAll = [](HSNMP_VBL list) {
        std::vector<VarBind> out;
        for (smiUINT32 i = 1; i <= SnmpCountVbl(list); ++i) {
            smiOID name{};
            smiVALUE value{};
            EXPECT_EQ(SnmpGetVb(list, i, &name, &value), SNMPAPI_SUCCESS);
            VarBind binding;
            EXPECT_TRUE(ToOid(name, binding.name));
            EXPECT_TRUE(ToValue(value, binding.value));
            out.push_back(std::move(binding));
        }
        return out;
    };
    for (const char* first : {"trap_v1", "trap_v2c"}) {
        SCOPED_TRACE(first);
        const Octets datagram = fixture("netsnmp.hex", first);
        const IntakeResult expected = TakeIn(Channel::Trap, datagram, {0x7F000001, 1}, rules);
        ASSERT_EQ(expected.verdict, Verdict::Accepted);
        ASSERT_TRUE(sender.SendTo(trapPort, datagram));
        const auto taken = take();
        ASSERT_TRUE(taken.has_value());
        HSNMP_VBL second = 0;
        ASSERT_EQ(SnmpGetPduData(taken->pdu, nullptr, nullptr, nullptr, nullptr, &second),
                  SNMPAPI_SUCCESS);
        smiOID name{};
        smiVALUE value{};
        ASSERT_EQ(SnmpGetVb(second, 2, &name, &value), SNMPAPI_SUCCESS);
        release(*taken); // the PDU and the first list
        // Other messages decoded and handed out while the list is held.
        for (const char* next : {"trap_v2c", "trap_v1", "trap_v2c"}) {
            ASSERT_TRUE(sender.SendTo(trapPort, fixture("netsnmp.hex", next)));
            const auto later = take();
            ASSERT_TRUE(later.has_value());
            release(*later);
        }
        EXPECT_EQ(readAll(second), expected.message.pdu.bindings);
        // A pointer read before all that still points at the same value.
        Oid held;
        ASSERT_TRUE(ToOid(name, held));
        EXPECT_EQ(held, expected.message.pdu.bindings[1].name);
        EXPECT_EQ(SnmpFreeVbl(second), SNMPAPI_SUCCESS);
    }
}

TEST_F(Transport, AReceivedMessageTellsWhereAndWhenItCameFrom) {
    const HSNMP_CONTEXT ctx = context("harbor");
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), SNMPAPI_SUCCESS);
    UdpPeer sender;
    // Uses the wall clock, because arrivalMicros is compared with time since the epoch.
    const auto micros = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    for (const char* kind : {"trap_v1", "trap_v2c"}) {
        SCOPED_TRACE(kind);
        // Read before the send, with its partner read after the take, so the arrival time has to
        // lie between the two.
        const std::int64_t before = micros();
        ASSERT_TRUE(sender.SendTo(trapPort, fixture("netsnmp.hex", kind)));
        const auto t = take();
        ASSERT_TRUE(t.has_value());
        const std::int64_t after = micros();
        SnmpOrigin origin;
        ASSERT_EQ(SnmpGetPduOrigin(t->pdu, &origin), SNMPAPI_SUCCESS);
        EXPECT_EQ(origin.address, 0x7F000001u);
        EXPECT_EQ(origin.port, sender.Port());
        EXPECT_EQ(origin.version, std::string(kind) == "trap_v1" ? kVersion1 : kVersion2c);
        EXPECT_GE(origin.arrivalMicros, before);
        EXPECT_LE(origin.arrivalMicros, after);
        release(*t);
    }
    // A PDU made here came from nowhere, and says so without touching the record.
    const HSNMP_PDU made = request("1.3.6.1.2.1.1.3.0");
    SnmpOrigin untouched;
    // A marker value, to show that the failing calls leave the record alone.
    untouched.port = 4242;
    EXPECT_EQ(SnmpGetPduOrigin(made, &untouched), SNMPAPI_FAILURE);
    EXPECT_EQ(untouched.port, 4242);
    SnmpFreePdu(made);
    // A freed handle must fail in the same way as a PDU that was never received.
    EXPECT_EQ(SnmpGetPduOrigin(made, &untouched), SNMPAPI_FAILURE);
}

TEST_F(Transport, ARegistrationEndsWithItsContextOrEntity) {
    UdpPeer sender;
    enum class Freed { Context, Target, Source };
    for (const Freed freed : {Freed::Context, Freed::Target, Freed::Source}) {
        SCOPED_TRACE(freed == Freed::Context  ? "context freed"
                     : freed == Freed::Target ? "target freed"
                                              : "source freed");
        const HSNMP_CONTEXT ctx = context("harbor");
        const HSNMP_ENTITY agentEntity = SnmpStrToEntity(session, "127.0.0.1");
        const HSNMP_ENTITY sourceEntity = SnmpStrToEntity(session, "127.0.0.1");
        ASSERT_EQ(SnmpRegister(session, sourceEntity, agentEntity, ctx, nullptr, SNMPAPI_ON), 1u);
        const SnmpDropCounters before = counters();
        ASSERT_TRUE(sender.SendTo(trapPort, fixture("netsnmp.hex", "trap_v2c")));
        ASSERT_TRUE(kit::WaitUntil([&] { return counters().accepted == before.accepted + 1; }));
        // A trap already queued goes with the registration.
        ASSERT_EQ(freed == Freed::Context  ? SnmpFreeContext(ctx)
                  : freed == Freed::Target ? SnmpFreeEntity(agentEntity)
                                           : SnmpFreeEntity(sourceEntity),
                  1u);
        EXPECT_TRUE(nothingWaiting());
        ASSERT_TRUE(sender.SendTo(trapPort, fixture("netsnmp.hex", "trap_v2c")));
        ASSERT_TRUE(kit::WaitUntil([&] { return counters().strangers == before.strangers + 1; }));
        EXPECT_TRUE(nothingWaiting());
    }
    // And with an explicit SNMPAPI_OFF.
    const HSNMP_CONTEXT ctx = context("harbor");
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), 1u);
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_OFF), 1u);
    const SnmpDropCounters before = counters();
    ASSERT_TRUE(sender.SendTo(trapPort, fixture("netsnmp.hex", "trap_v2c")));
    ASSERT_TRUE(kit::WaitUntil([&] { return counters().strangers == before.strangers + 1; }));
    EXPECT_TRUE(nothingWaiting());
}

TEST_F(Transport, AnInformIsDeliveredAndAnsweredOnceTaken) {
    const HSNMP_CONTEXT ctx = context("public");
    ASSERT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), 1u);
    UdpPeer sender;
    const Octets inform = fixture("pysnmp.hex", "inform");
    sendCounted(sender, trapPort, {inform}, 1);
    // Queued is not taken: the sender hears nothing yet.
    EXPECT_FALSE(sender.Receive(std::chrono::milliseconds(300)).has_value());

    const auto t = take();
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->type, SNMP_PDU_INFORM);
    EXPECT_EQ(SnmpCountVbl(t->vbl), 3u);
    release(*t);
    const auto response = sender.Receive();
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->fromPort, trapPort);
    Message sent;
    Message got;
    ASSERT_EQ(DecodeMessage(inform, sent), DecodeError::None);
    ASSERT_EQ(DecodeMessage(response->bytes, got), DecodeError::None);
    EXPECT_EQ(got.version, kVersion2c);
    EXPECT_EQ(got.community, sent.community);
    EXPECT_EQ(got.pdu.type, SNMP_PDU_RESPONSE);
    EXPECT_EQ(got.pdu.requestId, 78);
    EXPECT_EQ(got.pdu.errorStatus, 0);
    EXPECT_TRUE(got.pdu.bindings == sent.pdu.bindings);
}

// The Responses that reach the sender, as request ids, within `quiet` of the last.
std::vector<std::int32_t>
responsesTo(UdpPeer& sender, std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
    std::vector<std::int32_t> ids;
    while (const auto datagram = sender.Receive(quiet)) {
        Message m;
        EXPECT_EQ(DecodeMessage(datagram->bytes, m), DecodeError::None);
        EXPECT_EQ(m.pdu.type, SNMP_PDU_RESPONSE);
        ids.push_back(m.pdu.requestId);
    }
    return ids;
}

Octets informWithId(std::int32_t requestId) {
    Message inform;
    EXPECT_EQ(DecodeMessage(fixture("pysnmp.hex", "inform"), inform), DecodeError::None);
    inform.pdu.requestId = requestId;
    return encoded(inform);
}

// Answered are exactly the informs the program took: what it never took
// (the session closed first) its sender sends again to whoever listens then.
TEST_F(Transport, OnlyTheInformsTakenAreAnswered) {
    ASSERT_EQ(SnmpRegister(session, local, target, context("public"), nullptr, SNMPAPI_ON), 1u);
    UdpPeer sender;
    std::vector<Octets> informs;
    for (std::int32_t id = 1; id <= 5; ++id) {
        informs.push_back(informWithId(id));
    }
    sendCounted(sender, trapPort, informs, informs.size());
    for (std::int32_t id = 1; id <= 2; ++id) {
        const auto t = take();
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->requestId, id);
        release(*t);
    }
    EXPECT_EQ(responsesTo(sender), (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(SnmpClose(session), SNMPAPI_SUCCESS);
    EXPECT_EQ(responsesTo(sender), std::vector<std::int32_t>{});
}

// A sender that heard no Response in time sends the same inform again (same
// port, same request id). It is answered, but handed out once: the program
// acts on an inform once, whatever came between it and its retry.
TEST_F(Transport, ARetriedInformIsAnsweredAgainButHandedOutOnce) {
    ASSERT_EQ(SnmpRegister(session, local, target, context("public"), nullptr, SNMPAPI_ON), 1u);
    UdpPeer sender;
    const Octets inform = informWithId(7);
    Message trapMessage;
    ASSERT_EQ(DecodeMessage(inform, trapMessage), DecodeError::None);
    trapMessage.pdu.type = SNMP_PDU_TRAP;
    const Octets trap = encoded(trapMessage);

    // Retried while the first still waits: one waits, answered once taken.
    SnmpDropCounters before = counters();
    sendCounted(sender, trapPort, {inform}, 1);
    ASSERT_TRUE(sender.SendTo(trapPort, inform));
    ASSERT_TRUE(
        kit::WaitUntil([&] { return counters().informRetries == before.informRetries + 1; }));
    auto t = take();
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->type, SNMP_PDU_INFORM);
    release(*t);
    EXPECT_TRUE(nothingWaiting());
    EXPECT_EQ(responsesTo(sender), std::vector<std::int32_t>{7});

    // Retried after it was taken, behind a trap: answered at once, not handed out.
    before = counters();
    sendCounted(sender, trapPort, {trap}, 1);
    ASSERT_TRUE(sender.SendTo(trapPort, inform));
    EXPECT_EQ(responsesTo(sender), std::vector<std::int32_t>{7});
    EXPECT_EQ(counters().informRetries, before.informRetries + 1);
    t = take();
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->type, SNMP_PDU_TRAP);
    release(*t);
    EXPECT_TRUE(nothingWaiting());

    // The same request id from another port is another sender's inform.
    UdpPeer other;
    sendCounted(other, trapPort, {inform}, 1);
    t = take();
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->type, SNMP_PDU_INFORM);
    release(*t);
    EXPECT_EQ(responsesTo(other), std::vector<std::int32_t>{7});
    EXPECT_EQ(counters().informRetries, before.informRetries + 1);
}

// The caller is told why, and the port; nothing is printed. Once the port is
// free, the next registration opens it.
TEST_F(Transport, ABusyTrapPortFailsAndSaysWhyWithoutPrinting) {
    const HSNMP_CONTEXT ctx = context("s3cret-community");
    // Whether traps can arrive, as the program shows it: a registration
    // receiver{registered, listening, port, error} at each step.
    const auto receiver = [] {
        const SnmpTrapReceiver r = SnmpGetTrapReceiver();
        return std::tuple(r.registered, r.listening, r.port, r.error);
    };
    EXPECT_EQ(receiver(), std::tuple(false, false, trapPort, 0));
    {
        UdpPeer holder(0, trapPort); // any address, the trap port
        ASSERT_TRUE(holder.Ok());
        testing::internal::CaptureStderr();
        EXPECT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), SNMPAPI_FAILURE);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(SnmpGetLastError(session), SNMPAPI_TL_IN_USE);
        SnmpTrapPortFailure failure;
        ASSERT_TRUE(SnmpGetTrapPortFailure(session, failure));
        EXPECT_EQ(failure.port, trapPort);
        EXPECT_EQ(failure.error, EADDRINUSE);
        EXPECT_EQ(receiver(), std::tuple(true, false, trapPort, EADDRINUSE));
    }
    EXPECT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_ON), SNMPAPI_SUCCESS);
    EXPECT_EQ(receiver(), std::tuple(true, true, trapPort, 0));
    SnmpTrapPortFailure failure{1, 2};
    EXPECT_FALSE(SnmpGetTrapPortFailure(session, failure));
    EXPECT_EQ(failure.port, 1u);
    // The port is ours now: a datagram sent to it is read (and dropped as malformed).
    const SnmpDropCounters before = counters();
    UdpPeer sender;
    ASSERT_TRUE(sender.Ok());
    ASSERT_TRUE(sender.SendTo(trapPort, Octets{0x30, 0x00}));
    EXPECT_TRUE(kit::WaitUntil([&] { return counters().malformed == before.malformed + 1; }));
    // And it is the last refused one, named by its sender.
    const SnmpDropCounters after = counters();
    EXPECT_EQ(after.lastRefusedAddress, kit::kLoopback);
    EXPECT_EQ(after.lastRefusedPort, sender.Port());
    EXPECT_TRUE(after.lastRefusedReason == &SnmpDropCounters::malformed);
    // Registered no more: traps are refused, so none can arrive.
    EXPECT_EQ(SnmpRegister(session, local, target, ctx, nullptr, SNMPAPI_OFF), SNMPAPI_SUCCESS);
    EXPECT_EQ(receiver(), std::tuple(true, false, trapPort, 0));
}

TEST_F(Transport, CloseAndCleanupGiveTheTrapPortBack) {
    for (const bool cleanup : {false, true}) {
        SCOPED_TRACE(cleanup ? "SnmpCleanup" : "SnmpClose");
        if (cleanup) {
            ASSERT_EQ(SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr), SNMPAPI_SUCCESS);
            session = SnmpOpen(nullptr, 0);
            target = SnmpStrToEntity(session, "127.0.0.1");
        }
        ASSERT_EQ(SnmpRegister(session, 0, target, context("harbor"), nullptr, SNMPAPI_ON), 1u);
        EXPECT_FALSE(UdpPeer(0, trapPort).Ok()) << "the session holds the trap port";
        EXPECT_TRUE(SnmpGetTrapReceiver().listening);
        ASSERT_EQ(cleanup ? SnmpCleanup() : SnmpClose(session), SNMPAPI_SUCCESS);
        EXPECT_TRUE(UdpPeer(0, trapPort).Ok()) << "the trap socket was not closed";
        EXPECT_FALSE(SnmpGetTrapReceiver().registered);
    }
}

// --- System call faults --------------------------------------------------------

std::atomic<int> g_sendtoEintr{0}, g_sendtoEagain{0}, g_sendtoShort{0}, g_recvEintr{0},
    g_recvShort{0}, g_pollEintr{0}, g_socketFail{0}, g_eventfdFail{0};

// Uses up one planned fault and says whether there was one. The budgets are shared by the test and
// the receive thread, so the count is lowered by compare and exchange: with 1 left and two threads
// asking, one gets true and the other false. A failed exchange reloads left, so the count cannot
// go below zero.
bool takeOne(std::atomic<int>& budget) {
    int left = budget.load();
    while (left > 0) {
        if (budget.compare_exchange_weak(left, left - 1)) {
            return true;
        }
    }
    return false;
}

ssize_t faultySendto(int fd, const void* data, size_t size, int flags, const sockaddr* to,
                     socklen_t length) {
    if (takeOne(g_sendtoEintr)) {
        errno = EINTR;
        return -1;
    }
    if (takeOne(g_sendtoEagain)) {
        errno = EAGAIN;
        return -1;
    }
    if (takeOne(g_sendtoShort)) {
        return static_cast<ssize_t>(size) - 1; // nothing sent, a short count reported
    }
    return RealSysCalls().sendto(fd, data, size, flags, to, length);
}

int faultyRecvmmsg(int fd, mmsghdr* messages, unsigned int count, int flags, timespec* timeout) {
    if (takeOne(g_recvEintr)) {
        errno = EINTR;
        return -1;
    }
    const int got = RealSysCalls().recvmmsg(fd, messages, count, flags, timeout);
    if (got > 0 && messages[0].msg_len > 3 && takeOne(g_recvShort)) {
        messages[0].msg_len -= 3;
    }
    return got;
}

int faultyPoll(pollfd* fds, nfds_t count, int timeout) {
    if (takeOne(g_pollEintr)) {
        errno = EINTR;
        return -1;
    }
    return RealSysCalls().poll(fds, count, timeout);
}

int faultySocket(int domain, int type, int protocol) {
    if (takeOne(g_socketFail)) {
        errno = EMFILE;
        return -1;
    }
    return RealSysCalls().socket(domain, type, protocol);
}

int faultyEventfd(unsigned int initial, int flags) {
    if (takeOne(g_eventfdFail)) {
        errno = EMFILE;
        return -1;
    }
    return RealSysCalls().eventfd(initial, flags);
}

SysCalls faulty() {
    SysCalls calls = RealSysCalls();
    calls.sendto = faultySendto;
    calls.recvmmsg = faultyRecvmmsg;
    calls.poll = faultyPoll;
    calls.socket = faultySocket;
    calls.eventfd = faultyEventfd;
    return calls;
}

// All budgets start at zero, so installing this table changes nothing until a test sets one.
const SysCalls g_faulty = faulty();

TEST_F(Transport, SendingSurvivesInterruptsAndReportsRealFailures) {
    InstallSysCalls(&g_faulty);
    const HSNMP_CONTEXT ctx = context("public");
    const HSNMP_PDU pdu = request("1.3.6.1.2.1.1.3.0");

    g_sendtoEintr = 3;
    EXPECT_EQ(SnmpSendMsg(session, local, target, ctx, pdu), SNMPAPI_SUCCESS);
    EXPECT_EQ(g_sendtoEintr.load(), 0);
    ASSERT_TRUE(agent.Receive().has_value());
    EXPECT_FALSE(agent.Receive(std::chrono::milliseconds(100)).has_value()) << "sent once";

    g_sendtoEagain = 1;
    EXPECT_EQ(SnmpSendMsg(session, local, target, ctx, pdu), SNMPAPI_FAILURE);
    g_sendtoShort = 1;
    EXPECT_EQ(SnmpSendMsg(session, local, target, ctx, pdu), SNMPAPI_FAILURE);
    g_sendtoEintr = 1000;
    EXPECT_EQ(SnmpSendMsg(session, local, target, ctx, pdu), SNMPAPI_FAILURE) << "no endless retry";
    g_sendtoEintr = 0;
    EXPECT_EQ(SnmpSendMsg(session, local, target, ctx, pdu), SNMPAPI_SUCCESS);
    EXPECT_TRUE(agent.Receive().has_value());

    EXPECT_EQ(SnmpSendMsg(session, local, target, ctx, 0), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpSendMsg(session, local, 0, ctx, pdu), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpSendMsg(session, local, target, 0, pdu), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpSendMsg(0, local, target, ctx, pdu), SNMPAPI_FAILURE);
}

TEST_F(Transport, ReceivingSurvivesInterruptsAndRefusesCutDatagrams) {
    InstallSysCalls(&g_faulty);
    const HSNMP_CONTEXT ctx = context("public");
    const std::uint16_t ours = sendRequest(ctx);
    const Octets answer = fixture("pysnmp.hex", "resp_integers");

    g_pollEintr = 3;
    g_recvEintr = 2;
    ASSERT_TRUE(agent.SendTo(ours, answer));
    const auto first = take();
    ASSERT_TRUE(first.has_value());
    release(*first);
    EXPECT_EQ(g_recvEintr.load(), 0);

    const SnmpDropCounters before = counters();
    g_recvShort = 1;
    ASSERT_TRUE(agent.SendTo(ours, answer));
    ASSERT_TRUE(kit::WaitUntil([&] { return counters().malformed == before.malformed + 1; }));
    EXPECT_TRUE(nothingWaiting());

    ASSERT_TRUE(agent.SendTo(ours, answer));
    const auto second = take();
    ASSERT_TRUE(second.has_value());
    release(*second);
}

TEST_F(Transport, OpeningFailsCleanlyWithoutSocketsOrWakeUps) {
    InstallSysCalls(&g_faulty);
    g_socketFail = 1;
    EXPECT_EQ(SnmpOpen(nullptr, 0), 0u);
    g_eventfdFail = 1;
    EXPECT_EQ(SnmpOpen(nullptr, 0), 0u);
    const HSNMP_SESSION ok = SnmpOpen(nullptr, 0);
    EXPECT_NE(ok, 0u);
    EXPECT_EQ(SnmpClose(ok), SNMPAPI_SUCCESS);
}

// --- What the kernel drops is counted ------------------------------------------

std::atomic<bool> g_readerHeld{false};
std::atomic<bool> g_readerWaiting{false};

// The receive thread's poll, held while the test fills its socket.
int heldPoll(pollfd* fds, nfds_t count, int timeout) {
    while (g_readerHeld.load()) {
        g_readerWaiting = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_readerWaiting = false;
    return RealSysCalls().poll(fds, count, timeout);
}

// A receive buffer of some hundred small datagrams instead of thousands.
int smallBuffer(int fd, int level, int name, const void* value, socklen_t length) {
    if (level == SOL_SOCKET && (name == SO_RCVBUF || name == SO_RCVBUFFORCE)) {
        const int size = 64 << 10;
        return RealSysCalls().setsockopt(fd, level, SO_RCVBUF, &size, sizeof size);
    }
    return RealSysCalls().setsockopt(fd, level, name, value, length);
}

// A burst into a socket whose reader is held: what the kernel could not keep
// is counted as kernelDrops, beside what the layer accepted, and every
// datagram sent is one or the other.
TEST_F(Transport, DatagramsTheKernelDropsAreCounted) {
    SysCalls calls = RealSysCalls();
    calls.poll = heldPoll;
    calls.setsockopt = smallBuffer;
    InstallSysCalls(&calls);
    g_readerHeld = true;
    const auto release = [](void*) { g_readerHeld = false; };
    const std::unique_ptr<void, decltype(release)> letGo(&g_readerHeld, release);
    // Opening the trap socket wakes the thread, which then waits in poll.
    ASSERT_EQ(SnmpRegister(session, local, target, context("harbor"), nullptr, SNMPAPI_ON), 1u);
    ASSERT_TRUE(kit::WaitUntil([] { return g_readerWaiting.load(); }));

    Message trap;
    ASSERT_EQ(DecodeMessage(fixture("netsnmp.hex", "trap_v2c"), trap), DecodeError::None);
    UdpPeer sender;
    const SnmpDropCounters before = counters();
    std::uint64_t sent = 0;
    const auto sendOne = [&] {
        trap.pdu.requestId = static_cast<std::int32_t>(sent++);
        ASSERT_TRUE(sender.SendTo(trapPort, encoded(trap)));
    };
    constexpr int kBurst = 2000;
    for (int i = 0; i < kBurst; ++i) {
        sendOne();
    }
    g_readerHeld = false;
    SnmpDropCounters now{};
    const auto settled = [&] {
        now = counters();
        return (now.accepted - before.accepted) + (now.kernelDrops - before.kernelDrops) == sent;
    };
    // The kernel tells a socket's drops with the next datagram it keeps.
    for (int i = 0; i < 20 && !kit::WaitUntil(settled, std::chrono::milliseconds(300)); ++i) {
        sendOne();
    }
    ASSERT_TRUE(settled()) << "accepted " << now.accepted - before.accepted << ", kernel "
                           << now.kernelDrops - before.kernelDrops << ", sent " << sent;
    EXPECT_GT(now.kernelDrops - before.kernelDrops, 0u);
    EXPECT_EQ(now.queueFull, before.queueFull);
    std::uint64_t taken = 0;
    while (const auto t = take(std::chrono::milliseconds(0))) {
        ++taken;
        this->release(*t);
    }
    EXPECT_EQ(taken, now.accepted - before.accepted);
}

// --- Test builds stay on this machine -------------------------------------------

ssize_t neverSends(int, const void*, size_t size, int, const sockaddr*, socklen_t) {
    return static_cast<ssize_t>(size); // a safety net: nothing leaves even if the guard broke
}

TEST_F(Transport, ATestBuildRefusesDestinationsOffLoopback) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SysCalls calls = RealSysCalls();
    calls.sendto = neverSends;
    InstallSysCalls(&calls);
    const HSNMP_CONTEXT ctx = context("public");
    const HSNMP_PDU pdu = request("1.3.6.1.2.1.1.3.0");
    const HSNMP_ENTITY offMachine = SnmpStrToEntity(session, "192.0.2.1"); // TEST-NET-1
    EXPECT_DEATH(SnmpSendMsg(session, local, offMachine, ctx, pdu),
                 "REFUSED to send a packet to 192\\.0\\.2\\.1");
    const HSNMP_ENTITY otherLoopback = SnmpStrToEntity(session, "127.0.0.2");
    EXPECT_EQ(SnmpSendMsg(session, local, otherLoopback, ctx, pdu), SNMPAPI_SUCCESS);
}

} // namespace
} // namespace winsnmp::test

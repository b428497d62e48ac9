// A trap flood on loopback for a minute (AGENTMON_SOAK_SECONDS to change it)
// while the real dialog, over the real layer, polls a real snmpd on
// 127.0.0.1: at least 20,000 datagrams a second of garbage, the PROTOS trap
// packets, valid traps of strangers (127.0.0.2, 127.0.0.3), traps with
// another community, and strangers' datagrams at the answer socket. Among
// them the agent's own set and clear traps, one after the other. Printed:
// what was sent and at what rate, resident memory, the tick intervals, the
// status field, traps acted on, and the drop counters against what was sent.
// Asserted: correctness only.
#include "platform/winsnmp/Intake.h"
#include "tests/e2e/DialogPeers.h"
#include "tests/e2e/TickRecorder.h"
#include "tests/robust/BerCraft.h"
#include "tests/soak/Flood.h"
#include "tests/support/Loopback.h"
#include "tests/winsnmp/DropCounts.h"
#include "tests/winsnmp/Protos.h"

#include <QtTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
using winsnmp::Octets;
using winsnmp::test::Counts;

constexpr std::uint32_t kAgent = 0x7F000001;
constexpr std::uint32_t kStranger2 = 0x7F000002;
constexpr std::uint32_t kStranger3 = 0x7F000003;
constexpr int kWarmUpSeconds = 10;
// Bounded memory is part of what the flood must show. Measured after the
// warm-up it has stayed within 60 to 70 kB from run to run here; ASan keeps
// freed memory in quarantine, so a sanitizer build only prints it.
constexpr long long kMaxGrowthKb = 1024;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryAsItIs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryAsItIs = false;
#else
constexpr bool kMemoryAsItIs = true;
#endif
#else
constexpr bool kMemoryAsItIs = true;
#endif

int SoakSeconds() {
    const char* text = std::getenv("AGENTMON_SOAK_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 60;
}

craft::Arcs Event(const char* oid) {
    return craft::ArcsOf(oid);
}

// The agent's traps in turn: set X, set Y, clear X, clear Y, in SNMPv2c and
// SNMPv1 by turns; each with the Events list it leaves.
struct Step {
    Octets bytes;
    std::vector<std::string> events;
};

std::vector<Step> AgentSteps() {
    const std::string x = e2e::kEventX;
    const std::string y = e2e::kEventY;
    return {
        {craft::Bytes(craft::EventTrap(kit::kCommunity, 1, {Event(e2e::kEventX)})),
         {e2e::EventRow(x)}},
        {craft::Bytes(craft::V1EventTrap(kit::kCommunity, 1, {Event(e2e::kEventY)})),
         {e2e::EventRow(y), e2e::EventRow(x)}},
        {craft::Bytes(craft::EventTrap(kit::kCommunity, 2, {Event(e2e::kEventX)})),
         {e2e::EventRow(y)}},
        {craft::Bytes(craft::V1EventTrap(kit::kCommunity, 2, {Event(e2e::kEventY)})), {}},
    };
}

std::vector<Octets> Garbage(std::size_t count) {
    std::mt19937 random(42);
    std::vector<Octets> datagrams;
    for (std::size_t i = 0; i < count; ++i) {
        Octets bytes(8 + random() % 1400);
        for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        bytes[0] = 0x31; // never a SEQUENCE: certainly no message
        datagrams.push_back(std::move(bytes));
    }
    return datagrams;
}

std::vector<Octets> ValidTraps(const std::string& community) {
    return {craft::Bytes(craft::EventTrap(community, 1, {Event(e2e::kEventZ)})),
            craft::Bytes(craft::V1EventTrap(community, 1, {Event(e2e::kEventZ)})),
            craft::Bytes(craft::EventTrap(community, 2, {Event(e2e::kEventX)}))};
}

// A UDP socket of ours on 0.0.0.0 other than the trap socket: the answer socket.
std::uint16_t AnswerPort(std::uint16_t trapPort) {
    std::uint16_t found = 0;
    for (const soak::UdpSocket& s : soak::OwnUdpSockets()) {
        if (s.address == 0 && s.port != trapPort) {
            found = found == 0 ? s.port : 0xFFFF; // more than one: unclear
        }
    }
    return found == 0xFFFF ? 0 : found;
}

std::uint64_t KernelDrops(std::uint16_t trapPort, std::uint16_t answerPort) {
    std::uint64_t drops = 0;
    for (const soak::UdpSocket& s : soak::OwnUdpSockets()) {
        if (s.address == 0 && (s.port == trapPort || s.port == answerPort)) {
            drops += s.drops;
        }
    }
    return drops;
}

} // namespace

class TrapFloodSoakTest : public QObject {
    Q_OBJECT

private slots:
    void floodWhilePolling();
};

void TrapFloodSoakTest::floodWhilePolling() {
    // Without the captures the flood goes on without their stream, and says so.
    const std::string protosAbsent = winsnmp::test::protosAbsence();
    const bool withProtos = protosAbsent.empty();
    std::string error;
    const std::vector<Octets> protos =
        withProtos ? winsnmp::test::allProtosPayloads(error) : std::vector<Octets>{};
    QVERIFY2(error.empty(), error.c_str());
    const int seconds = SoakSeconds();

    e2e::DialogPeers p;
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        const std::uint16_t answerPort = AnswerPort(p.trapPort);
        QVERIFY2(answerPort != 0, "the session's answer socket was not found");

        // What the intake makes of each PROTOS packet from the agent's
        // address: they carry another community, when they decode at all.
        winsnmp::IntakeRules rules;
        rules.trapSources.push_back({kAgent, craft::Text(kit::kCommunity)});
        std::vector<std::size_t> protosCounter;
        for (const Octets& packet : protos) {
            protosCounter.push_back(winsnmp::test::counterOf(
                winsnmp::TakeIn(winsnmp::Channel::Trap, packet, {kAgent, 1}, rules).verdict));
        }

        // 25 datagrams a millisecond.
        std::vector<soak::Stream> streams = {
            {"PROTOS packets", kAgent, p.trapPort, protos, 8},
            {"garbage", kAgent, p.trapPort, Garbage(64), 5},
            {"strangers' traps (127.0.0.2)", kStranger2, p.trapPort, ValidTraps(kit::kCommunity),
             4},
            {"strangers' traps (127.0.0.3)", kStranger3, p.trapPort, ValidTraps(kit::kCommunity),
             2},
            {"traps with another community", kAgent, p.trapPort, ValidTraps("intruder"), 3},
            {"strangers at the answer socket", kStranger3, answerPort, Garbage(16), 3},
        };
        // Where each stream's datagrams must be counted (PROTOS: by packet).
        std::vector<std::size_t> streamCounter = {0, 1, 3, 3, 4, 3};
        if (!withProtos) {
            streams.erase(streams.begin());
            streamCounter.erase(streamCounter.begin());
        }
        soak::Flood flood(std::move(streams));
        QVERIFY(flood.Ok());

        const std::vector<Step> steps = AgentSteps();
        kit::UdpPeer agent(kAgent); // the agent's traps: its address, any port
        QVERIFY(agent.Ok());

        e2e::TickRecorder ticks([&] { return d.Status(); });
        const std::uint64_t rssBefore = soak::ResidentKb();
        const Counts countsBefore = winsnmp::test::readCounts();
        const std::uint64_t dropsBefore = KernelDrops(p.trapPort, answerPort);
        flood.Start();
        const auto start = Clock::now();
        const int warmUp = std::min(kWarmUpSeconds, seconds / 2);
        const auto warm = start + std::chrono::seconds(warmUp);
        const auto end = start + std::chrono::seconds(seconds);
        std::uint64_t rssWarm = 0;
        std::size_t sent = 0;
        std::size_t actedOn = 0;
        std::string firstMissed;
        while (Clock::now() < end) {
            if (rssWarm == 0 && Clock::now() >= warm) {
                rssWarm = soak::ResidentKb();
                ticks.Restart(); // pace and status from here on
            }
            const Step& step = steps[sent % steps.size()];
            QVERIFY(agent.SendTo(p.trapPort, step.bytes));
            ++sent;
            if (QTest::qWaitFor([&] { return d.Events() == step.events; }, e2e::kWaitMs)) {
                ++actedOn;
            } else if (firstMissed.empty()) {
                firstMissed = "trap " + std::to_string(sent) + " left the Events list as";
                for (const std::string& row : d.Events()) {
                    firstMissed += " [" + row + "]";
                }
            }
        }
        const std::uint64_t rssEnd = soak::ResidentKb();
        const double ran = flood.Stop();

        // Every datagram sent is counted once, soon.
        std::uint64_t floodSent = 0;
        for (std::size_t s = 0; s < flood.Streams(); ++s) {
            floodSent += flood.Sent(s);
        }
        // The flood is all dropped (the agent's traps and answers are the accepted ones).
        const auto dropped = [&] {
            const Counts now = winsnmp::test::difference(winsnmp::test::readCounts(), countsBefore);
            return winsnmp::test::total(now) - now[winsnmp::test::kAcceptedCounter];
        };
        const bool settled = QTest::qWaitFor(
            [&] {
                return dropped() + (KernelDrops(p.trapPort, answerPort) - dropsBefore) >= floodSent;
            },
            e2e::kWaitMs);
        Counts moved{};
        moved = winsnmp::test::difference(winsnmp::test::readCounts(), countsBefore);
        const std::uint64_t kernelDrops = KernelDrops(p.trapPort, answerPort) - dropsBefore;

        Counts expected{};
        expected[0] = sent; // and the agent's answers
        for (std::size_t s = 0; s < flood.Streams(); ++s) {
            if (s == 0 && withProtos) {
                for (std::uint64_t k = 0; k < flood.Sent(s); ++k) {
                    ++expected[protosCounter[k % protos.size()]];
                }
            } else {
                expected[streamCounter[s]] += flood.Sent(s);
            }
        }

        std::printf("\ntrap flood: %d s while polling 127.0.0.1 (snmpd)\n", seconds);
        if (!withProtos) {
            std::printf("  no PROTOS stream: %s\n", protosAbsent.c_str());
        }
        std::printf("  %-34s %12s %10s\n", "datagrams sent", "count", "per second");
        for (std::size_t s = 0; s < flood.Streams(); ++s) {
            std::printf("  %-34s %12llu %10.0f\n", flood.StreamAt(s).kind.c_str(),
                        static_cast<unsigned long long>(flood.Sent(s)),
                        static_cast<double>(flood.Sent(s)) / ran);
        }
        std::printf("  %-34s %12zu\n", "the agent's set and clear traps", sent);
        std::printf("  %-34s %12llu %10.0f\n", "all",
                    static_cast<unsigned long long>(floodSent + sent),
                    static_cast<double>(floodSent + sent) / ran);
        std::printf("  send failures %llu, kernel drops at our sockets %llu\n",
                    static_cast<unsigned long long>(flood.Failed()),
                    static_cast<unsigned long long>(kernelDrops));
        std::printf("  resident memory: before %llu kB, after %d s warm-up %llu kB, end %llu kB; "
                    "growth after warm-up %lld kB\n",
                    static_cast<unsigned long long>(rssBefore), warmUp,
                    static_cast<unsigned long long>(rssWarm),
                    static_cast<unsigned long long>(rssEnd),
                    static_cast<long long>(rssEnd) - static_cast<long long>(rssWarm));
        std::printf("  ticks after warm-up: %zu, interval median %.1f ms, 95th percentile %.1f "
                    "ms, largest %.1f ms\n",
                    ticks.Ticks(), ticks.Quantile(0.5), ticks.Quantile(0.95), ticks.Quantile(1.0));
        std::printf("  status field at the ticks:");
        for (const auto& [text, count] : ticks.Statuses()) {
            std::printf(" \"%s\" %d", text.c_str(), count);
        }
        std::printf("\n  the agent's traps: %zu sent, %zu acted on\n", sent, actedOn);
        std::printf("  %-14s %12s %12s\n", "drop counter", "moved", "expected");
        for (std::size_t c = 0; c < winsnmp::test::kCounters; ++c) {
            std::printf("  %-14s %12llu %12llu%s\n", winsnmp::test::kCounterNames[c],
                        static_cast<unsigned long long>(moved[c]),
                        static_cast<unsigned long long>(expected[c]),
                        c == 0 ? " + the agent's answers" : "");
        }
        std::fflush(stdout);

        QVERIFY2(settled, "the layer did not count every datagram sent");
        QVERIFY2(actedOn == sent, firstMissed.c_str());
        QVERIFY2(ticks.Statuses().size() == 1 && ticks.Statuses().count("Connect") == 1,
                 "the status field left \"Connect\" during the flood");
        QCOMPARE(kernelDrops, std::uint64_t{0});
        for (std::size_t c = 1; c < winsnmp::test::kCounters; ++c) {
            QCOMPARE(moved[c], expected[c]);
        }
        QVERIFY(moved[0] >= expected[0]);
        if (kMemoryAsItIs) {
            QVERIFY2(static_cast<long long>(rssEnd) - static_cast<long long>(rssWarm) <=
                         kMaxGrowthKb,
                     "resident memory grew by more than 1 MB after the warm-up");
        }

        // Afterwards the dialog still loads a file and connects.
        e2e::LoadByButton(d, p, e2e::kSecondMib, "second.csv");
        QCOMPARE(d.Values(), (std::vector<std::string>{"0", "0"}));
        e2e::ConnectByButton(d);
        QTRY_COMPARE_WITH_TIMEOUT(d.Values(), e2e::SecondMibValues(), e2e::kWaitMs);
        QVERIFY(
            kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 1, {e2e::kEventX}));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{e2e::kSecondMibEvent},
                                  e2e::kWaitMs);
        QCOMPARE(d.Status(), std::string("Connect"));
    });
}

QTEST_MAIN(TrapFloodSoakTest)
#include "TrapFloodSoakTest.moc"

// Alarm storms at the real dialog (offscreen) over the real layer, polling a
// real snmpd on 127.0.0.1: a burst of set and clear traps at full speed ends
// in exactly the Events list it leaves, and a trap sent after it shows within
// two ticks; Connect again keeps what is queued; an agent that answers every
// request three times does not hold traps back. AGENTMON_STORM_TRAPS sets
// the burst's size (scripts/test-valgrind makes it smaller); the two ticks
// are held in an ordinary build only (support/StormSize.h).
#include "tests/e2e/AgentProxy.h"
#include "tests/e2e/DialogPeers.h"
#include "tests/e2e/TickRecorder.h"
#include "tests/support/ProcSelf.h"
#include "tests/support/Storm.h"
#include "tests/support/StormSize.h"

#include <QAbstractItemModel>
#include <QTableWidget>
#include <QtTest>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using e2e::kWaitMs;

// Ten alarms for the walk, and an eleventh that no trap of a burst names.
const std::vector<kit::StormAlarm> kAlarms = kit::StormAlarms(11);
const std::vector<kit::StormAlarm> kWalked(kAlarms.begin(), kAlarms.end() - 1);
const kit::StormAlarm& kSentinel = kAlarms.back();

std::string Mib() {
    return kit::StormMib(e2e::kDemoMib, kAlarms);
}

std::string Row(const kit::StormAlarm& alarm) {
    return alarm.oid + " / " + alarm.name;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Notes the moment a row whose OID is `oid` is first in the Events list.
class RowWatch {
public:
    RowWatch(AgentMonitorDlgTestAccess& d, std::string oid) : m_oid(std::move(oid)) {
        m_list = d.Window()->findChild<QTableWidget*>(QStringLiteral("IDC_EVENT_LIST"));
        if (m_list != nullptr) {
            const auto look = [this] { Look(); };
            QObject::connect(m_list->model(), &QAbstractItemModel::rowsInserted, &m_context, look);
            QObject::connect(m_list->model(), &QAbstractItemModel::dataChanged, &m_context, look);
        }
    }
    bool Seen() const { return m_seen; }
    Clock::time_point At() const { return m_at; }

private:
    void Look() {
        for (int row = 0; row < m_list->rowCount() && !m_seen; ++row) {
            const QTableWidgetItem* cell = m_list->item(row, 0);
            if (cell != nullptr && cell->text().toStdString() == m_oid) {
                m_seen = true;
                m_at = Clock::now();
            }
        }
    }

    std::string m_oid;
    QTableWidget* m_list = nullptr;
    QObject m_context;
    bool m_seen = false;
    Clock::time_point m_at;
};

std::uint64_t Accepted() {
    return SnmpGetDropCounters().accepted;
}

} // namespace

class StormE2ETest : public QObject {
    Q_OBJECT

private slots:
    void aBurstAtFullSpeedEndsInTheListItLeaves();
    void connectAgainKeepsWhatIsQueued();
    void duplicateAnswersDoNotHoldTrapsBack();
};

void StormE2ETest::aBurstAtFullSpeedEndsInTheListItLeaves() {
    e2e::DialogPeers p;
    e2e::RunConnected(
        p,
        [&](AgentMonitorDlgTestAccess& d) {
            const int count = StormTraps(6000);
            const kit::Storm storm = kit::GrayCodeStorm(count, kWalked);
            const winsnmp::Octets sentinel = kit::EventTrapDatagram(
                kit::TrapVersion::V2c, kit::kCommunity, 1, kSentinel.oid, 1, count + 1);
            RowWatch watch(d, kSentinel.oid);
            e2e::TickRecorder ticks;
            const SnmpDropCounters before = SnmpGetDropCounters();
            const std::uint64_t kernelBefore = kit::KernelDrops(p.trapPort);

            const kit::Burst burst = kit::SendBurst(p.trapPort, storm.datagrams);
            const kit::Burst last = kit::SendBurst(p.trapPort, {sentinel});
            QCOMPARE(burst.sent, storm.datagrams.size());
            QCOMPARE(last.sent, std::size_t{1});
            QTRY_VERIFY_WITH_TIMEOUT(watch.Seen(), kWaitMs);

            const std::size_t waited = ticks.TicksBetween(last.last, watch.At());
            const SnmpDropCounters after = SnmpGetDropCounters();
            const std::uint64_t kernelDrops = kit::KernelDrops(p.trapPort) - kernelBefore;
            qInfo("%d traps sent in %.1f ms (%.0f a second); the trap after them shown "
                  "%.1f ms after it was sent, by the %zu. tick since; largest gap between "
                  "ticks %.1f ms; kernel drops %llu, queueFull %llu",
                  count, Ms(burst.last - burst.first),
                  count / std::max(1e-3, Ms(burst.last - burst.first) / 1000),
                  Ms(watch.At() - last.last), waited, ticks.Quantile(1.0),
                  static_cast<unsigned long long>(kernelDrops),
                  static_cast<unsigned long long>(after.queueFull - before.queueFull));

            std::vector<std::string> expected = {Row(kSentinel)};
            expected.insert(expected.end(), storm.events.begin(), storm.events.end());
            QCOMPARE(d.Events(), expected);
            QCOMPARE(kernelDrops, std::uint64_t{0});
            QCOMPARE(after.queueFull, before.queueFull);
            QVERIFY(after.accepted - before.accepted >= static_cast<std::uint64_t>(count) + 1);
            if (StormTimed()) {
                QVERIFY2(waited <= 2, "the trap after the burst took more than two ticks to show");
            }
        },
        nullptr, Mib());
}

void StormE2ETest::connectAgainKeepsWhatIsQueued() {
    e2e::DialogPeers p;
    e2e::RunConnected(
        p,
        [&](AgentMonitorDlgTestAccess& d) {
            // With the clock stopped every trap of the burst waits in the queue.
            d.StopClock();
            const kit::Storm storm = kit::GrayCodeStorm(300, kWalked);
            std::uint64_t accepted = Accepted();
            QCOMPARE(kit::SendBurst(p.trapPort, storm.datagrams).sent, storm.datagrams.size());
            QTRY_VERIFY_WITH_TIMEOUT(Accepted() >= accepted + storm.datagrams.size(), kWaitMs);
            e2e::ConnectByButton(d); // the same target and community
            // A tick takes one message at least, more within its budget: on a
            // slow run (valgrind) the 300 may take many ticks, never more than 300.
            const std::size_t most = storm.datagrams.size() + 5;
            for (std::size_t tick = 0; tick < most && d.Events() != storm.events; ++tick) {
                d.Tick();
            }
            QCOMPARE(d.Events(), storm.events);
            // A tick that ran out of time (a slow build) went on catching up: stop that too.
            d.StopClock();

            // Connect with another community: what the ended registration left
            // is dropped, not kept for later.
            accepted = Accepted();
            QCOMPARE(kit::SendBurst(p.trapPort,
                                    {kit::EventTrapDatagram(kit::TrapVersion::V2c, kit::kCommunity,
                                                            1, kSentinel.oid, 1, 1)})
                         .sent,
                     std::size_t{1});
            QTRY_VERIFY_WITH_TIMEOUT(Accepted() >= accepted + 1, kWaitMs);
            d.SetCommunity("intruder");
            e2e::ConnectByButton(d);
            d.Ticks(3);
            QCOMPARE(d.Events(), storm.events);
            d.SetCommunity(kit::kCommunity);
            e2e::ConnectByButton(d);
            d.Ticks(3);
            QCOMPARE(d.Events(), storm.events);
        },
        nullptr, Mib());
}

void StormE2ETest::duplicateAnswersDoNotHoldTrapsBack() {
    e2e::DialogPeers p;
    e2e::AgentProxy proxy(p.agent.Port());
    QVERIFY(proxy.Ok());
    p.PointAt(proxy.Port());
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        e2e::ProxyFaults faults;
        faults.copies = 3;
        proxy.Set(faults);
        // Twenty requests answered three times each: with two messages a
        // tick, ten answers would now wait ahead of any trap.
        const std::uint64_t passed = proxy.Passed();
        QTRY_VERIFY_WITH_TIMEOUT(proxy.Passed() >= passed + 60, kWaitMs);
        RowWatch watch(d, e2e::kEventX);
        e2e::TickRecorder ticks;
        QVERIFY(
            kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 1, {e2e::kEventX}));
        const Clock::time_point sent = Clock::now(); // snmptrap has sent it and ended
        QTRY_VERIFY_WITH_TIMEOUT(watch.Seen(), kWaitMs);
        const std::size_t waited = ticks.TicksBetween(sent, watch.At());
        qInfo("the trap showed by the %zu. tick after snmptrap ended", waited);
        if (StormTimed()) {
            QVERIFY2(waited <= 2, "duplicate answers held the trap back");
        }
        QCOMPARE(d.Value(0), std::string(e2e::kSystemName));
    });
}

QTEST_MAIN(StormE2ETest)
#include "StormE2ETest.moc"

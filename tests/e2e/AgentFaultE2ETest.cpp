// The real dialog over the real layer while its agent misbehaves: killed and
// started again on its port, answering with an error status, answering late
// and losing answers, answering with cut or swollen datagrams (a relay in
// front of a real snmpd makes it so). Through all of it the poll ticks keep
// coming, no box is shown, and the values come back by themselves.
#include "tests/e2e/AgentProxy.h"
#include "tests/e2e/DialogPeers.h"
#include "tests/e2e/TickRecorder.h"
#include "tests/winsnmp/DropCounts.h"

#include <QtTest>

#include <cstdio>

namespace {

using e2e::kSystemName;
using e2e::kWaitMs;

// A blocked poll cycle shows as a gap of the fault's length (1.5 s and more
// here); a running one ticks every 200 ms.
constexpr double kBlockedMs = 1000;
constexpr int kRows = 5; // e2e::kDemoMib's GET items

std::string Gaps(const e2e::TickRecorder& ticks) {
    char text[128];
    std::snprintf(text, sizeof text, "%zu ticks, median gap %.1f ms, largest %.1f ms",
                  ticks.Ticks(), ticks.Quantile(0.5), ticks.Quantile(1.0));
    return text;
}

// The ticks kept coming while the fault lasted; says how they went.
void CheckPace(const e2e::TickRecorder& ticks, const char* fault) {
    qInfo("%s: %s", fault, Gaps(ticks).c_str());
    QVERIFY2(ticks.Quantile(1.0) < kBlockedMs, Gaps(ticks).c_str());
}

void MarkStale(AgentMonitorDlgTestAccess& d) {
    for (int row = 0; row < kRows; ++row) {
        d.SetValueText(row, "stale");
    }
}

bool AllStale(AgentMonitorDlgTestAccess& d) {
    return d.Values() == std::vector<std::string>(kRows, "stale");
}

// The values are back: the system name again, and no row left stale.
bool Resumed(AgentMonitorDlgTestAccess& d) {
    const std::vector<std::string> values = d.Values();
    return values.size() == kRows && values[0] == kSystemName &&
           std::find(values.begin(), values.end(), "stale") == values.end() &&
           d.Status() == "Connect";
}

} // namespace

class AgentFaultE2ETest : public QObject {
    Q_OBJECT

private slots:
    void killedAgentIsWaitedForAndComesBack();
    void errorStatusAnswersAreShown();
    void lateAndLostAnswers();
    void cutAndSwollenAnswers();
};

// Connected through a relay in front of the agent: `fault` runs once the
// values show; afterwards the relay passes everything again and the values
// must come back.
void ThroughProxy(const std::function<void(AgentMonitorDlgTestAccess&, e2e::AgentProxy&)>& fault) {
    e2e::DialogPeers p;
    e2e::AgentProxy proxy(p.agent.Port());
    QVERIFY(proxy.Ok());
    p.PointAt(proxy.Port());
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        fault(d, proxy);
        if (QTest::currentTestFailed()) {
            return;
        }
        proxy.Set({});
        MarkStale(d);
        QTRY_VERIFY_WITH_TIMEOUT(Resumed(d), kWaitMs);
    });
}

void AgentFaultE2ETest::killedAgentIsWaitedForAndComesBack() {
    e2e::DialogPeers p;
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        e2e::TickRecorder ticks;
        p.agent.Kill();
        QTRY_COMPARE_WITH_TIMEOUT(d.Status(), std::string("Disconnect"), kWaitMs);
        MarkStale(d);
        const std::size_t from = ticks.Ticks();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= from + 15, kWaitMs);
        QVERIFY2(AllStale(d), "an answer came from a dead agent");
        CheckPace(ticks, "agent killed");

        // Starting it waits here until it answers: the ticks wait with it.
        QVERIFY2(p.agent.Start(), p.agent.Log().c_str()); // on the same port
        ticks.Restart();
        QTRY_VERIFY_WITH_TIMEOUT(Resumed(d), kWaitMs);
        CheckPace(ticks, "agent started again on its port");
    });
}

void AgentFaultE2ETest::errorStatusAnswersAreShown() {
    ThroughProxy([](AgentMonitorDlgTestAccess& d, e2e::AgentProxy& proxy) {
        // genErr (5) and noSuchName (2): the bindings are shown all the same.
        e2e::TickRecorder ticks;
        for (const int status : {5, 2}) {
            e2e::ProxyFaults faults;
            faults.errorStatus = status;
            proxy.Set(faults);
            const std::uint64_t passed = proxy.Passed();
            QTRY_VERIFY_WITH_TIMEOUT(proxy.Passed() >= passed + 2, kWaitMs);
            MarkStale(d);
            QTRY_VERIFY_WITH_TIMEOUT(Resumed(d), kWaitMs);
        }
        CheckPace(ticks, "answers with an error status");
    });
}

void AgentFaultE2ETest::lateAndLostAnswers() {
    ThroughProxy([](AgentMonitorDlgTestAccess& d, e2e::AgentProxy& proxy) {
        // Every answer 1.5 s late and every second one lost: the late ones
        // are still shown, and the ticks do not wait for any of them.
        e2e::TickRecorder ticks([&] { return d.Status(); });
        e2e::ProxyFaults faults;
        faults.delayMs = 1500;
        faults.dropEvery = 2;
        proxy.Set(faults);
        MarkStale(d);
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(0), std::string(kSystemName), kWaitMs);
        const std::size_t from = ticks.Ticks();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.Ticks() >= from + 25, kWaitMs);
        CheckPace(ticks, "answers 1.5 s late, every second one lost");
        QVERIFY2(ticks.Statuses().count("Disconnect") > 0,
                 "with answers late the status field never read Disconnect");
    });
}

void AgentFaultE2ETest::cutAndSwollenAnswers() {
    ThroughProxy([](AgentMonitorDlgTestAccess& d, e2e::AgentProxy& proxy) {
        e2e::TickRecorder ticks;
        // Cut answers are dropped whole: nothing shows, each is counted.
        e2e::ProxyFaults faults;
        faults.truncate = true;
        proxy.Set(faults);
        std::uint64_t passed = proxy.Passed();
        QTRY_VERIFY_WITH_TIMEOUT(proxy.Passed() >= passed + 2, kWaitMs); // answers in flight
        MarkStale(d);
        const std::uint64_t malformed = winsnmp::test::readCounts()[1];
        passed = proxy.Passed();
        QTRY_VERIFY_WITH_TIMEOUT(proxy.Passed() >= passed + 10, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(winsnmp::test::readCounts()[1] >= malformed + 10, kWaitMs);
        QVERIFY2(AllStale(d), "a cut answer changed a value");

        // An answer as large as a datagram can be: its text is cut at 511 characters.
        faults = {};
        faults.oversize = true;
        proxy.Set(faults);
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(0), std::string(511, 'x'), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(1), std::string(511, 'x'), kWaitMs);
        CheckPace(ticks, "cut answers, then answers of 65507 bytes");
    });
}

QTEST_MAIN(AgentFaultE2ETest)
#include "AgentFaultE2ETest.moc"

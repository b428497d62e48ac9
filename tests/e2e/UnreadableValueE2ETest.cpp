// A value the layer cannot read, at the real dialog over the real layer: an
// agent (a plain socket here, answering with pysnmp-made bytes) sends a
// Response and a trap that each carry one binding of no SMI type among good
// ones. The row of that binding reads "Unknow type value", and everything
// else in the messages is applied.
#include "tests/e2e/DialogPeers.h"
#include "tests/support/Loopback.h"
#include "tests/winsnmp/Fixtures.h"

#include <QtTest>

namespace {

using e2e::kWaitMs;

// The objects of the fixtures' Response, in its order, and the alarm its trap names.
constexpr const char* kMib = "GET,1.3.6.1.4.1.99999.1.1.0,Integer,,\n"
                             "GET,1.3.6.1.4.1.99999.1.2.0,Application 8,,\n"
                             "GET,1.3.6.1.4.1.99999.1.7.0,Five-octet address,,\n"
                             "GET,1.3.6.1.4.1.99999.1.9.0,String,,\n"
                             "TRAP,1.3.6.1.4.1.476.1.42.3.4.1,Pysnmp event\n";

} // namespace

class UnreadableValueE2ETest : public QObject {
    Q_OBJECT

private slots:
    void theRestOfTheMessageIsApplied();
};

void UnreadableValueE2ETest::theRestOfTheMessageIsApplied() {
    e2e::DialogPeers p(false);
    kit::UdpPeer agent;
    kit::UdpPeer trapSender;
    QVERIFY(agent.Ok() && trapSender.Ok());
    p.PointAt(agent.Port());
    CAgentMonitorDlg dialog;
    RunDialog(dialog, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        e2e::LoadByButton(d, p, kMib);
        d.SetCommunity("public"); // the fixtures' community
        e2e::ConnectByButton(d);
        std::optional<kit::Datagram> request;
        const auto asked = [&] {
            if (!request) {
                request = agent.Receive(std::chrono::milliseconds(0));
            }
            return request.has_value();
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked(), kWaitMs);
        QVERIFY(agent.SendTo(request->fromPort,
                             winsnmp::test::fixture("pysnmp.hex", "resp_unreadable")));
        QTRY_COMPARE_WITH_TIMEOUT(
            d.Values(),
            (std::vector<std::string>{"7", "Unknow type value", "Unknow type value", "after"}),
            kWaitMs);
        QVERIFY(
            trapSender.SendTo(p.trapPort, winsnmp::test::fixture("pysnmp.hex", "trap_unreadable")));
        QTRY_COMPARE_WITH_TIMEOUT(
            d.Events(), std::vector<std::string>{"1.3.6.1.4.1.476.1.42.3.4.1 / Pysnmp event"},
            kWaitMs);
    });
    QVERIFY(p.boxes.Texts().empty());
}

QTEST_MAIN(UnreadableValueE2ETest)
#include "UnreadableValueE2ETest.moc"

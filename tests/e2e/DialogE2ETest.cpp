// The real dialog (offscreen) over the real SNMP layer, against a real
// net-snmp agent and snmptrap on loopback. The poll clock runs as it does for
// an operator; every wait is bounded.
#include "tests/e2e/DialogPeers.h"

#include <QtTest>

namespace {

using e2e::kWaitMs;
using Peers = e2e::DialogPeers;

constexpr const char* kX = e2e::kEventX;
constexpr const char* kY = e2e::kEventY;
constexpr const char* kZ = e2e::kEventZ;

// The whole row, such as "1.3.6.1.4.1.476.1.42.3.4.1.1 / Temperature high". The tests send only
// the OID, so the name has to come from the loaded file.
std::string RowX() {
    return e2e::EventRow(kX);
}
std::string RowY() {
    return e2e::EventRow(kY);
}
std::string RowZ() {
    return e2e::EventRow(kZ);
}

// True only if the whole text parses, so "No such object" and an empty text are not numbers.
bool IsNumber(const std::string& text) {
    bool ok = false;
    QString::fromStdString(text).toDouble(&ok);
    return ok;
}

} // namespace

// Each test makes its own Peers first, for a fresh agent, trap port and folder. RunConnected calls
// the test's steps only once the system name shows and the status reads "Connect", and checks at
// the end that no message box came up.
class DialogE2ETest : public QObject {
    Q_OBJECT

private slots:
    void dataRowsFillWithTheAgentsValues();
    void trapsOfBothVersionsSwitchEvents();
    void informsSwitchEventsAsTrapsDo();
    void aStoppedAgentShowsAndComesBack();
    void connectTwiceKeepsPollingAndTraps();
    void loadingWhileConnectedStartsOver();
};

void DialogE2ETest::dataRowsFillWithTheAgentsValues() {
    Peers p;
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        QCOMPARE(d.DataRows(), 5);
        // Rows follow the order of the GET items in kDemoMib. "0" is what Load puts in a row
        // before any answer, and it would pass as a number, so it is ruled out by itself.
        QTRY_VERIFY_WITH_TIMEOUT(d.Value(1) != "0" && IsNumber(d.Value(1)), kWaitMs);
        // Up time has scale 100: 1234 TimeTicks become 12.34, so the point tells a scaled value
        // from the raw count.
        QVERIFY2(d.Value(1).find('.') != std::string::npos, d.Value(1).c_str()); // scaled
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(2), std::string("127.0.0.1"), kWaitMs);
        // The agent has no such object; its refusal must replace the zero as text, not leave the
        // row looking unanswered.
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(3), std::string("No such object"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(4), std::string("1.3.6.1.4.1.8072.3.2.10"), kWaitMs);
    });
}

void DialogE2ETest::trapsOfBothVersionsSwitchEvents() {
    Peers p;
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        using kit::TrapVersion;
        // Specific number 1 sets an event and 2 clears it, in both versions. A newly set event
        // goes on top of the list.
        const auto send = [&](TrapVersion version, int specific, const char* event,
                              const char* community = kit::kCommunity) {
            return kit::SendTrap(version, p.trapPort, community, specific, {event});
        };
        QVERIFY(send(TrapVersion::V2c, 1, kX));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{RowX()}, kWaitMs);
        QVERIFY(send(TrapVersion::V1, 1, kY));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{RowY(), RowX()}), kWaitMs);

        // Another community is not the agent's: nothing changes. The trap
        // after it shows that the layer has gone past it.
        const std::uint64_t refused = SnmpGetDropCounters().badCommunity;
        // Both strangers try to clear events that are showing, so a trap wrongly taken would make
        // a row vanish.
        QVERIFY(send(TrapVersion::V2c, 2, kX, "stranger"));
        QVERIFY(send(TrapVersion::V1, 2, kY, "stranger"));
        QVERIFY(send(TrapVersion::V2c, 1, kZ));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{RowZ(), RowY(), RowX()}),
                                  kWaitMs);
        QCOMPARE(SnmpGetDropCounters().badCommunity, refused + 2);

        QVERIFY(send(TrapVersion::V2c, 2, kX));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{RowZ(), RowY()}), kWaitMs);
        // Z was set by a v2c trap and is cleared by a v1 trap: the version that set an event does
        // not matter.
        QVERIFY(send(TrapVersion::V1, 2, kZ));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{RowY()}, kWaitMs);
        // Several events in one trap, the last one named on top.
        QVERIFY(kit::SendTrap(TrapVersion::V1, p.trapPort, kit::kCommunity, 1, {kZ, kX}));
        // The events are taken in the order named: Z goes above Y, then X above Z, which gives X,
        // Z, Y.
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{RowX(), RowZ(), RowY()}),
                                  kWaitMs);
    });
}

void DialogE2ETest::informsSwitchEventsAsTrapsDo() {
    Peers p;
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        // snmpinform ends well only when the Response came: the agent then
        // believes the alarm delivered, so the dialog must show it.
        QVERIFY(kit::SendInform(p.trapPort, kit::kCommunity, 1, {kX, kY}, e2e::TurnEventLoop));
        // One inform names X and then Y, so Y ends on top.
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{RowY(), RowX()}), kWaitMs);
        QVERIFY(kit::SendInform(p.trapPort, kit::kCommunity, 2, {kX}, e2e::TurnEventLoop));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{RowY()}, kWaitMs);
        // Another community gets no Response, and changes nothing.
        QVERIFY(!kit::SendInform(p.trapPort, "stranger", 1, {kZ}, e2e::TurnEventLoop));
        QVERIFY(kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 2, {kY}));
        // Clearing Y empties the list only if the stranger's inform did not add Z.
        QTRY_VERIFY_WITH_TIMEOUT(d.Events().empty(), kWaitMs);
    });
}

void DialogE2ETest::aStoppedAgentShowsAndComesBack() {
    Peers p;
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        p.agent.Stop();
        // RunConnected has already seen "Connect", so this waits for a real change of the status.
        QTRY_COMPARE_WITH_TIMEOUT(d.Status(), std::string("Disconnect"), kWaitMs);
        // The row may still hold the name from before the stop, and the wait below would then pass
        // at once. With "stale" in its place, only a new answer can bring the name back.
        d.SetValueText(0, "stale");

        QVERIFY2(p.agent.Start(), p.agent.Log().c_str());
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(0), std::string("agentmon-demo"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(d.Status(), std::string("Connect"), kWaitMs);
    });
}

void DialogE2ETest::connectTwiceKeepsPollingAndTraps() {
    Peers p;
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        QVERIFY(kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 1, {kX}));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{RowX()}, kWaitMs);

        // The second Connect must neither end the polling nor lose the trap port or the events on
        // show: X is still listed under Y at the end.
        d.Connect();
        // Overwritten so that the name can only come from a poll after the second Connect.
        d.SetValueText(0, "stale");
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(0), std::string("agentmon-demo"), kWaitMs);
        QVERIFY(kit::SendTrap(kit::TrapVersion::V1, p.trapPort, kit::kCommunity, 1, {kY}));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{RowY(), RowX()}), kWaitMs);
    });
}

void DialogE2ETest::loadingWhileConnectedStartsOver() {
    Peers p;
    e2e::RunConnected(p, [&](AgentMonitorDlgTestAccess& d) {
        QVERIFY(kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 1, {kX}));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{RowX()}, kWaitMs);

        d.Load(p.dir.Write("second.csv", e2e::kSecondMib));
        // Checked without waiting: right after Load the new file's two rows stand at zero, before
        // an answer can fill them, and the old events are gone.
        QCOMPARE(d.Values(), (std::vector<std::string>{"0", "0"}));
        QVERIFY(d.Events().empty());
        // Connect is not clicked again, so the new objects are polled over the connection already
        // made.
        QTRY_COMPARE_WITH_TIMEOUT(d.Values(), e2e::SecondMibValues(), kWaitMs);
        // The same OID as before the load, now shown under the second file's name, "Again".
        QVERIFY(kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 1, {kX}));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{e2e::kSecondMibEvent},
                                  kWaitMs);
    });
}

// The .moc file is included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(DialogE2ETest)
#include "DialogE2ETest.moc"

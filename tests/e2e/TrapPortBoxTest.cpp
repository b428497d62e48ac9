// The real dialog (offscreen) over the real SNMP layer and a real agent, with
// the trap port held by another socket: each Connect shows one box naming the
// port and the ways out, and polling goes on, during the box and after it.
// Once the port is free, the next Connect receives traps without a box.
#include "tests/e2e/DialogPeers.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using e2e::kWaitMs;

// A UDP socket on the trap port, any address, as another receiver would hold it.
class PortHolder {
public:
    explicit PortHolder(std::uint16_t port) : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            Close();
        }
    }
    ~PortHolder() { Close(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool Ok() const { return m_fd >= 0; }
    void Close() {
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
};

} // namespace

class TrapPortBoxTest : public QObject {
    Q_OBJECT

private slots:
    void heldTrapPortGivesOneBoxPerConnectAndPollingGoesOn();
};

void TrapPortBoxTest::heldTrapPortGivesOneBoxPerConnectAndPollingGoesOn() {
    e2e::DialogPeers p;
    QVERIFY2(p.agentUp, p.agent.Log().c_str());
    PortHolder holder(p.trapPort);
    QVERIFY(holder.Ok());
    const std::string expected = "Cannot receive traps on UDP port " + std::to_string(p.trapPort) +
                                 ": Address already in use.\r\n"
                                 "Polling goes on. Another program holds that port: stop it, "
                                 "or use\r\n"
                                 "--trap-port N with a port that the agent sends its traps to.\r\n";
    CAgentMonitorDlg dialog;
    RunDialog(dialog, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        // While a box is up, the clock goes on: the agent's name comes in.
        std::vector<bool> polledWhileOpen;
        BoxRecorder boxes([&](const char*) {
            polledWhileOpen.push_back(
                QTest::qWaitFor([&] { return d.Value(0) == e2e::kSystemName; }, kWaitMs));
        });
        e2e::Connect(d, p); // Load, then 127.0.0.1 and Connect
        QCOMPARE(boxes.Texts(), std::vector<std::string>{expected});
        QCOMPARE(polledWhileOpen, std::vector<bool>{true});
        QVERIFY(d.Context() != 0);
        // ... and after it: the uptime keeps moving.
        const std::string uptime = d.Value(1);
        QTRY_VERIFY_WITH_TIMEOUT(d.Value(1) != uptime, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(d.Status(), std::string("Connect"), kWaitMs);

        // Once per Connect.
        e2e::ConnectByButton(d);
        QCOMPARE(boxes.Texts(), (std::vector<std::string>{expected, expected}));
        const std::string later = d.Value(1);
        QTRY_VERIFY_WITH_TIMEOUT(d.Value(1) != later, kWaitMs);

        // The port free again, Connect opens it: no box, and traps switch events.
        holder.Close();
        e2e::ConnectByButton(d);
        QCOMPARE(boxes.Texts().size(), std::size_t(2));
        QVERIFY(
            kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 1, {e2e::kEventX}));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{e2e::EventRow(e2e::kEventX)},
                                  kWaitMs);
    });
    QVERIFY(p.boxes.Texts().empty());
}

QTEST_MAIN(TrapPortBoxTest)
#include "TrapPortBoxTest.moc"

// What the end-to-end dialog tests start from: a real agent on a free
// loopback port, a trap port, the layer pointed at both before the dialog
// opens, a workstation at 127.0.0.1, a box recorder and a folder for MIB
// files; and Connect as an operator does it.
#pragma once

#include "platform/winsnmp/SnmpSettings.h"
#include "platform/wnd/IPAddressCtrl.h"
#include "res/ResourceModule.h"
#include "tests/fakes/ScriptedResolver.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/Loopback.h"
#include "tests/support/QTestStrings.h"
#include "tests/support/SnmpPeers.h"
#include "tests/support/TempDir.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Polls the agent's system name, uptime and more; three alarm conditions.
constexpr const char* kDemoMib = "GET,1.3.6.1.2.1.1.5.0,System name,,\n"
                                 "GET,1.3.6.1.2.1.1.3.0,Up time,100,s\n"
                                 "GET,1.3.6.1.2.1.4.20.1.1.127.0.0.1,Loopback,,\n"
                                 "GET,1.3.6.1.2.1.1.99.0,Missing,,\n"
                                 "GET,1.3.6.1.2.1.1.2.0,Object,,\n"
                                 "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.1,Temperature high\n"
                                 "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.2,Humidity low\n"
                                 "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.3,Fan failure\n";
constexpr const char* kEventX = "1.3.6.1.4.1.476.1.42.3.4.1.1";
constexpr const char* kEventY = "1.3.6.1.4.1.476.1.42.3.4.1.2";
constexpr const char* kEventZ = "1.3.6.1.4.1.476.1.42.3.4.1.3";
constexpr const char* kSystemName = "agentmon-demo"; // examples/snmpd.conf.in
// Another file: two other objects and a TRAP item of kEventX under another name.
constexpr const char* kSecondMib = "GET,1.3.6.1.2.1.1.4.0,Contact,,\n"
                                   "GET,1.3.6.1.2.1.1.6.0,Location,,\n"
                                   "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.1,Again\n";
constexpr const char* kSecondMibEvent = "1.3.6.1.4.1.476.1.42.3.4.1.1 / Again";
inline std::vector<std::string> SecondMibValues() {
    return {"operator@localhost", "Demo rack on loopback"};
}
constexpr int kWaitMs = 10000;

// Keeps the dialog's timers going while a sender waits for the program, as
// snmpinform waits for its Response (kit::RunSnmpToolWhile).
inline void TurnEventLoop() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The Events row of each event of kDemoMib.
inline std::string EventRow(const std::string& oid) {
    const char* name = oid == kEventX   ? "Temperature high"
                       : oid == kEventY ? "Humidity low"
                       : oid == kEventZ ? "Fan failure"
                                        : "?";
    return oid + " / " + name;
}

struct DialogPeers {
    explicit DialogPeers(bool startAgent = true) {
        AfxSetResourceModule(&AgentmonResourceModule());
        agentUp = startAgent && agent.Start();
        trapPort = kit::FreeUdpPort();
        PointAt(agent.Port());
    }
    ~DialogPeers() { SnmpConfigurePorts({}); }
    DialogPeers(const DialogPeers&) = delete;
    DialogPeers& operator=(const DialogPeers&) = delete;

    // Where requests go, for sessions opened afterwards (the agent's port
    // unless a proxy stands in front of it).
    void PointAt(std::uint16_t agentPort) {
        SnmpPorts ports;
        ports.agentPort = agentPort;
        ports.trapPort = trapPort;
        SnmpConfigurePorts(ports);
    }

    CWinApp app; // untitled: the title comes from the string table
    kit::Snmpd agent;
    bool agentUp = false;
    std::uint16_t trapPort = 0;
    // The workstation is 127.0.0.1 here, so no name server is ever asked.
    fake::ScriptedResolver resolver;
    BoxRecorder boxes;
    TempDir dir;
};

// Clicks Load and answers the file dialog with `mib` written to `name`.
inline void LoadByButton(AgentMonitorDlgTestAccess& d, DialogPeers& p, const std::string& mib,
                         const std::string& name = "demo.csv") {
    FileDialogAnswer answer(p.dir.Write(name, mib));
    QTest::mouseClick(d.Find<QPushButton>("IDC_LOAD"), Qt::LeftButton);
}

// As an operator does it: 127.0.0.1 is typed into the address field, then
// Connect is clicked.
inline void ConnectByButton(AgentMonitorDlgTestAccess& d) {
    auto* address = d.Find<AfxIpAddressWidget>("IDC_TARGET_IP");
    address->clear();
    const char* fields[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClicks(address->field(i), fields[i]);
    }
    QCOMPARE(address->address(), (std::array<int, 4>{127, 0, 0, 1}));
    QTest::mouseClick(d.Find<QPushButton>("IDC_CONNECT"), Qt::LeftButton);
}

// Load picks the demo MIB file (or another that polls the same objects first),
// then Connect.
inline void Connect(AgentMonitorDlgTestAccess& d, DialogPeers& p,
                    const std::string& mib = kDemoMib) {
    LoadByButton(d, p, mib);
    ConnectByButton(d);
}

// Runs the dialog with its clock going, connects it as Connect does, waits
// until the agent's system name shows and the status reads "Connect", then
// runs `steps`; no box may have been shown by the end. `watcher`: told what
// the dialog does, as the program's features are.
inline void RunConnected(DialogPeers& p,
                         const std::function<void(AgentMonitorDlgTestAccess&)>& steps,
                         watch::DialogWatcher* watcher = nullptr,
                         const std::string& mib = kDemoMib) {
    QVERIFY2(p.agentUp, p.agent.Log().c_str());
    CAgentMonitorDlg dialog;
    if (watcher != nullptr) {
        StartupOptions options;
        options.watcher = watcher;
        dialog.SetStartupOptions(options);
    }
    RunDialog(dialog, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        Connect(d, p, mib);
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(0), std::string(kSystemName), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(d.Status(), std::string("Connect"), kWaitMs);
        steps(d);
    });
    QVERIFY(p.boxes.Texts().empty());
}

} // namespace e2e

// What the benchmarks that run the real dialog against a real agent start
// from: Qt's offscreen platform unless QT_QPA_PLATFORM names another, the
// dialog's resources, the workstation at 127.0.0.1 (no name server is
// asked), a box recorder, and snmpd on a free loopback port with the layer
// pointed at it and at a free trap port.
#pragma once

#include "platform/winsnmp/SnmpSettings.h"
#include "platform/wnd/Afx.h"
#include "res/ResourceModule.h"
#include "tests/fakes/ScriptedResolver.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/Loopback.h"
#include "tests/support/SnmpPeers.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <string>

// Before the application object is made.
inline void UseOffscreenUnlessTold() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

struct BenchDialog {
    // `agentConfig`: lines added to the agent's snmpd.conf (SNMPv3 users, say).
    explicit BenchDialog(std::string agentConfig = {}) : agent(std::move(agentConfig)) {}

    // False (with a line on stderr naming `program`) when the agent did not start.
    bool Start(const char* program) {
        AfxSetResourceModule(&AgentmonResourceModule());
        if (!agent.Start()) {
            std::fprintf(stderr, "%s: the agent did not start: %s\n", program, agent.Log().c_str());
            return false;
        }
        trapPort = kit::FreeUdpPort();
        SnmpPorts ports;
        ports.agentPort = agent.Port();
        ports.trapPort = trapPort;
        SnmpConfigurePorts(ports);
        return true;
    }

    CWinApp app; // untitled: the title comes from the string table
    fake::ScriptedResolver resolver;
    BoxRecorder boxes;
    kit::Snmpd agent;
    std::uint16_t trapPort = 0;
};

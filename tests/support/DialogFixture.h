// What every dialog test against the scripted layer starts from: a fresh
// fake layer, a scripted resolver (127.0.0.1 unless a test says otherwise),
// a box recorder and a folder for MIB files; and the dialog run with its
// clock stopped, so that ticks come only from the test.
#pragma once

#include "res/ResourceModule.h"
#include "tests/fakes/FakeWinSnmp.h"
#include "tests/fakes/ScriptedResolver.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/QTestStrings.h"
#include "tests/support/TempDir.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct DialogFixture {
    DialogFixture() {
        fake::Reset();
        AfxSetResourceModule(&AgentmonResourceModule());
    }
    ~DialogFixture() { fake::Reset(); }
    DialogFixture(const DialogFixture&) = delete;
    DialogFixture& operator=(const DialogFixture&) = delete;

    CWinApp app; // untitled: the title comes from the string table
    fake::ScriptedResolver resolver;
    BoxRecorder boxes;
    TempDir dir;

    std::string Mib(const std::string& text, const std::string& name = "items.csv") {
        return dir.Write(name, text);
    }

    // A dialog of its own, run with `steps`.
    void Run(const DialogSteps& steps) {
        CAgentMonitorDlg dialog;
        RunDialog(dialog, steps);
    }

    // The same, with `mib` loaded and Connect pressed on 127.0.0.1 first.
    void RunConnected(const std::string& mib, const DialogSteps& steps) {
        Run([&](AgentMonitorDlgTestAccess& d) {
            d.Load(Mib(mib));
            d.ConnectToLoopback();
            steps(d);
        });
    }

    // After a run: the layer holds no handle and no descriptor, and was
    // never asked to release one twice or one it never gave.
    static void ExpectNothingLeft() {
        QCOMPARE(fake::LiveHandles(), 0u);
        QCOMPARE(fake::LiveDescriptors(), 0u);
        QCOMPARE(fake::BadReleases(), 0u);
    }
};

// Answers with one binding, as an agent would.
inline fake::Message Answer(const std::string& oid, const fake::Value& value) {
    fake::Message message;
    message.type = SNMP_PDU_RESPONSE;
    message.bindings = {{oid, value}};
    return message;
}

constexpr const char* kSnmpTrapOid = "1.3.6.1.6.3.1.1.4.1.0";
constexpr const char* kSysUpTime = "1.3.6.1.2.1.1.3.0";
constexpr const char* kSetEvent = "1.3.6.1.4.1.476.1.42.3.3.0.1";
constexpr const char* kClearEvent = "1.3.6.1.4.1.476.1.42.3.3.0.2";

// An SNMPv2 trap: sysUpTime.0, snmpTrapOID.0 = notification, then one
// OID-valued binding per event (named like the event).
inline fake::Message Trap(const std::string& notification, const std::vector<std::string>& events,
                          smiINT type = SNMP_PDU_TRAP) {
    fake::Message message;
    message.type = type;
    message.bindings = {{kSysUpTime, fake::TimeTicks(4200)},
                        {kSnmpTrapOid, fake::Oid(notification)}};
    for (const std::string& event : events) {
        message.bindings.push_back({event, fake::Oid(event)});
    }
    return message;
}

// Dotted text of `count` sub-identifiers 4294967295: 11 characters each but the last.
inline std::string LongOid(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i == 0 ? "" : ".") + std::string("4294967295");
    }
    return text;
}

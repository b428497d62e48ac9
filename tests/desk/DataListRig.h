// The real dialog (offscreen, over the scripted SNMP layer) with the desk
// and the Data list's features as the program adds them, on a clock the test
// sets.
#pragma once

#include "desk/DataListFeatures.h"
#include "desk/Desk.h"
#include "tests/desk/DataListView.h"
#include "tests/support/DialogFixture.h"

#include <QtTest>

#include <cstdint>
#include <functional>

// 2023-11-14 22:13:20 UTC (the tests run with TZ=UTC).
constexpr std::int64_t kT0 = 1'700'000'000'000'000;

struct DataListRig {
    DataListRig() {
        StartupOptions options;
        options.watcher = desk.Watcher();
        dialog.SetStartupOptions(options);
    }

    void Run(const std::function<void(AgentMonitorDlgTestAccess&)>& steps) {
        RunDialog(dialog, steps);
    }
    QTableWidget* List(desk::List list) const { return desk.View(list); }
    QTableWidget* Data() const { return List(desk::List::Data); }
    // Seconds on from kT0.
    void At(double seconds) { now = kT0 + static_cast<std::int64_t>(seconds * 1e6); }

    DialogFixture f;
    std::int64_t now = kT0;
    desk::Desk desk{[this] { return now; }};
    desk::DataListFeatures features = desk::AddDataListFeatures(desk);
    CAgentMonitorDlg dialog;
};

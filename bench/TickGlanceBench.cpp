// One poll tick's own work as in bench/TickBench.cpp, with the program's desk
// and the Data list's features watching the dialog: every answer recorded in
// its row's history, the staleness clock, the repaints they ask for. Against
// the same work with net-snmp's library in the same process (which tells
// the desk nothing), so that its ratio can be set beside the bare tick's.
#include "bench/TickRig.h"
#include "desk/Desk.h"
#include "desk/Glance.h"

#include <benchmark/benchmark.h>

namespace {

TickRig* g_rig = nullptr;

void Tick(benchmark::State& state, void (TickRig::*warm)(), void (TickRig::*tick)()) {
    TickRig& rig = *g_rig;
    for (int i = 0; i < rig.ItemCount(); ++i) {
        (rig.*warm)();
    }
    const std::string wrong = rig.CheckRound();
    if (!wrong.empty()) {
        state.SkipWithError(wrong.c_str());
        return;
    }
    for (auto _ : state) {
        (rig.*tick)();
    }
}

} // namespace

BENCHMARK_CAPTURE(Tick, ours, &TickRig::OurTickWork, &TickRig::OurTick)->Name("tick_glance/ours");
BENCHMARK_CAPTURE(Tick, netsnmp, &TickRig::NetSnmpTickWork, &TickRig::NetSnmpTick)
    ->Name("tick_glance/netsnmp");

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    desk::Desk desk;
    desk::AddGlance(desk);
    return TickRig::Run(
        argc, argv,
        [](TickRig& rig) {
            g_rig = &rig;
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        },
        desk.Watcher());
}

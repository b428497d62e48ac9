// One poll tick's own work, ours against net-snmp's (TickRig.h says what
// each side does). Runs inside the real dialog, offscreen.
#include "bench/TickRig.h"

#include <benchmark/benchmark.h>

namespace {

TickRig* g_rig = nullptr;

// A round of warm-up ticks (which must show every answer), then the timed ones.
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

BENCHMARK_CAPTURE(Tick, ours, &TickRig::OurTickWork, &TickRig::OurTick)->Name("tick/ours");
BENCHMARK_CAPTURE(Tick, netsnmp, &TickRig::NetSnmpTickWork, &TickRig::NetSnmpTick)
    ->Name("tick/netsnmp");

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    return TickRig::Run(argc, argv, [](TickRig& rig) {
        g_rig = &rig;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}

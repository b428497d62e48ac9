// One poll tick's own work, ours against net-snmp's (TickRig.h says what
// each side does). Runs inside the real dialog, offscreen.
#include "bench/TickRig.h"

#include <benchmark/benchmark.h>

namespace {

TickRig* g_rig = nullptr;

void Check(benchmark::State& state, TickRig& rig) {
    const std::string wrong = rig.CheckRound();
    if (!wrong.empty()) {
        state.SkipWithError(wrong.c_str());
    }
}

void TickOurs(benchmark::State& state) {
    TickRig& rig = *g_rig;
    for (int i = 0; i < rig.ItemCount(); ++i) {
        rig.OurTickWork();
    }
    Check(state, rig);
    for (auto _ : state) {
        rig.OurTick();
    }
}

void TickNetSnmp(benchmark::State& state) {
    TickRig& rig = *g_rig;
    for (int i = 0; i < rig.ItemCount(); ++i) {
        rig.NetSnmpTickWork();
    }
    Check(state, rig);
    for (auto _ : state) {
        rig.NetSnmpTick();
    }
}

} // namespace

BENCHMARK(TickOurs)->Name("tick/ours");
BENCHMARK(TickNetSnmp)->Name("tick/netsnmp");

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

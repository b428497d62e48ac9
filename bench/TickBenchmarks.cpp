#include "bench/TickBenchmarks.h"

#include "bench/TickRig.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A round of warm-up ticks (which must show every answer), then the timed ones.
void Tick(benchmark::State& state, TickRig* rig, void (TickRig::*warm)(), void (TickRig::*tick)()) {
    for (int i = 0; i < rig->ItemCount(); ++i) {
        (rig->*warm)();
    }
    const std::string wrong = rig->CheckRound();
    if (!wrong.empty()) {
        state.SkipWithError(wrong.c_str());
        return;
    }
    for (auto _ : state) {
        (rig->*tick)();
    }
}

} // namespace

int RunTickBenchmarks(int argc, char** argv, const char* group, watch::DialogWatcher* watcher) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    return TickRig::Run(
        argc, argv,
        [group](TickRig& rig) {
            benchmark::RegisterBenchmark((std::string(group) + "/ours").c_str(), Tick, &rig,
                                         &TickRig::OurTickWork, &TickRig::OurTick);
            benchmark::RegisterBenchmark((std::string(group) + "/netsnmp").c_str(), Tick, &rig,
                                         &TickRig::NetSnmpTickWork, &TickRig::NetSnmpTick);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        },
        watcher);
}

// Loading the benchmark MIB file against only reading its bytes (the floor).
#include "bench/MibBenchFile.h"
#include "mib/MibConfig.h"
#include "platform/base/AfxMessageBox.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void MibLoad(benchmark::State& state) {
    const MibBenchFile file;
    auto config = std::make_unique<CMibConfig>();
    int boxes = 0;
    // Counts the boxes and answers them at once, so a load that complains cannot stall the
    // benchmark and is still noticed after the loop.
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const char*, UINT) {
        ++boxes;
        return IDOK;
    });
    for (auto _ : state) {
        config->Load(file.Path().c_str());
        benchmark::ClobberMemory();
    }
    // The lambda refers to the local boxes, so the earlier presenter has to be back before this
    // function returns.
    SetMessageBoxPresenter(previous);
    // One config object is loaded again in each iteration, so exactly 99 of each also shows that
    // records do not pile up from pass to pass.
    if (boxes != 0 || config->GetItemCount() != 99 || config->GetTrapCount() != 99) {
        state.SkipWithError("the benchmark file did not load as 99 GET and 99 TRAP records");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(MibBenchFileBytes().size()));
}

void MibReadFloor(benchmark::State& state) {
    const MibBenchFile file;
    long bytes = 0;
    for (auto _ : state) {
        bytes = ReadFileBytes(file.Path().c_str());
        benchmark::DoNotOptimize(bytes);
    }
    // Checked once after the loop, to keep the comparison out of the timing.
    if (bytes != static_cast<long>(MibBenchFileBytes().size())) {
        state.SkipWithError("the benchmark file could not be read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

} // namespace

BENCHMARK(MibLoad)->Name("mib_load/load");
BENCHMARK(MibReadFloor)->Name("mib_load/floor");

// The tick benchmarks (TickRig.h says what each side does), for the programs
// that run them: "GROUP/ours" and "GROUP/netsnmp", in the real dialog,
// offscreen, told to `watcher` when there is one.
#pragma once

namespace watch {
class DialogWatcher;
}

int RunTickBenchmarks(int argc, char** argv, const char* group, watch::DialogWatcher* watcher);

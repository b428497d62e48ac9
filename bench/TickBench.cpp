// One poll tick's own work, ours against net-snmp's (TickRig.h says what
// each side does). Runs inside the real dialog, offscreen.
#include "bench/TickBenchmarks.h"

int main(int argc, char** argv) {
    return RunTickBenchmarks(argc, argv, "tick", nullptr);
}

// A hook for the benchmarks only, switched on by the environment variable
// AGENTMON_BENCH_SHOWN, which nothing but scripts/bench sets. Once the first
// top-level window has been painted, it prints "agentmon-shown NS" (NS: the
// CLOCK_MONOTONIC time in nanoseconds) on standard output, then:
//   exit     closes that window as Escape would, so the program ends;
//   connect  clicks its Connect button (object name IDC_CONNECT), if any;
//   report   does nothing more.
// Without the variable (or with any other value) it does nothing at all.
#pragma once

// Call before the application object exists.
void InstallShownHookFromEnvironment();

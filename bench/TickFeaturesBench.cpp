// One poll tick's own work as in bench/TickBench.cpp, with the program's desk
// and the Data list's features watching the dialog: every answer recorded in
// its row's history, the staleness clock, the repaints they ask for. Against
// the same work with net-snmp's library in the same process (which tells
// the desk nothing), so that its ratio can be set beside the bare tick's.
#include "bench/TickBenchmarks.h"
#include "desk/DataListFeatures.h"
#include "desk/Desk.h"

int main(int argc, char** argv) {
    desk::Desk desk;
    desk::AddDataListFeatures(desk);
    return RunTickBenchmarks(argc, argv, "tick_features", desk.Watcher());
}

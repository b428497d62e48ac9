// tick_once ours|features|netsnmp COUNT: COUNT poll ticks of one side
// (TickRig.h), after a warm-up round, for callgrind's
// --toggle-collect=TickRig::OurTick() or TickRig::NetSnmpTick() to count the
// instructions of the ticks alone. "features" is ours with the program's desk
// and the Data list's features watching the dialog.
#include "bench/TickRig.h"
#include "desk/DataListFeatures.h"
#include "desk/Desk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool features = argc == 3 && std::strcmp(argv[1], "features") == 0;
    if (argc != 3 ||
        (std::strcmp(argv[1], "ours") != 0 && std::strcmp(argv[1], "netsnmp") != 0 && !features)) {
        std::fputs("usage: tick_once ours|features|netsnmp COUNT\n", stderr);
        return 2;
    }
    const bool ours = std::strcmp(argv[1], "netsnmp") != 0;
    desk::Desk desk;
    if (features) {
        desk::AddDataListFeatures(desk);
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    return TickRig::Run(
        argc, argv,
        [&](TickRig& rig) {
            for (int i = 0; i < rig.ItemCount(); ++i) {
                ours ? rig.OurTickWork() : rig.NetSnmpTickWork();
            }
            const std::string warm = rig.CheckRound();
            for (long i = 0; i < count; ++i) {
                ours ? rig.OurTick() : rig.NetSnmpTick();
            }
            const std::string counted = rig.CheckRound();
            if (!warm.empty() || (count >= rig.ItemCount() && !counted.empty())) {
                std::fprintf(stderr, "tick_once: %s%s\n", warm.c_str(), counted.c_str());
                return 1;
            }
            std::printf("%s %ld tick(s)\n", argv[1], count);
            return 0;
        },
        features ? desk.Watcher() : nullptr);
}

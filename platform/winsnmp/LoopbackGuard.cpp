// Test programs only (platform_winsnmp_loopback_guard, linked by
// agentmon_add_test and the fuzz targets): takes the place of the program's
// empty destination check.
#include "platform/winsnmp/DestinationCheck.h"

#include <cstdio>
#include <cstdlib>

namespace winsnmp {

void CheckDestination(std::uint32_t address, std::uint16_t port) {
    if ((address >> 24) == 127) {
        return;
    }
    std::fprintf(stderr,
                 "\n*** agentmon TEST BUILD: REFUSED to send a packet to %u.%u.%u.%u:%u - tests "
                 "may only talk to 127.0.0.0/8. Aborting. ***\n\n",
                 address >> 24, (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu,
                 static_cast<unsigned>(port));
    std::fflush(stderr);
    std::abort();
}

} // namespace winsnmp

#include "platform/winsnmp/LoopbackGuard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace winsnmp {

bool isTestBuild() {
#ifdef AGENTMON_LOOPBACK_ONLY
    return true;
#else
    const char* flag = std::getenv("AGENTMON_TEST_BUILD");
    return flag != nullptr && flag[0] != '\0' && std::strcmp(flag, "0") != 0;
#endif
}

void guardDestination(std::uint32_t address, std::uint16_t port) {
    if ((address >> 24) == 127 || !isTestBuild()) {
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

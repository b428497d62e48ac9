#include "ui/DefaultCommunity.h"

#include <cstdlib>

const char* DefaultCommunity() {
    // The community is a password: it comes from the environment or the
    // dialog, never from the command line where every user could read it.
    const char* configured = std::getenv("AGENTMON_COMMUNITY");
    return configured ? configured : "harbor";
}

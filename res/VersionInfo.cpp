#include "res/VersionInfo.h"

#include <cstdio>

// The numbers come from the project's version in CMakeLists.txt (res/CMakeLists.txt
// hands them in), the one place where the version is written.
#if !defined(AGENTMON_VERSION_PARTS) || !defined(AGENTMON_VERSION_COMMAS)
#error "AGENTMON_VERSION_PARTS and AGENTMON_VERSION_COMMAS come from the build"
#endif

namespace {

constexpr VersionRecord kVersion = {
    {AGENTMON_VERSION_PARTS},
    {AGENTMON_VERSION_PARTS},
    0x3F,
    0,
    4, // 32-bit Windows
    1, // application
    0,
    "080404B0",
    "VelmarSNMPTrap Microsoft 基础类应用程序",
    AGENTMON_VERSION_COMMAS,
    "VelmarSNMPTrap",
    "VelmarSNMPTrap.EXE",
    "VelmarSNMPTrap 应用程序",
    AGENTMON_VERSION_COMMAS,
    0x0804,
    1200,
};

} // namespace

const VersionRecord& AgentmonVersionRecord() {
    return kVersion;
}

const char* AgentmonVersionNumber() {
    // Four 16-bit numbers, three dots and the NUL need at most 24 bytes. Callers share this
    // buffer, and each call writes the same text again.
    static char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", kVersion.productVersion[0],
                  kVersion.productVersion[1], kVersion.productVersion[2],
                  kVersion.productVersion[3]);
    return text;
}

/*
 * Holds the version record as constant data and formats its numeric product version as dotted
 * text.
 */
#include "res/VersionInfo.h"

#include <cstdio>

namespace {

constexpr VersionRecord kVersion = {
    {1, 0, 0, 1},
    {1, 0, 0, 1},
    0x3F,
    0,
    4, // 32-bit Windows
    1, // application
    0,
    "080404B0",
    "VelmarSNMPTrap Microsoft 基础类应用程序",
    "1, 0, 0, 1",
    "VelmarSNMPTrap",
    "VelmarSNMPTrap.EXE",
    "VelmarSNMPTrap 应用程序",
    "1, 0, 0, 1",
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

// Test builds must never send a packet off this machine. A test build is one
// whose environment has AGENTMON_TEST_BUILD set (every ctest test gets it) or
// a library compiled with AGENTMON_LOOPBACK_ONLY.
#pragma once

#include <cstdint>

namespace winsnmp {

bool isTestBuild();

// In a test build, a destination outside 127.0.0.0/8 ends the process with a
// loud line on stderr, so the test fails whatever the caller does with a
// result. Elsewhere it does nothing.
void guardDestination(std::uint32_t address, std::uint16_t port);

} // namespace winsnmp

// The last look at a destination before a datagram goes out. The program
// sends wherever the operator points it: its check does nothing. Every test
// program links platform/winsnmp/LoopbackGuard.cpp instead, whose check ends
// the process on any destination outside 127.0.0.0/8, so that no test can
// send a packet off this machine whatever it does with a result.
#pragma once

#include <cstdint>

namespace winsnmp {

void CheckDestination(std::uint32_t address, std::uint16_t port);

} // namespace winsnmp

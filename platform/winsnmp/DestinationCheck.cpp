#include "platform/winsnmp/DestinationCheck.h"

namespace winsnmp {

// Weak, so that the strong definition a test program links takes its place.
__attribute__((weak)) void CheckDestination(std::uint32_t, std::uint16_t) {}

} // namespace winsnmp

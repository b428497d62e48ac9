// Icon 128: the word SNMP in red, yellow, green and magenta over coloured
// bands, 32x32 and 16x16 in the 16-colour palette.
#include "res/Icon.h"

namespace {
#include "res/icons/agentmon-16.xpm"
#include "res/icons/agentmon-32.xpm"

constexpr IconImage kMainIconImages[] = {
    {32, 32, agentmon_32_xpm},
    {16, 16, agentmon_16_xpm},
};

} // namespace

std::span<const IconImage> AgentmonMainIconImages() {
    return kMainIconImages;
}

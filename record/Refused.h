// What the SNMP layer refused, in words, so that "no traps arrive" can be
// told from "traps arrive and are refused".
#pragma once

#include "platform/winsnmp/SnmpSettings.h"

#include <string>

namespace record {

// "Accepted 12; refused: wrong community 1, foreign source 0, ..." over every
// reason the layer counts, in a fixed order.
std::string RefusedText(const SnmpDropCounters& counters);

} // namespace record

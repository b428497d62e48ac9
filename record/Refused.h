// What the SNMP layer accepted and refused, in words, so that "no traps
// arrive" can be told from "traps arrive and are refused", and traps from
// the answers to the program's own polls.
#pragma once

#include "platform/winsnmp/SnmpSettings.h"

#include <string>

namespace record {

// "Accepted 50 traps, 0 informs, 797 answers; refused: wrong community 1,
// foreign source 0, ..., queue full 0, lost in the kernel 0; last refused:
// 127.0.0.1:40000, wrong community":
// every reason the layer counts for SNMPv1/v2c in a fixed order, and the
// last refusal once there was one.
std::string RefusedText(const SnmpDropCounters& counters);

// The words for one of the counters (a member of SnmpDropCounters).
std::string ReasonText(std::uint64_t SnmpDropCounters::*reason);

} // namespace record

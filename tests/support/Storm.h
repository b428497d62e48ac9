// An alarm storm from the agent, as the storm tests and the storm benchmark
// (bench/StormBench.cpp) send it: a burst of set and clear traps that walks a Gray code over a few
// alarms (trap j switches one alarm, so any trap lost or taken out of order
// leaves another Events list), written as snmptrap writes them and sent back
// to back from one loopback socket, as fast as the loopback takes them.
#pragma once

#include "platform/winsnmp/SnmpModel.h"
#include "tests/support/SnmpPeers.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The datagram `snmptrap -v 1|2c -c COMMUNITY 127.0.0.1:PORT ...` sends for
// the set (1) or clear (2) notification naming `event` (an OID-valued binding
// of that name), with `upTime` and, for SNMPv2c, `requestId` (snmptrap draws
// its own at random).
winsnmp::Octets EventTrapDatagram(TrapVersion version, const std::string& community, int specific,
                                  const std::string& event, std::uint32_t upTime,
                                  std::int32_t requestId);

struct StormAlarm {
    std::string oid;
    std::string name;
};

// `count` alarms of the agent's enterprise, none of them kEventX/Y/Z.
std::vector<StormAlarm> StormAlarms(int count);
// A MIB file of `gets` (GET records as written) and a TRAP record for each alarm.
std::string StormMib(const std::string& gets, const std::vector<StormAlarm>& alarms);

struct Storm {
    std::vector<winsnmp::Octets> datagrams; // SNMPv2c and SNMPv1 by turns
    std::vector<std::string> events;        // the Events list they leave, top row first
};

// Traps 1 to `count`: trap j sets or clears (whichever it is not) the alarm
// numbered by the trailing zero bits of j, the last alarm taking every j
// with more. `alarms` must not be empty.
Storm GrayCodeStorm(int count, const std::vector<StormAlarm>& alarms,
                    const std::string& community = kCommunity);

struct Burst {
    std::size_t sent = 0;
    std::chrono::steady_clock::time_point first;
    std::chrono::steady_clock::time_point last; // when the last one was handed to the kernel
};

// Sends every datagram in order from one socket on 127.0.0.1 to `port` on
// 127.0.0.1, as fast as the kernel takes them (sendmmsg, 64 at a time).
Burst SendBurst(std::uint16_t port, const std::vector<winsnmp::Octets>& datagrams);

} // namespace kit

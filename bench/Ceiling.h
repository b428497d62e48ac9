// The machine's ceiling for a trap receiver: the least a program must do
// with each trap, measured on the same burst as the storm benchmark. One
// thread reads a loopback socket (8 MiB receive buffer) with recvmmsg, 64
// datagrams a call, and walks each datagram's BER (every element, nested
// ones too), nothing more: no queue, no copy, no interpretation. Measured
// twice: as the burst comes (bounded by the sender's pace), and reading what
// already waits in the socket's buffer (bounded by the reader alone).
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <cstddef>
#include <vector>

namespace bench {

struct CeilingFigures {
    std::size_t received = 0;
    double perSecond = 0;    // received over the time from the first sent to the last read
    double cpuPerTrapUs = 0; // the receiving thread's CPU time over what it received
    bool ok = false;         // false: no socket
    // The same datagrams read while they wait in the socket's buffer (sent
    // in pieces that fit it, only the reading timed): the rate one core
    // reaches when the sender is not the bound.
    std::size_t drained = 0;
    double drainPerSecond = 0;
    double drainCpuPerTrapUs = 0;
};

// Sends `datagrams` from a thread of its own to the receiver and returns what it saw.
CeilingFigures MeasureCeiling(const std::vector<winsnmp::Octets>& datagrams);

} // namespace bench

// The receive side's counters, shared by every session's thread.
#pragma once

#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/SnmpSettings.h"

namespace winsnmp {

// A refusal also becomes the last one, from `from` (unknown: 0.0.0.0:0).
void CountVerdict(Verdict verdict, const Endpoint& from = {});
// A message put on a queue, counted as a trap, an inform or an answer.
void CountAccepted(int pduType);
// A message put out of a full queue by a newer one; `from`'s own, refused.
void CountQueueFull();
void CountQueueFull(const Endpoint& from);
void CountInformRetry();
// Datagrams the kernel dropped since the last report of that socket.
void CountKernelDrops(std::uint64_t dropped);
void ResetDropCounters();

} // namespace winsnmp

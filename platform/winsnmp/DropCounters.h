// The receive side's counters, shared by every session's thread.
#pragma once

#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/SnmpSettings.h"

namespace winsnmp {

// A refusal also becomes the last one, from `from` (unknown: 0.0.0.0:0).
void countVerdict(Verdict verdict, const Endpoint& from = {});
// A message put on a queue, counted as a trap, an inform or an answer.
void countAccepted(int pduType);
// A message put out of a full queue by a newer one; `from`'s own, refused.
void countQueueFull();
void countQueueFull(const Endpoint& from);
void resetDropCounters();

} // namespace winsnmp

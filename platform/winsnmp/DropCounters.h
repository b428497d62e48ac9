// The receive side's counters, shared by every session's thread.
#pragma once

#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/SnmpSettings.h"

namespace winsnmp {

void CountVerdict(Verdict verdict);
void CountQueueFull();
void ResetDropCounters();

} // namespace winsnmp

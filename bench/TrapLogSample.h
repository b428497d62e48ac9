// A typical message of the agent's for the trap log's benchmarks: an SNMPv2
// set-event trap with sysUpTime, snmpTrapOID.0, the alarm's OID and a text,
// fed to the recorder as the dialog tells it.
#pragma once

#include "record/TrapRecorder.h"

#include <cstdint>
#include <vector>

class TrapLogSample {
public:
    TrapLogSample();
    // One message, as MessageTaken, four BindingRead, a TrapBindingRead and
    // MessageDone tell it.
    void Feed(record::TrapRecorder& recorder, std::int64_t n) const;

private:
    std::vector<std::vector<smiUINT32>> m_names;
    std::vector<smiUINT32> m_notification;
    std::vector<smiUINT32> m_alarm;
    std::vector<smiBYTE> m_text;
};

// A typical message of the agent's for the trap log's benchmarks: an SNMPv2
// set-event trap with sysUpTime, snmpTrapOID.0, the alarm's OID and a text,
// fed to the recorder as the dialog tells it.
#pragma once

#include "record/TrapRecorder.h"

#include <cstdint>
#include <string>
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

// The largest trap a datagram can carry as the trap log meets it: a
// set-event SNMPv2-Trap of 65,315 bytes whose 249 further bindings are
// 128-arc OIDs, each valued with another 128-arc OID that names no alarm
// (so each is also an action). About 375 KB in the log.
class LargestTrapSample {
public:
    static constexpr int kBindings = 249;
    LargestTrapSample();
    void Feed(record::TrapRecorder& recorder, std::int64_t n) const;

private:
    std::vector<std::vector<smiUINT32>> m_oids; // name and value of each binding
    std::vector<std::string> m_texts;           // the values as dotted text
    std::vector<smiUINT32> m_upTime;
    std::vector<smiUINT32> m_trapOid;
    std::vector<smiUINT32> m_notification;
};

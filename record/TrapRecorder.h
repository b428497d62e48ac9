// Watches the dialog and keeps one log entry per trap or inform it takes:
// the message's origin, each binding as text, and what the trap
// interpretation made of it; and the times of each alarm. Responses are not
// logged. Everything here runs inside the dialog's tick, so an entry costs a
// few small strings and nothing that grows with the log.
#pragma once

#include "record/AlarmTimes.h"
#include "record/LogText.h"
#include "record/TrapLog.h"
#include "watch/DialogWatcher.h"

#include <functional>
#include <string>
#include <string_view>

namespace record {

inline constexpr const char* kHiddenCommunity = "(community hidden)";

class TrapRecorder final : public watch::DialogWatcher {
public:
    using Logged = std::function<void(const LogEntry&)>;

    TrapRecorder(TrapLog& log, AlarmTimes& times) : m_log(log), m_times(times) {}

    // Called with each entry once it is kept.
    void OnLogged(Logged logged) { m_logged = std::move(logged); }
    // The community the dialog connected with: a binding whose value is
    // exactly this (an agent that reports it, a proxy that adds it), and
    // snmpTrapCommunity.0 whatever its value, is kept as kHiddenCommunity,
    // so it is never shown, copied or written.
    void SetCommunity(std::string community) { m_community = std::move(community); }

    void MibLoaded(const char* path, std::span<const MibItem> getItems,
                   std::span<const MibItem> trapItems) override;
    void MessageTaken(const watch::MessageInfo& info) override;
    void BindingRead(smiUINT32 position, const smiOID& name, const smiVALUE& value) override;
    void TrapBindingRead(const watch::TrapBinding& binding) override;
    void MessageDone() override;

private:
    TrapLog& m_log;
    AlarmTimes& m_times;
    Logged m_logged;
    bool m_open = false; // a trap or inform is being read
    LogEntry m_entry;
    // Reused from binding to binding, so that reading one allocates nothing.
    DottedOid m_name; // of the binding read last
    DottedOid m_oidValue;
    std::string m_value;
    Action m_action;
    std::string m_community;
};

} // namespace record

#include "record/TrapRecorder.h"

#include "core/RenderValue.h"
#include "core/TrapOids.h"
#include "record/LogText.h"
#include "record/Utf8.h"

#include <chrono>
#include <cstring>

namespace record {

namespace {

// The longest dotted text of an OID the layer hands out: 128 sub-identifiers
// of ten digits, with their dots.
constexpr std::size_t kLongestOidText = 128 * 11;

std::string OidText(const smiOID& oid) {
    char text[kLongestOidText + 1];
    return SnmpOidToStr(&oid, sizeof text, text) != 0 ? std::string(text) : std::string();
}

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool IsTrap(smiINT type) {
    return type == SNMP_PDU_V1TRAP || type == SNMP_PDU_TRAP || type == SNMP_PDU_INFORM;
}

bool ToAction(watch::TrapStep step, ActionKind& kind) {
    switch (step) {
    case watch::TrapStep::Set:
        kind = ActionKind::Set;
        return true;
    case watch::TrapStep::AlreadyActive:
        kind = ActionKind::AlreadyActive;
        return true;
    case watch::TrapStep::Cleared:
        kind = ActionKind::Cleared;
        return true;
    case watch::TrapStep::NotActive:
        kind = ActionKind::NotActive;
        return true;
    case watch::TrapStep::TableFull:
        kind = ActionKind::TableFull;
        return true;
    case watch::TrapStep::NoSuchAlarm:
        kind = ActionKind::NoSuchAlarm;
        return true;
    case watch::TrapStep::Notification:
    case watch::TrapStep::NotAnAlarm:
        return false;
    }
    return false;
}

} // namespace

void TrapRecorder::MibLoaded(const char*, std::span<const MibItem>, std::span<const MibItem>) {
    m_times.Reset();
}

void TrapRecorder::MessageTaken(const watch::MessageInfo& info) {
    m_open = IsTrap(info.type);
    if (!m_open) {
        return;
    }
    m_entry.Clear();
    m_entry.pdu = info.type;
    m_entry.hasSource = info.hasOrigin;
    if (info.hasOrigin) {
        m_entry.address = info.origin.address;
        m_entry.port = info.origin.port;
        m_entry.version = info.origin.version;
    }
    m_entry.timeMicros =
        info.hasOrigin && info.origin.arrivalMicros != 0 ? info.origin.arrivalMicros : NowMicros();
}

void TrapRecorder::BindingRead(smiUINT32, const smiOID& name, const smiVALUE& value) {
    if (!m_open) {
        return;
    }
    const std::string oid = OidText(name);
    if (value.syntax == SNMP_SYNTAX_OID) {
        // Rendered here rather than by the Data list's rule, which gives up
        // on texts longer than its buffer: the log shows what fits.
        const std::string text = OidText(value.value.oid);
        if (oid == kSnmpTrapOid) {
            m_entry.SetNotification(text);
        }
        m_entry.AddBinding(oid, std::string_view(text).substr(0, kValueTextSize - 1));
    } else {
        m_entry.AddBinding(oid, LogValueText(value));
    }
}

void TrapRecorder::TrapBindingRead(const watch::TrapBinding& binding) {
    ActionKind kind{};
    if (!m_open || !ToAction(binding.step, kind)) {
        return;
    }
    const Action action{kind, binding.oid, ValidUtf8(binding.name)};
    m_times.Note(action, m_entry.timeMicros);
    m_entry.AddAction(action.kind, action.oid, action.name);
}

void TrapRecorder::MessageDone() {
    if (!m_open) {
        return;
    }
    m_open = false;
    // A copy holds exactly its texts; m_entry keeps its room for the next one.
    const LogEntry& kept = m_log.Append(LogEntry(m_entry));
    if (m_logged) {
        m_logged(kept);
    }
}

} // namespace record

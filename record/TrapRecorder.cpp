#include "record/TrapRecorder.h"

#include "core/TrapOids.h"
#include "record/LogText.h"
#include "record/Utf8.h"

#include <chrono>
#include <cstring>

namespace record {

namespace {

bool IsCommunity(const smiVALUE& value, const std::string& community) {
    if (community.empty() || value.syntax != SNMP_SYNTAX_OCTETS ||
        value.value.string.len != community.size()) {
        return false;
    }
    return std::memcmp(value.value.string.ptr, community.data(), community.size()) == 0;
}

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool IsTrap(smiINT type) {
    return type == SNMP_PDU_V1TRAP || type == SNMP_PDU_TRAP || type == SNMP_PDU_INFORM;
}

} // namespace

void TrapRecorder::MibLoaded(const char*, std::span<const MibItem>, std::span<const MibItem>) {
    m_times.Reset();
}

void TrapRecorder::MessageTaken(const watch::MessageInfo& info) {
    // Set for every message, so a response turns it off and its bindings are passed over.
    m_open = IsTrap(info.type);
    if (!m_open) {
        return;
    }
    // Must come before the fields are set. It also supplies the defaults that remain, such as
    // version 1, when the message has no origin.
    m_entry.Clear();
    m_entry.pdu = info.type;
    m_entry.hasSource = info.hasOrigin;
    if (info.hasOrigin) {
        m_entry.address = info.origin.address;
        m_entry.port = info.origin.port;
        m_entry.version = info.origin.version;
    }
    // An arrival time of 0 counts as not given; the clock is read instead.
    m_entry.timeMicros =
        info.hasOrigin && info.origin.arrivalMicros != 0 ? info.origin.arrivalMicros : NowMicros();
}

void TrapRecorder::BindingRead(smiUINT32, const smiOID& name, const smiVALUE& value) {
    if (!m_open) {
        return;
    }
    m_name.Render(name);
    if (m_name.View() == kSnmpTrapCommunityOid || IsCommunity(value, m_community)) {
        m_entry.AddBinding(m_name, kHiddenCommunity, value.syntax);
        return;
    }
    // An OID value as MakeLogValue would make it, kept as the layer's text.
    if (value.syntax == SNMP_SYNTAX_OID) {
        m_oidValue.Render(value.value.oid);
        if (m_name.View() == kSnmpTrapOid) {
            m_entry.SetNotification(m_oidValue);
        }
        m_entry.AddBinding(m_name, m_oidValue);
        return;
    }
    const bool hex = MakeLogValue(value, m_value);
    m_entry.AddBinding(m_name, m_value, value.syntax, hex);
}

void TrapRecorder::TrapBindingRead(const watch::TrapBinding& binding) {
    if (!m_open || !watch::IsAlarmStep(binding.step)) {
        return;
    }
    // The enterprise of an SNMPv1 trap is offered as an alarm like any OID
    // value; that it names none is no news about the trap.
    if (binding.step == watch::TrapStep::NoSuchAlarm && m_name.View() == kSnmpTrapEnterpriseOid) {
        return;
    }
    m_action.kind = binding.step;
    m_action.oid.assign(binding.oid);
    AssignValidUtf8(m_action.name, binding.name);
    m_times.Note(m_action, m_entry.timeMicros);
    // The alarm is the OID value just read, nearly always: then its text is
    // the layer's.
    if (m_action.oid == m_oidValue.View()) {
        m_entry.AddAction(m_action.kind, m_oidValue, m_action.name);
    } else {
        m_entry.AddAction(m_action.kind, m_action.oid, m_action.name);
    }
}

void TrapRecorder::MessageDone() {
    if (!m_open) {
        return;
    }
    // Cleared before the listener runs, so the message already counts as finished by then.
    m_open = false;
    // A copy holds exactly its texts; m_entry keeps its room for the next one.
    const LogEntry& kept = m_log.Append(LogEntry(m_entry));
    if (m_logged) {
        // The reference points into the ring, whose slot is overwritten once enough newer messages
        // have come; a listener that needs the entry for longer has to copy it.
        m_logged(kept);
    }
}

} // namespace record

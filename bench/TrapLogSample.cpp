/*
 * Builds one fixed trap message and replays it into a recorder. The constructor prepares the OIDs
 * and the text once, so that each Feed mostly passes pointers to that storage. Only the last
 * origin field and the timeticks value change with n.
 */
#include "bench/TrapLogSample.h"

#include <cstring>

namespace {

std::vector<smiUINT32> Oid(std::initializer_list<smiUINT32> ids) {
    return ids;
}

} // namespace

TrapLogSample::TrapLogSample()
    : m_names{Oid({1, 3, 6, 1, 2, 1, 1, 3, 0}), Oid({1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0}),
              Oid({1, 3, 6, 1, 4, 1, 476, 1, 42, 3, 4, 1, 1}),
              Oid({1, 3, 6, 1, 4, 1, 476, 1, 42, 3, 4, 2, 1})},
      m_notification(Oid({1, 3, 6, 1, 4, 1, 476, 1, 42, 3, 3, 0, 1})),
      m_alarm(Oid({1, 3, 6, 1, 4, 1, 476, 1, 42, 3, 4, 1, 1})) {
    const char* text = "rack 4, inlet 31.5 C";
    m_text.assign(text, text + std::strlen(text));
}

void TrapLogSample::Feed(record::TrapRecorder& recorder, std::int64_t n) const {
    watch::MessageInfo info;
    info.type = SNMP_PDU_TRAP;
    // Must agree with the BindingRead calls below, which number from 1 while m_names counts from
    // 0.
    info.bindingCount = 4;
    info.hasOrigin = true;
    info.origin = {0x7F000001, 40000, 1, 1700000000000000 + n};
    recorder.MessageTaken(info);
    const auto name = [&](std::size_t i) {
        // Borrows the vector's storage without copying; the cast is there because smiOID holds a
        // non-const pointer.
        return smiOID{static_cast<smiUINT32>(m_names[i].size()),
                      const_cast<smiUINT32*>(m_names[i].data())};
    };
    smiVALUE value{};
    value.syntax = SNMP_SYNTAX_TIMETICKS;
    value.value.uNumber = static_cast<smiUINT32>(n);
    recorder.BindingRead(1, name(0), value);
    // One value is reused, so the syntax has to change along with the union member; it stays OID
    // for binding 3 too.
    value.syntax = SNMP_SYNTAX_OID;
    value.value.oid = {static_cast<smiUINT32>(m_notification.size()),
                       const_cast<smiUINT32*>(m_notification.data())};
    recorder.BindingRead(2, name(1), value);
    value.value.oid = {static_cast<smiUINT32>(m_alarm.size()),
                       const_cast<smiUINT32*>(m_alarm.data())};
    recorder.BindingRead(3, name(2), value);
    recorder.TrapBindingRead(
        {watch::TrapStep::AlreadyActive, "1.3.6.1.4.1.476.1.42.3.4.1.1", "Temperature high"});
    value.syntax = SNMP_SYNTAX_OCTETS;
    // The length is 20 bytes, as the constructor left out the terminating null.
    value.value.string = {static_cast<smiUINT32>(m_text.size()),
                          const_cast<smiBYTE*>(m_text.data())};
    recorder.BindingRead(4, name(3), value);
    recorder.MessageDone();
}

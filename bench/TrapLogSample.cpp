/*
 * Prepares two fixed SNMPv2 traps, a typical one and a very large one, and replays them into a
 * recorder. The constructors build the OIDs and texts once, so that a Feed inside a measured loop
 * does little besides the recorder's own work. Each Feed keeps the same order: MessageTaken, the
 * bindings by number from 1, with TrapBindingRead right after the binding it concerns, and
 * MessageDone last. The values passed on point into the sample's own vectors, and only n tells one
 * message from the next.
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
    info.bindingCount = 4;
    info.hasOrigin = true;
    info.origin = {0x7F000001, 40000, 1, 1700000000000000 + n};
    recorder.MessageTaken(info);
    const auto name = [&](std::size_t i) {
        // smiOID holds a non-const pointer, hence the cast. The descriptor borrows the vector's
        // storage and copies nothing.
        return smiOID{static_cast<smiUINT32>(m_names[i].size()),
                      const_cast<smiUINT32*>(m_names[i].data())};
    };
    smiVALUE value{};
    value.syntax = SNMP_SYNTAX_TIMETICKS;
    value.value.uNumber = static_cast<smiUINT32>(n);
    recorder.BindingRead(1, name(0), value);
    value.syntax = SNMP_SYNTAX_OID;
    value.value.oid = {static_cast<smiUINT32>(m_notification.size()),
                       const_cast<smiUINT32*>(m_notification.data())};
    recorder.BindingRead(2, name(1), value);
    // The syntax is still OID from binding 2, so only the descriptor changes.
    value.value.oid = {static_cast<smiUINT32>(m_alarm.size()),
                       const_cast<smiUINT32*>(m_alarm.data())};
    recorder.BindingRead(3, name(2), value);
    // The text is m_alarm in dotted form, written out by hand: change the two together.
    recorder.TrapBindingRead(
        {watch::TrapStep::AlreadyActive, "1.3.6.1.4.1.476.1.42.3.4.1.1", "Temperature high"});
    value.syntax = SNMP_SYNTAX_OCTETS;
    value.value.string = {static_cast<smiUINT32>(m_text.size()),
                          const_cast<smiBYTE*>(m_text.data())};
    recorder.BindingRead(4, name(3), value);
    recorder.MessageDone();
}

LargestTrapSample::LargestTrapSample()
    : m_upTime(Oid({1, 3, 6, 1, 2, 1, 1, 3, 0})), m_trapOid(Oid({1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0})),
      m_notification(Oid({1, 3, 6, 1, 4, 1, 476, 1, 42, 3, 3, 0, 1})) {
    for (int i = 0; i < 2 * kBindings; ++i) {
        std::vector<smiUINT32> oid = Oid({1, 3, 6, 1, 4, 1, 99});
        // Arcs below 128 take one byte each: the most of them a datagram holds.
        while (oid.size() < 128) {
            // The arcs run cyclically through 100 to 127, and i shifts the start: OID 0 goes on
            // with 107, 108, OID 1 with 108, 109. A binding's name and its value therefore differ.
            oid.push_back(
                static_cast<smiUINT32>(100 + (oid.size() + static_cast<std::size_t>(i)) % 28));
        }
        std::string text;
        for (const smiUINT32 arc : oid) {
            if (!text.empty()) {
                text += '.';
            }
            text += std::to_string(arc);
        }
        m_oids.push_back(std::move(oid));
        m_texts.push_back(std::move(text));
    }
}

void LargestTrapSample::Feed(record::TrapRecorder& recorder, std::int64_t n) const {
    const auto oid = [](const std::vector<smiUINT32>& ids) {
        return smiOID{static_cast<smiUINT32>(ids.size()), const_cast<smiUINT32*>(ids.data())};
    };
    watch::MessageInfo info;
    info.type = SNMP_PDU_TRAP;
    info.bindingCount = 2 + kBindings;
    info.hasOrigin = true;
    info.origin = {0x7F000001, 40000, 1, 1700000000000000 + n};
    recorder.MessageTaken(info);
    smiVALUE value{};
    value.syntax = SNMP_SYNTAX_TIMETICKS;
    value.value.uNumber = static_cast<smiUINT32>(n);
    recorder.BindingRead(1, oid(m_upTime), value);
    value.syntax = SNMP_SYNTAX_OID;
    value.value.oid = oid(m_notification);
    recorder.BindingRead(2, oid(m_trapOid), value);
    for (int i = 0; i < kBindings; ++i) {
        // Names lie at even places, values at the odd ones after them: i = 0 takes OIDs 0 and 1 as
        // binding 3, i = 248 takes 496 and 497 as binding 251, the last that bindingCount
        // announces.
        const auto name = static_cast<std::size_t>(2 * i);
        value.value.oid = oid(m_oids[name + 1]);
        recorder.BindingRead(static_cast<smiUINT32>(3 + i), oid(m_oids[name]), value);
        recorder.TrapBindingRead({watch::TrapStep::NoSuchAlarm, m_texts[name + 1].c_str(), ""});
    }
    recorder.MessageDone();
}

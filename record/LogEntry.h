// One message of the agent's, as the record keeps it: where and when it came
// from, what it was, its bindings as text and what the program did with it.
// Every text is valid UTF-8 without NUL, so it can go to the window, a JSON
// line or a CSV file as it is. The community is not kept: nothing here ever
// carries it.
//
// The texts of an entry share one buffer (one allocation for the whole
// message), since the log keeps ten thousand of them. Every value is kept
// whole, with its syntax.
#pragma once

#include "platform/winsnmp/WinSnmp.h"
#include "record/DottedOid.h"
#include "watch/TrapStep.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace record {

struct Action {
    watch::TrapStep kind = watch::TrapStep::NoSuchAlarm;
    std::string oid;  // the alarm's OID as the trap named it
    std::string name; // its name in the MIB file ("" for NoSuchAlarm)
};

// A text is "plain" when a JSON string holds it as it is: no quote,
// backslash or control character. Nearly every text is (OIDs, numbers,
// names), and a JSON line copies those without looking at their bytes.
struct BindingView {
    std::string_view oid;   // dotted
    std::string_view value; // whole: text, or 0x... when `hex`
    smiUINT32 syntax = SNMP_SYNTAX_OCTETS;
    bool hex = false; // bytes that are not text, in hex
    bool oidPlain = false;
    bool valuePlain = false;
};

struct ActionView {
    watch::TrapStep kind;
    std::string_view oid;
    std::string_view name;
    bool oidPlain = false;
    bool namePlain = false;
};

class LogEntry {
public:
    std::int64_t timeMicros = 0; // arrival, system clock, since the Unix epoch
    bool hasSource = false;
    std::uint16_t port = 0;
    std::uint32_t address = 0; // host order
    std::int32_t version = 1;  // 0 SNMPv1, 1 SNMPv2c
    smiINT pdu = 0;            // SNMP_PDU_V1TRAP, SNMP_PDU_TRAP or SNMP_PDU_INFORM

    // The snmpTrapOID.0 value; the last one set counts.
    void SetNotification(std::string_view oid);
    void SetNotification(const DottedOid& oid);
    void AddBinding(std::string_view oid, std::string_view value,
                    smiUINT32 syntax = SNMP_SYNTAX_OCTETS, bool hex = false);
    // The same with texts the layer rendered, which are plain as they come.
    void AddBinding(const DottedOid& oid, std::string_view value,
                    smiUINT32 syntax = SNMP_SYNTAX_OCTETS, bool hex = false);
    // A binding whose value is an OID.
    void AddBinding(const DottedOid& oid, const DottedOid& value);
    void AddAction(watch::TrapStep kind, std::string_view oid, std::string_view name);
    void AddAction(watch::TrapStep kind, const DottedOid& oid, std::string_view name);
    // Empty again, keeping the buffer's room.
    void Clear();

    // "" when the message had none.
    std::string_view Notification() const;
    bool NotificationIsPlain() const;
    std::size_t BindingCount() const { return m_bindings; }
    std::size_t ActionCount() const { return m_actions; }
    // The bytes of all its texts together, with their marks.
    std::size_t TextBytes() const { return m_texts.size(); }
    // The bytes of the texts that are not plain, which a JSON string escapes.
    std::size_t EscapedBytes() const { return m_escaped; }
    // Calls `f` with each binding (BindingView) or action (ActionView) in order.
    template <typename F> void ForEachBinding(F&& f) const;
    template <typename F> void ForEachAction(F&& f) const;
    // Both in one pass, in the order they were added.
    template <typename B, typename A> void ForEachRecord(B&& binding, A&& action) const;

    // What the entry costs in memory: its own size and its texts'.
    std::size_t Bytes() const { return sizeof(LogEntry) + m_texts.capacity(); }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // Records one after the other: 'B' (text) or 'X' (hex), syntax (two
    // bytes, low first), oid, value; 'A', kind (one byte), oid, name; 'N',
    // oid. Each text is its length, doubled and one added when the text is
    // plain (seven bits a byte, low first, the top bit set on all but the
    // last: one byte below 64), and its bytes, so that reading the entry
    // never searches for where a text ends or what a JSON string escapes.
    void AddText(std::string_view text);
    void AddPlainText(std::string_view text);
    void AddMark(std::size_t length, bool plain);
    void AddBindingHead(smiUINT32 syntax, bool hex);
    void AddActionHead(watch::TrapStep kind);
    std::string_view Text(std::size_t& at, bool& plain) const;

    std::string m_texts;
    std::uint32_t m_notification = kNone; // where the notification's text starts
    std::uint16_t m_bindings = 0;
    std::uint16_t m_actions = 0;
    std::uint32_t m_escaped = 0;
};

inline std::string_view LogEntry::Text(std::size_t& at, bool& plain) const {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(m_texts[at++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    plain = (length & 1) != 0;
    length >>= 1;
    const std::string_view text(m_texts.data() + at, length);
    at += length;
    return text;
}

template <typename B, typename A> void LogEntry::ForEachRecord(B&& binding, A&& action) const {
    bool plain = false;
    for (std::size_t at = 0; at < m_texts.size();) {
        const char tag = m_texts[at++];
        if (tag == 'N') {
            Text(at, plain);
        } else if (tag == 'A') {
            ActionView view{};
            view.kind = static_cast<watch::TrapStep>(m_texts[at++] - '0');
            view.oid = Text(at, view.oidPlain);
            view.name = Text(at, view.namePlain);
            action(view);
        } else {
            BindingView view;
            view.syntax =
                static_cast<unsigned char>(m_texts[at]) |
                (static_cast<smiUINT32>(static_cast<unsigned char>(m_texts[at + 1])) << 8);
            at += 2;
            view.hex = tag == 'X';
            view.oid = Text(at, view.oidPlain);
            view.value = Text(at, view.valuePlain);
            binding(view);
        }
    }
}

template <typename F> void LogEntry::ForEachBinding(F&& f) const {
    ForEachRecord(f, [](const ActionView&) {});
}

template <typename F> void LogEntry::ForEachAction(F&& f) const {
    ForEachRecord([](const BindingView&) {}, f);
}

} // namespace record

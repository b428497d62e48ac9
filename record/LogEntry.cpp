/*
 * Packs a message's notification, bindings and actions into one string of tagged records and reads
 * the notification back. Each public call writes the tag and any head bytes, then its texts:
 * AddText scans them, AddPlainText takes them as plain unseen. Nothing marks where a record ends,
 * so the order written here must match what ForEachRecord reads. The views handed out point into
 * m_texts and last only until the entry is changed.
 */
#include "record/LogEntry.h"

#include "record/JsonEscaped.h"

namespace record {

void LogEntry::AddText(std::string_view text) {
    // One look at each byte tells both whether the text is plain and, when
    // it is, that no NUL ends it early (a NUL ends a text as kept).
    std::size_t odd = 0;
    while (odd < text.size() && !kJsonEscaped[static_cast<unsigned char>(text[odd])]) {
        ++odd;
    }
    const bool plain = odd == text.size();
    if (!plain) {
        // The bytes before `odd` hold no NUL, so the search starts there. "ab", NUL, "c" is kept
        // as "ab", still marked not plain, and adds 2 to m_escaped.
        text = text.substr(0, text.find('\0', odd));
        m_escaped += static_cast<std::uint32_t>(text.size());
    }
    AddMark(text.size(), plain);
    m_texts.append(text);
}

void LogEntry::AddPlainText(std::string_view text) {
    AddMark(text.size(), true);
    m_texts.append(text);
}

void LogEntry::AddMark(std::size_t length, bool plain) {
    // A plain text of 100 bytes gives 201, stored as 0xC9 0x01; an empty plain one is the single
    // byte 0x01.
    for (std::size_t mark = length * 2 + (plain ? 1 : 0);; mark >>= 7) {
        if (mark < 0x80) {
            m_texts += static_cast<char>(mark);
            break;
        }
        m_texts += static_cast<char>((mark & 0x7F) | 0x80);
    }
}

void LogEntry::SetNotification(std::string_view oid) {
    m_texts += 'N';
    // An offset past the tag, not a pointer, since m_texts may move as it grows. An earlier
    // notification stays in the buffer, passed over by ForEachRecord.
    m_notification = static_cast<std::uint32_t>(m_texts.size());
    AddText(oid);
}

void LogEntry::SetNotification(const DottedOid& oid) {
    m_texts += 'N';
    m_notification = static_cast<std::uint32_t>(m_texts.size());
    AddPlainText(oid.View());
}

void LogEntry::AddBindingHead(smiUINT32 syntax, bool hex) {
    m_texts += hex ? 'X' : 'B';
    // The SMI's tags and the layer's mark of an unreadable value fit 16 bits.
    m_texts += static_cast<char>(syntax & 0xFF);
    m_texts += static_cast<char>((syntax >> 8) & 0xFF);
    ++m_bindings;
}

void LogEntry::AddBinding(std::string_view oid, std::string_view value, smiUINT32 syntax,
                          bool hex) {
    AddBindingHead(syntax, hex);
    AddText(oid);
    AddText(value);
}

void LogEntry::AddBinding(const DottedOid& oid, std::string_view value, smiUINT32 syntax,
                          bool hex) {
    AddBindingHead(syntax, hex);
    AddPlainText(oid.View());
    AddText(value);
}

void LogEntry::AddBinding(const DottedOid& oid, const DottedOid& value) {
    AddBindingHead(SNMP_SYNTAX_OID, false);
    AddPlainText(oid.View());
    AddPlainText(value.View());
}

void LogEntry::AddActionHead(watch::TrapStep kind) {
    m_texts += 'A';
    // ForEachRecord takes the '0' off again.
    m_texts += static_cast<char>('0' + static_cast<int>(kind));
    ++m_actions;
}

void LogEntry::AddAction(watch::TrapStep kind, std::string_view oid, std::string_view name) {
    AddActionHead(kind);
    AddText(oid);
    AddText(name);
}

void LogEntry::AddAction(watch::TrapStep kind, const DottedOid& oid, std::string_view name) {
    AddActionHead(kind);
    AddPlainText(oid.View());
    AddText(name);
}

void LogEntry::Clear() {
    m_texts.clear();
    // A kept offset would point into the emptied buffer.
    m_notification = kNone;
    m_bindings = 0;
    m_actions = 0;
    m_escaped = 0;
    timeMicros = 0;
    hasSource = false;
    address = 0;
    port = 0;
    version = 1;
    pdu = 0;
}

std::string_view LogEntry::Notification() const {
    if (m_notification == kNone) {
        return {};
    }
    std::size_t at = m_notification;
    bool plain = false;
    return Text(at, plain);
}

bool LogEntry::NotificationIsPlain() const {
    if (m_notification == kNone) {
        return true;
    }
    // Text moves the offset it is given, so it gets a copy.
    std::size_t at = m_notification;
    bool plain = false;
    Text(at, plain);
    return plain;
}

} // namespace record

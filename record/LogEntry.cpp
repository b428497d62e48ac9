#include "record/LogEntry.h"

namespace record {

namespace {

// A text as kept: up to a NUL, which ends it in the buffer.
std::string_view Kept(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

} // namespace

void LogEntry::AddText(std::string_view text) {
    text = Kept(text);
    for (std::size_t length = text.size();; length >>= 7) {
        if (length < 0x80) {
            m_texts += static_cast<char>(length);
            break;
        }
        m_texts += static_cast<char>((length & 0x7F) | 0x80);
    }
    m_texts.append(text);
}

void LogEntry::SetNotification(std::string_view oid) {
    m_texts += 'N';
    m_notification = static_cast<std::uint32_t>(m_texts.size());
    AddText(oid);
}

void LogEntry::AddBinding(std::string_view oid, std::string_view value, smiUINT32 syntax,
                          bool hex) {
    m_texts += hex ? 'X' : 'B';
    // The SMI's tags and the layer's mark of an unreadable value fit 16 bits.
    m_texts += static_cast<char>(syntax & 0xFF);
    m_texts += static_cast<char>((syntax >> 8) & 0xFF);
    AddText(oid);
    AddText(value);
    ++m_bindings;
}

void LogEntry::AddAction(watch::TrapStep kind, std::string_view oid, std::string_view name) {
    m_texts += 'A';
    m_texts += static_cast<char>('0' + static_cast<int>(kind));
    AddText(oid);
    AddText(name);
    ++m_actions;
}

void LogEntry::Clear() {
    m_texts.clear();
    m_notification = kNone;
    m_bindings = 0;
    m_actions = 0;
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
    return Text(at);
}

} // namespace record

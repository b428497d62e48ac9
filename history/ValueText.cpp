#include "history/ValueText.h"

#include <cstdio>

namespace history {

std::string SyntaxName(smiUINT32 syntax) {
    switch (syntax) {
    case SNMP_SYNTAX_INT:
        return "INTEGER";
    case SNMP_SYNTAX_BITS:
        return "BITS";
    case SNMP_SYNTAX_OCTETS:
        return "OCTET STRING";
    case SNMP_SYNTAX_NULL:
        return "NULL";
    case SNMP_SYNTAX_OID:
        return "OBJECT IDENTIFIER";
    case SNMP_SYNTAX_IPADDR:
        return "IpAddress";
    case SNMP_SYNTAX_CNTR32:
        return "Counter32";
    case SNMP_SYNTAX_GAUGE32:
        return "Gauge32";
    case SNMP_SYNTAX_TIMETICKS:
        return "TimeTicks";
    case SNMP_SYNTAX_OPAQUE:
        return "Opaque";
    case SNMP_SYNTAX_NSAPADDR:
        return "NsapAddress";
    case SNMP_SYNTAX_CNTR64:
        return "Counter64";
    case SNMP_SYNTAX_UINT32:
        return "UInteger32";
    case SNMP_SYNTAX_NOSUCHOBJECT:
        return "noSuchObject";
    case SNMP_SYNTAX_NOSUCHINSTANCE:
        return "noSuchInstance";
    case SNMP_SYNTAX_ENDOFMIBVIEW:
        return "endOfMibView";
    default: {
        char text[32];
        std::snprintf(text, sizeof text, "syntax 0x%02X", static_cast<unsigned>(syntax));
        return text;
    }
    }
}

std::string TimeTicksText(std::uint32_t ticks) {
    const std::uint32_t days = ticks / 8'640'000;
    const std::uint32_t rest = ticks % 8'640'000;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%u:%02u:%02u.%02u", rest / 360'000, rest / 6'000 % 60,
                  rest / 100 % 60, rest % 100);
    if (days == 0) {
        return clock;
    }
    return std::to_string(days) + (days == 1 ? " day, " : " days, ") + clock;
}

std::string HexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

} // namespace history

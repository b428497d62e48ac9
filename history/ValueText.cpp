/*
 * Builds display strings for a syntax code, a tick count and raw bytes, each from its argument
 * alone.
 */
#include "history/ValueText.h"

#include "core/SyntaxName.h"

#include <cstdio>

namespace history {

std::string SyntaxName(smiUINT32 syntax) {
    if (const char* name = SmiSyntaxName(syntax)) {
        return name;
    }
    char text[32];
    std::snprintf(text, sizeof text, "syntax 0x%02X", static_cast<unsigned>(syntax));
    return text;
}

std::string TimeTicksText(std::uint32_t ticks) {
    // A day has 8,640,000 hundredths: 8,650,123 ticks leave a rest of 10,123, which gives "1 day,
    // 0:01:41.23".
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
        // Plain char may be signed; without the cast a byte such as 0xF0 could shift to a negative
        // index into kDigits.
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

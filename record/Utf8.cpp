/*
 * Checks bytes for being text and turns arbitrary bytes into text that can be shown. One decoder
 * returns the length of the sequence at a position, or 0 for a bad one. The two checks stop at the
 * first 0 or control character, while the replacement steps over one bad byte and carries on. The
 * hex form decodes nothing.
 */
#include "record/Utf8.h"

namespace record {

namespace {

// The length of the UTF-8 sequence at `at` and its code point, or 0 when the
// bytes there are not a valid sequence (overlong forms, surrogates and code
// points past U+10FFFF included).
std::size_t Sequence(std::string_view bytes, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1Fu;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0Fu;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    // Callers keep `at` below the size, so the subtraction cannot wrap. A lead byte E2 with one
    // byte left gives 1 < 3 and returns before anything past the end is read.
    if (bytes.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    // `min` catches overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

namespace {

bool IsText(std::string_view bytes, bool breaks) {
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = Sequence(bytes, at, code);
        const bool isBreak = code == '\t' || code == '\n' || code == '\r';
        // The test is on code points, not bytes: C2 85 decodes to 0x85 and is refused, though byte
        // 85 is fine inside a longer character.
        if (length == 0 || (code < 0x20 && !(breaks && isBreak)) ||
            (code >= 0x7F && code <= 0x9F)) {
            return false;
        }
        at += length;
    }
    return true;
}

} // namespace

bool IsPrintableText(std::string_view bytes) {
    return IsText(bytes, false);
}

bool IsLogText(std::string_view bytes) {
    return IsText(bytes, true);
}

std::string ValidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t run = 0; // where the valid bytes not yet copied begin
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = Sequence(bytes, at, code);
        if (length != 0) {
            at += length;
            continue;
        }
        // For "a", FF, "b" this copies "a", adds U+FFFD and starts the next run at "b".
        text.append(bytes.substr(run, at - run));
        text += "\xEF\xBF\xBD";
        run = ++at;
    }
    text.append(bytes.substr(run));
    return text;
}

void AssignValidUtf8(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            out = ValidUtf8(bytes);
            return;
        }
    }
    out.assign(bytes);
}

std::string HexText(const unsigned char* bytes, std::size_t count, std::size_t maxBytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t shown = count < maxBytes ? count : maxBytes;
    std::string text;
    // Room for "0x", two digits per byte and the "...".
    text.reserve(2 + 2 * shown + 3);
    text += "0x";
    for (std::size_t i = 0; i < shown; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    if (shown < count) {
        text += "...";
    }
    return text;
}

} // namespace record

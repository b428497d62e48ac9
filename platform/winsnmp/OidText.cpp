#include "platform/winsnmp/OidText.h"

#include "platform/winsnmp/BerWriter.h"
#include "platform/winsnmp/Decimal.h"

namespace winsnmp {

namespace {

constexpr std::size_t kLongestArcText = 11; // "4294967295."

// Reads the decimal number at the start of `text`: digits only, no leading zero.
bool ReadNumber(std::string_view& text, std::uint64_t max, std::uint64_t& out) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    if (digits == 0 || digits > 10) {
        return false;
    }
    if (digits > 1 && text[0] == '0') {
        return false;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (value > max) {
        return false;
    }
    out = value;
    text.remove_prefix(digits);
    return true;
}

} // namespace

bool ParseOid(std::string_view text, Oid& out) {
    Oid oid;
    while (true) {
        std::uint64_t arc = 0;
        if (oid.size() >= kMaxOidLength || !ReadNumber(text, 0xFFFFFFFFu, arc)) {
            return false;
        }
        oid.push_back(static_cast<std::uint32_t>(arc));
        if (text.empty()) {
            break;
        }
        if (text[0] != '.') {
            return false;
        }
        text.remove_prefix(1);
    }
    if (!IsEncodableOid(oid)) {
        return false;
    }
    out = std::move(oid);
    return true;
}

std::size_t FormatOid(const std::uint32_t* arcs, std::size_t count, char* buffer,
                      std::size_t size) {
    if (buffer == nullptr || size == 0) {
        return std::string_view::npos;
    }
    buffer[0] = '\0';
    if (arcs == nullptr || count == 0 || count > kMaxOidLength) {
        return std::string_view::npos;
    }
    // The longest text of `count` arcs (ten digits and a dot each, the last
    // dot's place taken by the NUL) fits: written without counting room,
    // most arcs being one or two digits.
    if (size / kLongestArcText >= count) {
        char* at = buffer;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t arc = arcs[i];
            if (arc < 10) {
                *at++ = static_cast<char>('0' + arc);
            } else if (arc < 100) {
                at = WriteTwoDigits(at, arc);
            } else {
                at = WriteDecimal(at, arc);
            }
            *at++ = '.';
        }
        *--at = '\0';
        return static_cast<std::size_t>(at - buffer);
    }
    // Each arc is written straight into the buffer once it is known to fit
    // (with its dot and the final NUL).
    char* at = buffer;
    char* const last = buffer + size - 1; // where the NUL may go, at the latest
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t arc = arcs[i];
        const std::size_t digits = DecimalDigits(arc);
        if (static_cast<std::size_t>(last - at) < digits + (i > 0 ? 1 : 0)) {
            buffer[0] = '\0';
            return std::string_view::npos;
        }
        if (i > 0) {
            *at++ = '.';
        }
        at = WriteDecimal(at, arc, digits);
    }
    *at = '\0';
    return static_cast<std::size_t>(at - buffer);
}

bool ParseIpv4(std::string_view text, std::uint32_t& out) {
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text[0] != '.') {
                return false;
            }
            text.remove_prefix(1);
        }
        std::uint64_t number = 0;
        if (!ReadNumber(text, 255, number)) {
            return false;
        }
        address = (address << 8) | static_cast<std::uint32_t>(number);
    }
    if (!text.empty()) {
        return false;
    }
    out = address;
    return true;
}

} // namespace winsnmp

/*
 * Turns an SNMP value into display text in the caller's fixed buffer. RenderValue picks a helper
 * by the syntax code, and each helper ends its text with a NUL and cuts what does not fit. The
 * scale reaches just the integer syntaxes, while strings, addresses and OIDs are written without
 * it. Nothing is kept between calls.
 */
#include "core/RenderValue.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// The number in decimal, as printf's %d or %u writes it (to_chars, as the
// trap log renders every number a storm brings).
template <typename Number> void Decimal(Number number, char (&text)[kValueTextSize]) {
    *std::to_chars(text, text + sizeof text - 1, number).ptr = '\0';
}

// A scale of 0 or 1 shows the number as it is; any other divides it, in double precision.
void Signed(std::int64_t number, WORD scale, char (&text)[kValueTextSize]) {
    // Testing for 1 or less also keeps a scale of 0 away from the division below.
    if (scale <= 1) {
        Decimal(number, text);
    } else {
        // One decimal is kept, rounded: -125 with scale 10 gives "-12.5", and 7 with scale 100
        // gives "0.1".
        std::snprintf(text, sizeof text, "%.1f",
                      static_cast<double>(number) / static_cast<double>(scale));
    }
}

void Unsigned(std::uint64_t number, WORD scale, char (&text)[kValueTextSize]) {
    if (scale <= 1) {
        Decimal(number, text);
    } else {
        // A double holds integers exactly up to 2^53, so a larger 64-bit counter may lose low
        // digits here, while the unscaled branch prints each digit.
        std::snprintf(text, sizeof text, "%.1f",
                      static_cast<double>(number) / static_cast<double>(scale));
    }
}

// The bytes up to the first NUL, as many as fit.
void Octets(const smiOCTETS& octets, char (&text)[kValueTextSize]) {
    // A null pointer counts as an empty string, whatever length comes with it.
    std::size_t n = octets.ptr != nullptr ? octets.len : 0;
    if (n > sizeof text - 1) {
        n = sizeof text - 1;
    }
    if (n > 0) {
        // The search covers just the bytes that could be copied, so the data needs no NUL of its
        // own.
        const void* nul = std::memchr(octets.ptr, 0, n);
        if (nul != nullptr) {
            n = static_cast<std::size_t>(static_cast<const smiBYTE*>(nul) - octets.ptr);
        }
        std::memcpy(text, octets.ptr, n);
    }
    text[n] = '\0';
}

// An address reads as dotted decimal, one number per byte.
void Address(const smiOCTETS& octets, char (&text)[kValueTextSize]) {
    std::size_t used = 0;
    const std::size_t n = octets.ptr != nullptr ? octets.len : 0;
    for (std::size_t i = 0; i < n; ++i) {
        int written = std::snprintf(text + used, sizeof text - used, i == 0 ? "%u" : ".%u",
                                    static_cast<unsigned>(octets.ptr[i]));
        // snprintf returns the length it wanted, not what it wrote. When that does not fit, used
        // stays put and the final NUL cuts off the partial number.
        if (written < 0 || used + static_cast<std::size_t>(written) >= sizeof text) {
            break; // cut at the last whole number that fits
        }
        used += static_cast<std::size_t>(written);
    }
    text[used] = '\0';
}

void Fixed(const char* words, char (&text)[kValueTextSize]) {
    std::snprintf(text, sizeof text, "%s", words);
}

} // namespace

// The text is emptied first, so both FALSE returns leave an empty string. An unknown syntax is
// still TRUE, with a fixed text.
BOOL RenderValue(const smiVALUE* value, WORD scale, char (&text)[kValueTextSize]) {
    text[0] = '\0';
    if (value == nullptr) {
        return FALSE;
    }
    switch (value->syntax) {
    case SNMP_SYNTAX_INT:
        Signed(value->value.sNumber, scale, text);
        break;
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
        Unsigned(value->value.uNumber, scale, text);
        break;
    case SNMP_SYNTAX_CNTR64:
        // The high half is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined. With hipart 1 and lopart 5 the result is 4294967301.
        Unsigned((std::uint64_t{value->value.hNumber.hipart} << 32) | value->value.hNumber.lopart,
                 scale, text);
        break;
    case SNMP_SYNTAX_IPADDR:
        Address(value->value.string, text);
        break;
    case SNMP_SYNTAX_BITS:
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_NSAPADDR:
        Octets(value->value.string, text);
        break;
    case SNMP_SYNTAX_NULL:
        Fixed("Null", text);
        break;
    case SNMP_SYNTAX_OID: {
        char oidText[kOidTextSize];
        // A result of 0 means the OID could not be converted.
        if (SnmpOidToStr(&value->value.oid, kOidTextSize - 1, oidText) == 0) {
            return FALSE;
        }
        oidText[kOidTextSize - 1] = '\0';
        std::size_t n = std::strlen(oidText);
        // The OID buffer is larger than the text, so a dotted form of 512 to 1023 characters is
        // cut to 511 and still counts as success.
        if (n > sizeof text - 1) {
            n = sizeof text - 1;
        }
        std::memcpy(text, oidText, n);
        text[n] = '\0';
        break;
    }
    case SNMP_SYNTAX_NOSUCHOBJECT:
        Fixed("No such object", text);
        break;
    case SNMP_SYNTAX_NOSUCHINSTANCE:
        Fixed("No such instance", text);
        break;
    case SNMP_SYNTAX_ENDOFMIBVIEW:
        Fixed("End of mibview", text);
        break;
    default:
        Fixed("Unknow type value", text);
        break;
    }
    return TRUE;
}

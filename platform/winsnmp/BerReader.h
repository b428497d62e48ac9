// Strict reading of the BER subset that SNMP uses (X.690, as restricted by
// RFC 3417 section 8): single-octet tags, definite lengths of at most four
// octets, every length checked against the bytes that are left.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <cstdint>
#include <span>

namespace winsnmp {

enum class DecodeError {
    None,
    Truncated,          // a header or a length runs past the bytes left
    HighTagNumber,      // multi-octet tag; SNMP never uses one
    IndefiniteLength,   // refused by RFC 3417 section 8
    LengthTooLong,      // more than four length octets, or the reserved 0xFF
    UnexpectedTag,      // a different type where the message has a fixed one
    TrailingData,       // bytes after the end of a complete structure
    BadInteger,         // INTEGER without contents
    IntegerRange,       // an integer that does not fit its type
    BadNull,            // NULL or an exception value with contents
    BadOid,             // empty, cut off in a sub-identifier, or padded
    OidArcRange,        // a sub-identifier above 4294967295
    OidTooLong,         // more than 128 sub-identifiers
    BadIpAddress,       // an SNMPv1 trap's agent address that is not four octets
    ConstructedValue,   // a value in constructed form: no SMI type has one
    BadPduType,         // unknown PDU tag, or one this version does not carry
    BadTrapField,       // SNMPv1 trap fields that cannot be translated
    UnsupportedVersion, // SNMPv3 or any version but 1 and 2c
    BadV3Header,        // SNMPv3 msgGlobalData out of range, or privacy without authentication
    BadSecurityModel,   // an SNMPv3 security model other than the USM
    BadSecurityParams,  // USM parameters out of range: an engine ID or user over 32 octets
};

const char* ToString(DecodeError error);

using Bytes = std::span<const std::uint8_t>;

class BerReader {
public:
    explicit BerReader(Bytes bytes) : m_rest(bytes) {}

    // Takes one element: its tag and its contents. Inline, with the common
    // case (a length below 128 in one octet) first: every field of every
    // message passes here, on the receive thread and again when taken.
    DecodeError Next(std::uint8_t& tag, Bytes& contents) {
        const std::size_t size = m_rest.size();
        if (size < 2) {
            return DecodeError::Truncated;
        }
        const std::uint8_t* const at = m_rest.data();
        tag = at[0];
        if ((tag & 0x1Fu) == 0x1Fu) {
            return DecodeError::HighTagNumber;
        }
        const std::size_t length = at[1];
        if (length >= 0x80) {
            return NextLongForm(contents);
        }
        if (size - 2 < length) {
            return DecodeError::Truncated;
        }
        contents = Bytes(at + 2, length);
        m_rest = Bytes(at + 2 + length, size - 2 - length);
        return DecodeError::None;
    }

    // Takes one element that must carry `tag`.
    DecodeError Expect(std::uint8_t tag, Bytes& contents) {
        std::uint8_t actual = 0;
        const DecodeError error = Next(actual, contents);
        if (error != DecodeError::None) {
            return error;
        }
        return actual == tag ? DecodeError::None : DecodeError::UnexpectedTag;
    }

    bool Empty() const { return m_rest.empty(); }

private:
    // Next() for a first length octet of 0x80 or more, its tag already read.
    DecodeError NextLongForm(Bytes& contents);

    Bytes m_rest;
};

// `bytes` as exactly one element carrying `tag`: its contents.
inline DecodeError ExpectWhole(Bytes bytes, std::uint8_t tag, Bytes& contents) {
    BerReader reader(bytes);
    const DecodeError error = reader.Expect(tag, contents);
    if (error != DecodeError::None) {
        return error;
    }
    return reader.Empty() ? DecodeError::None : DecodeError::TrailingData;
}

// INTEGER contents as a signed number in [min, max]. Redundant leading sign
// octets are tolerated (some agents pad), the value itself must fit. Inline
// for the usual one to eight octets; DecodeSignedLong takes the rest.
DecodeError DecodeSignedLong(Bytes contents, std::int64_t min, std::int64_t max, std::int64_t& out);
inline DecodeError DecodeSigned(Bytes contents, std::int64_t min, std::int64_t max,
                                std::int64_t& out) {
    const std::size_t size = contents.size();
    if (size == 0 || size > 8) {
        return DecodeSignedLong(contents, min, max, out);
    }
    // Up to eight octets, padded or not, sign-extend to the value itself.
    std::uint64_t bits = (contents[0] & 0x80u) != 0 ? ~std::uint64_t{0} : 0;
    for (std::size_t i = 0; i < size; ++i) {
        bits = (bits << 8) | contents[i];
    }
    const auto value = static_cast<std::int64_t>(bits);
    if (value < min || value > max) {
        return DecodeError::IntegerRange;
    }
    out = value;
    return DecodeError::None;
}

// INTEGER contents of the unsigned SMI types: 0 to max. Inline for one to
// eight octets without a sign bit; DecodeUnsignedLong takes the rest.
DecodeError DecodeUnsignedLong(Bytes contents, std::uint64_t max, std::uint64_t& out);
inline DecodeError DecodeUnsigned(Bytes contents, std::uint64_t max, std::uint64_t& out) {
    const std::size_t size = contents.size();
    if (size == 0 || size > 8 || (contents[0] & 0x80u) != 0) {
        return DecodeUnsignedLong(contents, max, out);
    }
    // Non-negative and no more than eight octets: the value as it stands.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value << 8) | contents[i];
    }
    if (value > max) {
        return DecodeError::IntegerRange;
    }
    out = value;
    return DecodeError::None;
}

// OBJECT IDENTIFIER contents (X.690 section 8.19), at most 128 sub-identifiers.
DecodeError DecodeOid(Bytes contents, Oid& out);
// The same checks as DecodeOid, keeping only the number of sub-identifiers.
DecodeError CheckOid(Bytes contents, std::size_t& length);

} // namespace winsnmp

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

    // Takes one element: its tag and its contents.
    DecodeError Next(std::uint8_t& tag, Bytes& contents);
    // Takes one element that must carry `tag`.
    DecodeError Expect(std::uint8_t tag, Bytes& contents);

    bool Empty() const { return m_rest.empty(); }

private:
    Bytes m_rest;
};

// `bytes` as exactly one element carrying `tag`: its contents.
DecodeError ExpectWhole(Bytes bytes, std::uint8_t tag, Bytes& contents);

// INTEGER contents as a signed number in [min, max]. Redundant leading sign
// octets are tolerated (some agents pad), the value itself must fit.
DecodeError DecodeSigned(Bytes contents, std::int64_t min, std::int64_t max, std::int64_t& out);
// INTEGER contents of the unsigned SMI types: 0 to max.
DecodeError DecodeUnsigned(Bytes contents, std::uint64_t max, std::uint64_t& out);
// OBJECT IDENTIFIER contents (X.690 section 8.19), at most 128 sub-identifiers.
DecodeError DecodeOid(Bytes contents, Oid& out);
// The same checks as DecodeOid, keeping only the number of sub-identifiers.
DecodeError CheckOid(Bytes contents, std::size_t& length);

} // namespace winsnmp

// The SNMPv3 message (RFC 3412 section 6) with the User-based Security
// Model's parameters (RFC 3414 section 2.4) to and from bytes. The same
// discipline as the SNMPv1/v2c codec: every read checks the bytes left,
// errors are named, on any error `out` is left untouched. Authentication and
// privacy are not done here (Usm.h): the decoder says where the digest sits,
// so that it can be checked over the very bytes received.
#pragma once

#include "platform/winsnmp/BerReader.h"
#include "platform/winsnmp/SnmpModel.h"

#include <cstddef>
#include <cstdint>

namespace winsnmp {

constexpr std::uint8_t kFlagAuth = 0x01;
constexpr std::uint8_t kFlagPriv = 0x02;
constexpr std::uint8_t kFlagReportable = 0x04;
constexpr std::int32_t kSecurityModelUsm = 3;
constexpr std::size_t kMaxEngineId = 32; // RFC 3411 SnmpEngineID
constexpr std::size_t kMinEngineId = 5;
constexpr std::size_t kMaxUserName = 32; // RFC 3414 usmUserName
constexpr std::int32_t kMinMaxSize = 484;

struct UsmParameters {
    Octets engineId; // msgAuthoritativeEngineID
    std::int32_t engineBoots = 0;
    std::int32_t engineTime = 0;
    Octets userName;
    Octets authParameters; // the digest, or zeros while it is computed
    Octets privParameters; // the salt
    bool operator==(const UsmParameters&) const = default;
};

struct ScopedPdu {
    Octets contextEngineId;
    Octets contextName;
    Pdu pdu;
    bool operator==(const ScopedPdu&) const = default;
};

struct V3Message {
    std::int32_t msgId = 0;
    std::int32_t maxSize = 65507;
    std::uint8_t flags = 0;
    std::int32_t securityModel = kSecurityModelUsm;
    UsmParameters usm;
    // With kFlagPriv: the encryptedPDU as received or to be sent; without:
    // the plaintext scopedPDU.
    Octets encrypted;
    ScopedPdu scoped;
    bool operator==(const V3Message&) const = default;
};

// Whether the datagram claims to be SNMPv3: a SEQUENCE whose first element
// is INTEGER 3. Cheap; the intake uses it to choose the decoder.
bool IsV3Datagram(Bytes datagram);

// The whole message. `authOffset` is where msgAuthenticationParameters'
// contents start in `datagram` (their length is out.usm.authParameters'),
// for the digest check. The scopedPDU is decoded only when it travels in
// the clear; else its bytes are in out.encrypted.
DecodeError DecodeV3Message(Bytes datagram, V3Message& out, std::size_t& authOffset);

// A scopedPDU. A decrypted one may be followed by padding (CBC-DES pads to
// its block), which `allowPadding` lets through.
DecodeError DecodeScopedPdu(Bytes bytes, bool allowPadding, ScopedPdu& out);
bool EncodeScopedPdu(const ScopedPdu& scoped, Octets& out);

// The message with msgData = `data`: the encryptedPDU (an OCTET STRING of
// it) with kFlagPriv, else the encoded scopedPDU as it is. `authOffset` as
// for decoding. False when the result would be over kMaxDatagram.
bool EncodeV3Message(const V3Message& message, const Octets& data, Octets& out,
                     std::size_t& authOffset);

} // namespace winsnmp

// The User-based Security Model's work on one message (RFC 3414 sections
// 3.1 and 3.2, RFC 3826, RFC 7860): the digest over the whole message, the
// scopedPDU's encryption, and their checks on what arrives. Stateless: the
// keys and the engine's clock come from the caller (V3Engine).
#pragma once

#include "platform/winsnmp/UsmKeys.h"
#include "platform/winsnmp/V3Message.h"

#include <cstdint>

namespace winsnmp {

// What went wrong, in the terms of the usmStats counters.
enum class UsmError { None, WrongDigest, DecryptionError, Malformed };

struct UsmProtocols {
    SnmpAuthProtocol auth = SnmpAuthProtocol::None;
    SnmpPrivProtocol priv = SnmpPrivProtocol::None;
};

// Whether the digest in `datagram` (at `authOffset`, as DecodeV3Message
// found it) is the HMAC of the message under `authKey`. A digest of the
// wrong length never is.
bool VerifyDigest(Bytes datagram, std::size_t authOffset, std::size_t digestLength,
                  SnmpAuthProtocol auth, const KeyBytes& authKey);

// Decrypts message.encrypted into message.scoped. A salt that is not 8
// octets, ciphertext that DES cannot take, or plaintext that is no
// well-formed scopedPDU is a DecryptionError.
UsmError DecryptScopedPdu(V3Message& message, SnmpPrivProtocol priv, const KeyBytes& privKey);

// Makes the datagram: encrypts message.scoped (with `salt` as
// privParameters: 8 octets) when message.flags has kFlagPriv, and writes the
// digest when it has kFlagAuth. False when the message cannot be encoded or
// OpenSSL fails.
bool ProtectMessage(V3Message message, UsmProtocols protocols, const LocalKeys* keys,
                    std::uint64_t salt, Octets& out);

} // namespace winsnmp

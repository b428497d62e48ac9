/*
 * Turns a V3Message into a protected datagram, and checks and opens one that has arrived. On the
 * way out ProtectMessage encodes the scopedPDU, encrypts it, encodes the message around it and
 * writes the digest last, because the digest covers the ciphertext. On the way in the order is
 * reversed: VerifyDigest works on the raw datagram, then DecryptScopedPdu on the decoded message.
 * Both directions take key and IV from MakeIv, so a change there has to suit both.
 */
#include "platform/winsnmp/Usm.h"

#include <algorithm>

namespace winsnmp {

namespace {

bool Digest(SnmpAuthProtocol auth, const KeyBytes& key, crypto::Span message, Octets& out) {
    crypto::Digest digest = crypto::Digest::MD5;
    return DigestOf(auth, digest) && crypto::Hmac(digest, key.View(), message, out);
}

void PutBigEndian32(Octets& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// RFC 3826 section 3.1.2.1: boots, time and the salt; for DES (RFC 3414
// section 8.1.1.1) the pre-IV, the key's second half, XOR the salt.
bool MakeIv(const V3Message& message, SnmpPrivProtocol priv, const KeyBytes& privKey, Octets& key,
            Octets& iv) {
    const Octets& salt = message.usm.privParameters;
    const Octets& material = privKey.Bytes();
    // The size check keeps material[8 + i] in range for DES. With None an empty key passes it, and
    // Crypt then fails because there is no AES cipher for a key of 0 octets.
    if (salt.size() != 8 || material.size() != PrivKeyLength(priv)) {
        return false;
    }
    if (priv == SnmpPrivProtocol::DES) {
        key.assign(material.begin(), material.begin() + 8);
        iv.resize(8);
        for (std::size_t i = 0; i < 8; ++i) {
            iv[i] = static_cast<std::uint8_t>(material[8 + i] ^ salt[i]);
        }
        return true;
    }
    key = material;
    iv.clear();
    // Boots 5 and time 300 give 00 00 00 05 00 00 01 2c, and the salt fills the IV up to 16
    // octets. The values are those in the message, so the receiver builds the same IV.
    PutBigEndian32(iv, static_cast<std::uint32_t>(message.usm.engineBoots));
    PutBigEndian32(iv, static_cast<std::uint32_t>(message.usm.engineTime));
    iv.insert(iv.end(), salt.begin(), salt.end());
    return true;
}

bool Crypt(bool encrypt, SnmpPrivProtocol priv, const Octets& key, const Octets& iv,
           crypto::Span in, Octets& out) {
    return priv == SnmpPrivProtocol::DES ? crypto::DesCbc(encrypt, key, iv, in, out)
                                         : crypto::AesCfb(encrypt, key, iv, in, out);
}

} // namespace

bool VerifyDigest(Bytes datagram, std::size_t authOffset, std::size_t digestLength,
                  SnmpAuthProtocol auth, const KeyBytes& authKey) {
    const std::size_t expected = MacLength(auth);
    // The offset is compared first, since the subtraction would wrap around if it lay past the
    // end. With 100 octets and offset 90, 10 are left, too few for MD5's 12.
    if (expected == 0 || digestLength != expected || authOffset > datagram.size() ||
        datagram.size() - authOffset < expected) {
        return false;
    }
    // The HMAC was made with the digest field zeroed, so it is zeroed here too, in a copy because
    // the received digest is still to be compared.
    Octets copy(datagram.begin(), datagram.end());
    std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(authOffset), expected, 0);
    Octets mac;
    if (!Digest(auth, authKey, copy, mac) || mac.size() < expected) {
        return false;
    }
    return crypto::SameBytes(crypto::Span(mac.data(), expected),
                             datagram.subspan(authOffset, expected));
}

UsmError DecryptScopedPdu(V3Message& message, SnmpPrivProtocol priv, const KeyBytes& privKey) {
    Octets key;
    Octets iv;
    if (!MakeIv(message, priv, privKey, key, iv)) {
        crypto::Wipe(key);
        return UsmError::DecryptionError;
    }
    Octets plain;
    const bool ok = Crypt(false, priv, key, iv, message.encrypted, plain);
    crypto::Wipe(key);
    if (!ok) {
        return UsmError::DecryptionError;
    }
    ScopedPdu scoped;
    const DecodeError error = DecodeScopedPdu(plain, true, scoped);
    crypto::Wipe(plain);
    if (error != DecodeError::None) {
        return UsmError::DecryptionError;
    }
    // Reached after decoding succeeded; on an error message.scoped keeps what it had.
    message.scoped = std::move(scoped);
    return UsmError::None;
}

// Takes the message by value because it fills in privParameters and authParameters. `out` is
// assigned last, so it is unchanged when the result is false.
bool ProtectMessage(V3Message message, UsmProtocols protocols, const LocalKeys* keys,
                    std::uint64_t salt, Octets& out) {
    const bool auth = (message.flags & kFlagAuth) != 0;
    const bool priv = (message.flags & kFlagPriv) != 0;
    if ((auth || priv) && keys == nullptr) {
        return false;
    }
    Octets data;
    if (!EncodeScopedPdu(message.scoped, data)) {
        return false;
    }
    if (priv) {
        message.usm.privParameters.clear();
        for (int shift = 56; shift >= 0; shift -= 8) {
            message.usm.privParameters.push_back(static_cast<std::uint8_t>(salt >> shift));
        }
        if (protocols.priv == SnmpPrivProtocol::DES) {
            // 13 octets become (13 + 7) / 8 * 8 = 16, and 16 stay 16.
            data.resize((data.size() + 7) / 8 * 8,
                        0); // CBC's blocks; the receiver ignores the rest
        }
        Octets key;
        Octets iv;
        Octets encrypted;
        const bool ok = MakeIv(message, protocols.priv, keys->priv, key, iv) &&
                        Crypt(true, protocols.priv, key, iv, data, encrypted);
        crypto::Wipe(key);
        crypto::Wipe(data);
        if (!ok) {
            return false;
        }
        data = std::move(encrypted);
    }
    const std::size_t macLength = auth ? MacLength(protocols.auth) : 0;
    if (auth && macLength == 0) {
        return false;
    }
    // Zeros of the final length hold the digest's place: the HMAC is taken over them, and copying
    // the digest in later shifts nothing.
    message.usm.authParameters.assign(macLength, 0);
    Octets bytes;
    std::size_t offset = 0;
    if (!EncodeV3Message(message, data, bytes, offset)) {
        return false;
    }
    if (auth) {
        Octets mac;
        if (!Digest(protocols.auth, keys->auth, bytes, mac) || mac.size() < macLength) {
            return false;
        }
        std::copy_n(mac.begin(), macLength, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    out = std::move(bytes);
    return true;
}

} // namespace winsnmp

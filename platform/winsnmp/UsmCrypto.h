// The digests, HMACs and ciphers that the User-based Security Model needs,
// all from OpenSSL 3's libcrypto through EVP: nothing here computes a digest
// or a cipher by itself. DES lives in OpenSSL's legacy provider, which is
// loaded once, explicitly, into a library context of its own, so the rest
// of the program keeps OpenSSL's defaults.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace winsnmp::crypto {

using Span = std::span<const std::uint8_t>;

enum class Digest { MD5, SHA1, SHA224, SHA256, SHA384, SHA512 };

std::size_t DigestSize(Digest digest);

// An incremental digest, for the passphrase's megabyte (RFC 3414 A.2).
class Hasher {
public:
    explicit Hasher(Digest digest);
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    bool Ok() const { return m_ok; }
    void Update(Span data);
    // False when OpenSSL failed anywhere on the way; `out` is then empty.
    bool Final(Octets& out);

private:
    struct Context;
    Context* m_context = nullptr;
    bool m_ok = false;
};

bool Hash(Digest digest, Span data, Octets& out);

// HMAC of `data` under `key`, the whole digest (callers truncate).
bool Hmac(Digest digest, Span key, Span data, Octets& out);

// CFB128-AES with a 16, 24 or 32 octet key and a 16 octet IV; any length.
bool AesCfb(bool encrypt, Span key, Span iv, Span in, Octets& out);

// CBC-DES with an 8 octet key and IV; `in` a multiple of 8 octets, no padding
// added or taken (the USM pads itself).
bool DesCbc(bool encrypt, Span key, Span iv, Span in, Octets& out);

// Whether DES can be had: the legacy provider loads and has DES-CBC. The
// text says why not, for the operator.
bool DesAvailable();
std::string DesMissingText();

// Random octets from OpenSSL's generator (salts, engine IDs).
bool RandomBytes(std::span<std::uint8_t> out);

// Overwrites with OPENSSL_cleanse, then empties.
void Wipe(Octets& bytes);

// Whether two byte strings are equal, in time that does not depend on where
// they differ.
bool SameBytes(Span a, Span b);

} // namespace winsnmp::crypto

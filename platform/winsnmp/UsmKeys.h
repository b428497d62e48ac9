// Keys of the User-based Security Model: a passphrase made into a key
// (RFC 3414 A.2, with the SHA-2 digests of RFC 7860), that key localised to
// an engine ID, and the privacy keys cut from (or, for AES-192/AES-256,
// extended from) the localised key, as net-snmp's -x AES-192/AES-256 do
// (the key extension of draft-blumenthal-aes-usm: Kul || H(Kul) || ...).
// Making a key from a passphrase hashes a megabyte, so it is done once per
// passphrase, and localising once per engine (UsmKeyCache), never per message.
#pragma once

#include "platform/winsnmp/SnmpSecurity.h"
#include "platform/winsnmp/UsmCrypto.h"

#include <cstddef>
#include <list>
#include <utility>

namespace winsnmp {

// Octets that are key material: wiped when destroyed or replaced.
class KeyBytes {
public:
    KeyBytes() = default;
    explicit KeyBytes(Octets bytes) : m_bytes(std::move(bytes)) {}
    KeyBytes(const KeyBytes& other) : m_bytes(other.m_bytes) {}
    KeyBytes(KeyBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) {
        other.m_bytes.clear();
    }
    KeyBytes& operator=(const KeyBytes& other);
    KeyBytes& operator=(KeyBytes&& other) noexcept;
    ~KeyBytes() { crypto::Wipe(m_bytes); }

    const Octets& Bytes() const { return m_bytes; }
    crypto::Span View() const { return m_bytes; }
    bool Empty() const { return m_bytes.empty(); }

private:
    Octets m_bytes;
};

bool DigestOf(SnmpAuthProtocol auth, crypto::Digest& out);
// The length of msgAuthenticationParameters: 12 for MD5 and SHA-1, 16, 24,
// 32, 48 for SHA-224/256/384/512 (RFC 7860 section 4.2.2). 0 for None.
std::size_t MacLength(SnmpAuthProtocol auth);
// The privacy key's length: 16 for DES (key and pre-IV), 16, 24, 32 for AES.
std::size_t PrivKeyLength(SnmpPrivProtocol priv);

// Ku: the passphrase made into a key. False on an empty passphrase.
bool PassphraseToKey(crypto::Digest digest, crypto::Span passphrase, KeyBytes& out);
// Kul = H(Ku || engineID || Ku).
bool LocalizeKey(crypto::Digest digest, crypto::Span ku, crypto::Span engineId, KeyBytes& out);
// The localised privacy key made to `priv`'s length: cut, or extended with
// the digest of what it is so far until long enough.
bool PrivacyKey(crypto::Digest digest, SnmpPrivProtocol priv, const KeyBytes& localized,
                KeyBytes& out);

struct LocalKeys {
    KeyBytes auth; // localised authentication key
    KeyBytes priv; // privacy key at its protocol's length
};

// One user's keys: Ku made once from the passphrases, localised keys kept
// for the engines most recently used (least recently used goes first).
class UsmKeyCache {
public:
    static constexpr std::size_t kMaxEngines = 64;

    // Makes Ku from the passphrases (which may be empty for the levels that
    // do not use them). False when a needed one cannot be made.
    bool Configure(const SnmpSecurity& security);
    // The keys localised to `engineId`, made on first use.
    const LocalKeys* KeysFor(const Octets& engineId);
    std::size_t Engines() const { return m_engines.size(); }

private:
    SnmpSecurity m_settings; // protocols only: the passphrases are dropped once made into keys
    crypto::Digest m_digest = crypto::Digest::MD5;
    KeyBytes m_authKu;
    KeyBytes m_privKu;
    std::list<std::pair<Octets, LocalKeys>> m_engines; // most recent first
};

} // namespace winsnmp

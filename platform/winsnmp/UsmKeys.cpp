/*
 * Makes the keys that sign and encrypt messages, in three steps: passphrase to Ku, Ku to a key
 * localised to one engine, and for privacy a cut or extension to the cipher's length. UsmKeyCache
 * runs the slow first step in Configure and the other two in KeysFor, the first time an engine is
 * asked for. The privacy key goes through the same digest as the authentication key. Key material
 * is held in KeyBytes, which wipes it when it is replaced or destroyed.
 */
#include "platform/winsnmp/UsmKeys.h"

#include <openssl/crypto.h>

namespace winsnmp {

KeyBytes& KeyBytes::operator=(const KeyBytes& other) {
    if (this != &other) {
        // Wiped first, because the assignment may free the old buffer as it is. Without the self
        // test this would empty the source as well.
        crypto::Wipe(m_bytes);
        m_bytes = other.m_bytes;
    }
    return *this;
}

KeyBytes& KeyBytes::operator=(KeyBytes&& other) noexcept {
    if (this != &other) {
        crypto::Wipe(m_bytes);
        // After the wipe m_bytes is empty, so the swap leaves `other` empty and makes no second
        // copy of the key.
        m_bytes.swap(other.m_bytes);
    }
    return *this;
}

bool DigestOf(SnmpAuthProtocol auth, crypto::Digest& out) {
    switch (auth) {
    case SnmpAuthProtocol::MD5:
        out = crypto::Digest::MD5;
        return true;
    case SnmpAuthProtocol::SHA:
        out = crypto::Digest::SHA1;
        return true;
    case SnmpAuthProtocol::SHA224:
        out = crypto::Digest::SHA224;
        return true;
    case SnmpAuthProtocol::SHA256:
        out = crypto::Digest::SHA256;
        return true;
    case SnmpAuthProtocol::SHA384:
        out = crypto::Digest::SHA384;
        return true;
    case SnmpAuthProtocol::SHA512:
        out = crypto::Digest::SHA512;
        return true;
    case SnmpAuthProtocol::None:
        // `out` is left as it was, so callers must test the result before using it.
        return false;
    }
    return false;
}

std::size_t MacLength(SnmpAuthProtocol auth) {
    switch (auth) {
    case SnmpAuthProtocol::MD5:
    case SnmpAuthProtocol::SHA:
        return 12;
    case SnmpAuthProtocol::SHA224:
        return 16;
    case SnmpAuthProtocol::SHA256:
        return 24;
    case SnmpAuthProtocol::SHA384:
        return 32;
    case SnmpAuthProtocol::SHA512:
        return 48;
    case SnmpAuthProtocol::None:
        // 0 stands for no digest; VerifyDigest and ProtectMessage both refuse to work with it.
        return 0;
    }
    return 0;
}

std::size_t PrivKeyLength(SnmpPrivProtocol priv) {
    switch (priv) {
    case SnmpPrivProtocol::DES:
    case SnmpPrivProtocol::AES:
        return 16;
    case SnmpPrivProtocol::AES192:
        return 24;
    case SnmpPrivProtocol::AES256:
        return 32;
    case SnmpPrivProtocol::None:
        return 0;
    }
    return 0;
}

bool PassphraseToKey(crypto::Digest digest, crypto::Span passphrase, KeyBytes& out) {
    // An empty passphrase would make the modulo below divide by zero.
    if (passphrase.empty()) {
        return false;
    }
    // RFC 3414 A.2.1: the digest of the passphrase repeated to fill 2^20 octets.
    constexpr std::size_t kStream = 1u << 20;
    constexpr std::size_t kChunk = 64;
    std::uint8_t chunk[kChunk];
    crypto::Hasher hasher(digest);
    std::size_t index = 0;
    for (std::size_t count = 0; count < kStream; count += kChunk) {
        for (std::uint8_t& octet : chunk) {
            // index runs on across chunks, so the repetition has no seam: with 10 octets of
            // passphrase the second chunk starts at octet 64 % 10 = 4. 16384 chunks of 64 make up
            // the stream.
            octet = passphrase[index++ % passphrase.size()];
        }
        hasher.Update(chunk);
    }
    // The chunk holds the passphrase in clear, on the stack.
    OPENSSL_cleanse(chunk, sizeof chunk);
    Octets ku;
    if (!hasher.Final(ku)) {
        return false;
    }
    out = KeyBytes(std::move(ku));
    return true;
}

bool LocalizeKey(crypto::Digest digest, crypto::Span ku, crypto::Span engineId, KeyBytes& out) {
    crypto::Hasher hasher(digest);
    hasher.Update(ku);
    hasher.Update(engineId);
    hasher.Update(ku);
    Octets kul;
    if (!hasher.Final(kul)) {
        return false;
    }
    out = KeyBytes(std::move(kul));
    return true;
}

bool PrivacyKey(crypto::Digest digest, SnmpPrivProtocol priv, const KeyBytes& localized,
                KeyBytes& out) {
    const std::size_t length = PrivKeyLength(priv);
    if (length == 0 || localized.Empty()) {
        return false;
    }
    Octets key = localized.Bytes();
    // AES-256 with SHA-1 has 20 octets, grows to 40 and is cut to 32. DES with SHA-1 skips the
    // loop and is cut from 20 to 16.
    while (key.size() < length) {
        Octets more;
        if (!crypto::Hash(digest, key, more)) {
            crypto::Wipe(key);
            return false;
        }
        key.insert(key.end(), more.begin(), more.end());
        crypto::Wipe(more);
    }
    // Cut in place: no copy of the longer key is left behind.
    OPENSSL_cleanse(key.data() + length, key.size() - length);
    key.resize(length);
    out = KeyBytes(std::move(key));
    return true;
}

bool UsmKeyCache::Configure(const SnmpSecurity& security) {
    // Localised keys come from the old Ku, so they must go with it. The settings are then copied
    // field by field to leave the passphrases out.
    m_engines.clear();
    m_authKu = KeyBytes();
    m_privKu = KeyBytes();
    m_settings = SnmpSecurity();
    m_settings.version = security.version;
    m_settings.user = security.user;
    m_settings.level = security.level;
    m_settings.auth = security.auth;
    m_settings.priv = security.priv;
    m_settings.context = security.context;
    if (security.level == SnmpSecurityLevel::NoAuthNoPriv) {
        return true;
    }
    if (!DigestOf(security.auth, m_digest) ||
        !PassphraseToKey(m_digest, {security.authPassphrase.Data(), security.authPassphrase.Size()},
                         m_authKu)) {
        // m_settings already has the new level here while a Ku may be empty. The caller must not
        // ask for keys after a false result; V3Engine sees to that through m_problem.
        return false;
    }
    if (security.level == SnmpSecurityLevel::AuthPriv) {
        return PrivKeyLength(security.priv) != 0 &&
               PassphraseToKey(m_digest,
                               {security.privPassphrase.Data(), security.privPassphrase.Size()},
                               m_privKu);
    }
    return true;
}

const LocalKeys* UsmKeyCache::KeysFor(const Octets& engineId) {
    for (auto it = m_engines.begin(); it != m_engines.end(); ++it) {
        if (it->first == engineId) {
            // splice relinks the node without copying keys, so pointers handed out earlier stay
            // good. A pointer lasts until its engine is pushed out or Configure runs.
            m_engines.splice(m_engines.begin(), m_engines, it);
            return &m_engines.front().second;
        }
    }
    // At NoAuthNoPriv both keys stay empty, yet the result is not null, so null means that a key
    // could not be made.
    LocalKeys keys;
    if (m_settings.level != SnmpSecurityLevel::NoAuthNoPriv) {
        if (!LocalizeKey(m_digest, m_authKu.View(), engineId, keys.auth)) {
            return nullptr;
        }
    }
    if (m_settings.level == SnmpSecurityLevel::AuthPriv) {
        KeyBytes localized;
        if (!LocalizeKey(m_digest, m_privKu.View(), engineId, localized) ||
            !PrivacyKey(m_digest, m_settings.priv, localized, keys.priv)) {
            return nullptr;
        }
    }
    // Room is made before adding, which keeps the list at kMaxEngines. The last entry is the one
    // unused for longest.
    if (m_engines.size() >= kMaxEngines) {
        m_engines.pop_back();
    }
    m_engines.emplace_front(engineId, std::move(keys));
    return &m_engines.front().second;
}

} // namespace winsnmp

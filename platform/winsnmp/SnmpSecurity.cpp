/*
 * Keeps the process-wide SNMP security settings and the last SNMPv3 failure of each session, and
 * supplies the self-wiping secret buffer and the text names of the settings. SnmpConfigureSecurity
 * replaces the settings and raises a version number under one lock, so a holder of a copy can
 * compare SecurityVersion and fetch the settings again only when it has moved. The protocol
 * version is mirrored in an atomic that is read without the lock. Failures live in a separate book
 * under a lock of its own.
 */
#include "platform/winsnmp/SnmpSecurity.h"

#include "platform/winsnmp/V3Failures.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>

SnmpSecret::SnmpSecret(std::string_view text)
    : SnmpSecret(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) {}

SnmpSecret::SnmpSecret(const std::uint8_t* data, std::size_t size) {
    // One allocation of the full size comes before the copy, so the vector does not grow and leave
    // a partial secret behind in a freed block.
    m_bytes.reserve(size);
    m_bytes.assign(data, data + size);
}

SnmpSecret::SnmpSecret(const SnmpSecret& other) : SnmpSecret(other.Data(), other.Size()) {}

// The block itself changes hands, so no second copy of the secret arises that would need wiping.
SnmpSecret::SnmpSecret(SnmpSecret&& other) noexcept : m_bytes(std::move(other.m_bytes)) {
    other.m_bytes.clear();
}

SnmpSecret& SnmpSecret::operator=(const SnmpSecret& other) {
    if (this != &other) {
        // The old bytes are wiped before the new ones arrive. Assigning straight over them could
        // free the old block unwiped, or leave a tail: an 8-byte secret over a 12-byte one would
        // keep 4 old bytes past the size, where Clear does not reach. The self-check above matters
        // because Clear would otherwise destroy the source.
        Clear();
        m_bytes.reserve(other.Size());
        m_bytes.assign(other.m_bytes.begin(), other.m_bytes.end());
    }
    return *this;
}

SnmpSecret& SnmpSecret::operator=(SnmpSecret&& other) noexcept {
    if (this != &other) {
        // Clearing first means the swap hands `other` an empty vector, not this object's old
        // secret.
        Clear();
        m_bytes.swap(other.m_bytes);
    }
    return *this;
}

SnmpSecret::~SnmpSecret() {
    Clear();
}

void SnmpSecret::Clear() {
    if (!m_bytes.empty()) {
        // OPENSSL_cleanse is used because the compiler may drop a plain memset on memory about to
        // be freed.
        OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    }
    // Give the block back too: an empty secret holds no memory that once had a passphrase.
    std::vector<std::uint8_t>().swap(m_bytes);
}

bool SnmpSecret::operator==(const SnmpSecret& other) const {
    // The sizes must match first, as CRYPTO_memcmp reads the same number of bytes from both sides.
    // Its running time does not depend on where the contents differ.
    return m_bytes.size() == other.m_bytes.size() &&
           CRYPTO_memcmp(m_bytes.data(), other.m_bytes.data(), m_bytes.size()) == 0;
}

namespace {

// Guards g_security and g_securityVersion together. g_version is written under it too, but read
// without it.
std::mutex g_securityLock;
SnmpSecurity g_security;
// Starts at 1, so a holder that begins with 0 finds a difference at its first comparison and loads
// the settings.
std::uint64_t g_securityVersion = 1;
std::atomic<SnmpVersionSetting> g_version{SnmpVersionSetting::V2c};

// One entry for each session, the latest failure only. The serial runs across all sessions, so the
// same failure happening again can be told from the one already seen.
struct FailureBook {
    std::mutex lock;
    std::map<std::uint32_t, SnmpV3Failure> last;
    std::uint64_t serial = 0;
};
FailureBook& failures() {
    // Built on the first call, which the language makes thread-safe, so it is ready even for a
    // caller that runs during static initialisation.
    static FailureBook book;
    return book;
}

// Compares without regard to case. The size test comes first because std::equal reads as many
// characters from `b` as `a` has; the casts are needed because tolower is undefined for negative
// char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The whole name must match, and `out` is left alone when none does.
template <typename Enum, std::size_t N>
bool ParseName(std::string_view text, const std::pair<const char*, Enum> (&names)[N], Enum& out) {
    for (const auto& [name, value] : names) {
        if (SameName(text, name)) {
            out = value;
            return true;
        }
    }
    return false;
}

} // namespace

void SnmpConfigureSecurity(const SnmpSecurity& security) {
    const std::lock_guard lock(g_securityLock);
    g_security = security;
    // Raised even when the new settings equal the old ones; holders then merely reload once more.
    ++g_securityVersion;
    g_version.store(security.version);
}

// Returns a copy made under the lock, so a later reconfiguration cannot change it while the caller
// reads it.
SnmpSecurity SnmpGetSecurity() {
    const std::lock_guard lock(g_securityLock);
    return g_security;
}

// Reading does not use the entry up: it stays until it is overwritten or erased. `failure` is
// untouched when the session has none.
bool SnmpGetV3Failure(std::uint32_t session, SnmpV3Failure& failure) {
    FailureBook& book = failures();
    const std::lock_guard lock(book.lock);
    const auto it = book.last.find(session);
    if (it == book.last.end()) {
        return false;
    }
    failure = it->second;
    return true;
}

void SnmpClearV3Failure(std::uint32_t session) {
    FailureBook& book = failures();
    const std::lock_guard lock(book.lock);
    // Erasing a session without an entry does nothing. The serial is not reset, so the next
    // failure still gets a higher number than those before.
    book.last.erase(session);
}

const char* SnmpVersionName(SnmpVersionSetting version) {
    switch (version) {
    case SnmpVersionSetting::V1:
        return "1";
    case SnmpVersionSetting::V2c:
        return "2c";
    case SnmpVersionSetting::V3:
        return "3";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

const char* SnmpSecurityLevelName(SnmpSecurityLevel level) {
    switch (level) {
    case SnmpSecurityLevel::NoAuthNoPriv:
        return "noAuthNoPriv";
    case SnmpSecurityLevel::AuthNoPriv:
        return "authNoPriv";
    case SnmpSecurityLevel::AuthPriv:
        return "authPriv";
    }
    return "?";
}

// Apart from "none", the names given here are read back by SnmpParseAuthProtocol to the same
// value.
const char* SnmpAuthProtocolName(SnmpAuthProtocol auth) {
    switch (auth) {
    case SnmpAuthProtocol::None:
        return "none";
    case SnmpAuthProtocol::MD5:
        return "MD5";
    case SnmpAuthProtocol::SHA:
        return "SHA";
    case SnmpAuthProtocol::SHA224:
        return "SHA-224";
    case SnmpAuthProtocol::SHA256:
        return "SHA-256";
    case SnmpAuthProtocol::SHA384:
        return "SHA-384";
    case SnmpAuthProtocol::SHA512:
        return "SHA-512";
    }
    return "?";
}

const char* SnmpPrivProtocolName(SnmpPrivProtocol priv) {
    switch (priv) {
    case SnmpPrivProtocol::None:
        return "none";
    case SnmpPrivProtocol::DES:
        return "DES";
    case SnmpPrivProtocol::AES:
        return "AES";
    case SnmpPrivProtocol::AES192:
        return "AES-192";
    case SnmpPrivProtocol::AES256:
        return "AES-256";
    }
    return "?";
}

bool SnmpParseVersion(std::string_view text, SnmpVersionSetting& out) {
    static const std::pair<const char*, SnmpVersionSetting> kNames[] = {
        {"1", SnmpVersionSetting::V1},
        {"2c", SnmpVersionSetting::V2c},
        {"3", SnmpVersionSetting::V3}};
    return ParseName(text, kNames, out);
}

bool SnmpParseSecurityLevel(std::string_view text, SnmpSecurityLevel& out) {
    // Each level has a full name, a short form and a digit, so "authPriv", "AP" and "3" all give
    // AuthPriv.
    static const std::pair<const char*, SnmpSecurityLevel> kNames[] = {
        {"noAuthNoPriv", SnmpSecurityLevel::NoAuthNoPriv},
        {"nanp", SnmpSecurityLevel::NoAuthNoPriv},
        {"1", SnmpSecurityLevel::NoAuthNoPriv},
        {"authNoPriv", SnmpSecurityLevel::AuthNoPriv},
        {"anp", SnmpSecurityLevel::AuthNoPriv},
        {"2", SnmpSecurityLevel::AuthNoPriv},
        {"authPriv", SnmpSecurityLevel::AuthPriv},
        {"ap", SnmpSecurityLevel::AuthPriv},
        {"3", SnmpSecurityLevel::AuthPriv}};
    return ParseName(text, kNames, out);
}

bool SnmpParseAuthProtocol(std::string_view text, SnmpAuthProtocol& out) {
    static const std::pair<const char*, SnmpAuthProtocol> kNames[] = {
        {"MD5", SnmpAuthProtocol::MD5},        {"SHA", SnmpAuthProtocol::SHA},
        {"SHA1", SnmpAuthProtocol::SHA},       {"SHA-1", SnmpAuthProtocol::SHA},
        {"SHA-224", SnmpAuthProtocol::SHA224}, {"SHA224", SnmpAuthProtocol::SHA224},
        {"SHA-256", SnmpAuthProtocol::SHA256}, {"SHA256", SnmpAuthProtocol::SHA256},
        {"SHA-384", SnmpAuthProtocol::SHA384}, {"SHA384", SnmpAuthProtocol::SHA384},
        {"SHA-512", SnmpAuthProtocol::SHA512}, {"SHA512", SnmpAuthProtocol::SHA512}};
    return ParseName(text, kNames, out);
}

bool SnmpParsePrivProtocol(std::string_view text, SnmpPrivProtocol& out) {
    // "AES" without a length means the 128-bit form, the same value as "AES128" and "AES-128".
    // "none" is not in the table and is refused.
    static const std::pair<const char*, SnmpPrivProtocol> kNames[] = {
        {"DES", SnmpPrivProtocol::DES},        {"AES", SnmpPrivProtocol::AES},
        {"AES128", SnmpPrivProtocol::AES},     {"AES-128", SnmpPrivProtocol::AES},
        {"AES-192", SnmpPrivProtocol::AES192}, {"AES192", SnmpPrivProtocol::AES192},
        {"AES-256", SnmpPrivProtocol::AES256}, {"AES256", SnmpPrivProtocol::AES256}};
    return ParseName(text, kNames, out);
}

// Adds only the protocols that the level uses, and no passphrase. User "ops" with AuthPriv, SHA256
// and AES gives "SNMPv3, user ops, authPriv SHA-256/AES"; with AuthNoPriv the "/AES" is left off.
std::string SnmpDescribeSecurity(const SnmpSecurity& security) {
    switch (security.version) {
    case SnmpVersionSetting::V1:
        return "SNMPv1";
    case SnmpVersionSetting::V2c:
        return "SNMPv2c";
    case SnmpVersionSetting::V3:
        break;
    }
    std::string text =
        "SNMPv3, user " + security.user + ", " + SnmpSecurityLevelName(security.level);
    if (security.level != SnmpSecurityLevel::NoAuthNoPriv) {
        text += ' ';
        text += SnmpAuthProtocolName(security.auth);
    }
    if (security.level == SnmpSecurityLevel::AuthPriv) {
        text += '/';
        text += SnmpPrivProtocolName(security.priv);
    }
    return text;
}

namespace winsnmp {

// This and SnmpGetSecurity lock separately, so read the number before the settings. A change in
// between then costs one extra reload; in the reverse order, old settings would be held under the
// new number.
std::uint64_t SecurityVersion() {
    const std::lock_guard lock(g_securityLock);
    return g_securityVersion;
}

SnmpVersionSetting ConfiguredVersion() {
    // Relaxed order is enough for a single value through which no other data is published. A
    // caller that needs the version to match the other settings takes it from SnmpGetSecurity.
    return g_version.load(std::memory_order_relaxed);
}

// Builds the sentence from its arguments alone and takes no lock, which lets RecordV3Failure call
// it while holding the book's lock.
std::string V3FailureText(SnmpV3FailureKind kind, const std::string& user) {
    const std::string who = "SNMPv3 user \"" + user + "\"";
    switch (kind) {
    case SnmpV3FailureKind::None:
        return {};
    case SnmpV3FailureKind::UnknownUser:
        return "The agent does not know the " + who + ".";
    case SnmpV3FailureKind::WrongDigest:
        return "The agent refused the authentication of " + who +
               ": the authentication passphrase or protocol is wrong.";
    case SnmpV3FailureKind::NotInTimeWindow:
        return "The agent refused the messages of " + who +
               " as outside its time window, even after resynchronisation.";
    case SnmpV3FailureKind::DecryptionError:
        return "The agent could not decrypt the messages of " + who +
               ": the privacy passphrase or protocol is wrong.";
    case SnmpV3FailureKind::UnknownEngine:
        return "The agent refused the engine ID used for " + who +
               ": its engine could not be discovered.";
    case SnmpV3FailureKind::UnsupportedLevel:
        return "The agent does not support the security level asked for " + who + ".";
    case SnmpV3FailureKind::UnknownContext:
        return "The agent does not know the context asked for " + who + ".";
    case SnmpV3FailureKind::NoDes:
        return "DES privacy for " + who +
               " needs OpenSSL's legacy provider, which is not installed here.";
    case SnmpV3FailureKind::BadSettings:
        return "The settings of " + who +
               " are incomplete: a user name and, for its security level, the protocols and "
               "passphrases of at least 8 characters are needed.";
    case SnmpV3FailureKind::EncryptedUnanswered:
        return "The agent answers " + who +
               " but none of its encrypted requests: most likely it cannot decrypt them, and "
               "the privacy passphrase or protocol is wrong.";
    case SnmpV3FailureKind::Undecodable:
        return "The agent's answers to " + who +
               " do not verify or decrypt here: the passphrases or protocols differ from the "
               "agent's.";
    }
    return {};
}

void RecordV3Failure(std::uint32_t session, SnmpV3FailureKind kind, const std::string& user) {
    FailureBook& book = failures();
    const std::lock_guard lock(book.lock);
    // Creates the entry or reuses the old one, so a session keeps just its latest failure.
    // Failures in sessions 5, 7 and 5 get serials 1, 2 and 3, leaving 3 under session 5 and 2
    // under session 7.
    SnmpV3Failure& failure = book.last[session];
    failure.kind = kind;
    failure.user = user;
    failure.text = V3FailureText(kind, user);
    failure.serial = ++book.serial;
}

// Entries are keyed by the bare session number, so without this a session given the same number
// later would show the earlier one's failure.
void ForgetV3Failures(std::uint32_t session) {
    FailureBook& book = failures();
    const std::lock_guard lock(book.lock);
    book.last.erase(session);
}

} // namespace winsnmp

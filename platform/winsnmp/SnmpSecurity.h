// The SNMP version and, for SNMPv3, the User-based Security Model settings
// that the program's options set before sessions open (RFC 3414, RFC 3826,
// RFC 7860), what the layer tells about the v3 failures of a session, and the
// one-line description shown to the operator. Passphrases live only in
// SnmpSecret, whose bytes are wiped when they are no longer needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SnmpVersionSetting { V1, V2c, V3 };

enum class SnmpSecurityLevel { NoAuthNoPriv, AuthNoPriv, AuthPriv };

enum class SnmpAuthProtocol { None, MD5, SHA, SHA224, SHA256, SHA384, SHA512 };

enum class SnmpPrivProtocol { None, DES, AES, AES192, AES256 };

// Bytes that must not outlive their use: wiped (OPENSSL_cleanse) when the
// object is destroyed, assigned over or cleared. They sit in one heap block
// of exactly their size, so no growth leaves a copy behind; a move hands the
// block over.
class SnmpSecret {
public:
    SnmpSecret() = default;
    explicit SnmpSecret(std::string_view text);
    SnmpSecret(const std::uint8_t* data, std::size_t size);
    SnmpSecret(const SnmpSecret& other);
    SnmpSecret(SnmpSecret&& other) noexcept;
    SnmpSecret& operator=(const SnmpSecret& other);
    SnmpSecret& operator=(SnmpSecret&& other) noexcept;
    ~SnmpSecret();

    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    bool Empty() const { return m_bytes.empty(); }
    std::string_view View() const {
        return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()};
    }
    void Clear();

    bool operator==(const SnmpSecret& other) const;

private:
    std::vector<std::uint8_t> m_bytes;
};

struct SnmpSecurity {
    SnmpVersionSetting version = SnmpVersionSetting::V2c;
    std::string user; // securityName; may be shown
    SnmpSecurityLevel level = SnmpSecurityLevel::NoAuthNoPriv;
    SnmpAuthProtocol auth = SnmpAuthProtocol::None; // used from AuthNoPriv up
    SnmpPrivProtocol priv = SnmpPrivProtocol::None; // used at AuthPriv
    std::string context;                            // contextName, often empty
    SnmpSecret authPassphrase;
    SnmpSecret privPassphrase;
};

// Takes effect for sessions opened afterwards, and for the next message of
// sessions already open (the keys are derived again when a passphrase
// changes). With V3, v1/v2c notifications are refused.
void SnmpConfigureSecurity(const SnmpSecurity& security);
SnmpSecurity SnmpGetSecurity();

// Why the layer could not use SNMPv3 with the configured user: the agent's
// Reports (usmStats..., RFC 3414 section 3.2) and what the layer itself could
// not do.
enum class SnmpV3FailureKind {
    None,
    UnknownUser,      // usmStatsUnknownUserNames
    WrongDigest,      // usmStatsWrongDigests: most often a wrong auth passphrase
    NotInTimeWindow,  // usmStatsNotInTimeWindows, again after the one resend
    DecryptionError,  // usmStatsDecryptionErrors: most often a wrong priv passphrase
    UnknownEngine,    // usmStatsUnknownEngineIDs after discovery
    UnsupportedLevel, // usmStatsUnsupportedSecLevels
    UnknownContext,   // snmpUnknownContexts / snmpUnavailableContexts
    NoDes,            // DES asked for, OpenSSL's legacy provider is missing
    BadSettings,      // no user, a missing or too short passphrase, no protocol
    Undecodable,      // the agent's answer did not verify or decrypt here
    // Discovery answered, but no encrypted request ever: agents drop, without
    // a Report, what they cannot decrypt (a wrong priv passphrase or protocol).
    EncryptedUnanswered,
};

struct SnmpV3Failure {
    SnmpV3FailureKind kind = SnmpV3FailureKind::None;
    std::string user;
    std::string text;         // one sentence naming the user and the cause, no secrets
    std::uint64_t serial = 0; // grows with every failure of the session
};

// The session's last v3 failure since it opened or since SnmpClearV3Failure:
// false, and `failure` untouched, when there was none (or no such session).
bool SnmpGetV3Failure(std::uint32_t session, SnmpV3Failure& failure);
void SnmpClearV3Failure(std::uint32_t session);

// "SNMPv3, user NAME, authPriv SHA-256/AES", "SNMPv3, user NAME, authNoPriv
// MD5", "SNMPv3, user NAME, noAuthNoPriv", "SNMPv2c", "SNMPv1". No secrets.
std::string SnmpDescribeSecurity(const SnmpSecurity& security);

// The names net-snmp's commands and snmp.conf use: "1", "2c", "3";
// "noAuthNoPriv", "authNoPriv", "authPriv"; "MD5", "SHA", "SHA-224" ...;
// "DES", "AES", "AES-192", "AES-256". Parsing ignores case and also takes
// net-snmp's other spellings ("SHA1", "SHA-1", "AES128", "AES-128", "nanp"...).
const char* SnmpVersionName(SnmpVersionSetting version);
const char* SnmpSecurityLevelName(SnmpSecurityLevel level);
const char* SnmpAuthProtocolName(SnmpAuthProtocol auth);
const char* SnmpPrivProtocolName(SnmpPrivProtocol priv);
bool SnmpParseVersion(std::string_view text, SnmpVersionSetting& out);
bool SnmpParseSecurityLevel(std::string_view text, SnmpSecurityLevel& out);
bool SnmpParseAuthProtocol(std::string_view text, SnmpAuthProtocol& out);
bool SnmpParsePrivProtocol(std::string_view text, SnmpPrivProtocol& out);

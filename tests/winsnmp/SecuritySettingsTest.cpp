// The SNMPv3 settings' names, description and failures, as the options and
// the dialog's side use them.
#include "platform/winsnmp/SnmpSecurity.h"
#include "platform/winsnmp/V3Failures.h"

#include <gtest/gtest.h>

namespace {

SnmpSecurity V3(SnmpSecurityLevel level, SnmpAuthProtocol auth, SnmpPrivProtocol priv) {
    SnmpSecurity s;
    s.version = SnmpVersionSetting::V3;
    s.user = "alice";
    s.level = level;
    s.auth = auth;
    s.priv = priv;
    s.authPassphrase = SnmpSecret("auth-secret-1");
    s.privPassphrase = SnmpSecret("priv-secret-2");
    return s;
}

TEST(SecuritySettings, DescriptionNamesWhatIsInForceAndNoSecret) {
    using L = SnmpSecurityLevel;
    using A = SnmpAuthProtocol;
    using P = SnmpPrivProtocol;
    const struct {
        SnmpSecurity security;
        const char* text;
    } cases[] = {
        {V3(L::AuthPriv, A::SHA256, P::AES), "SNMPv3, user alice, authPriv SHA-256/AES"},
        {V3(L::AuthPriv, A::MD5, P::DES), "SNMPv3, user alice, authPriv MD5/DES"},
        {V3(L::AuthPriv, A::SHA512, P::AES256), "SNMPv3, user alice, authPriv SHA-512/AES-256"},
        {V3(L::AuthNoPriv, A::SHA, P::AES), "SNMPv3, user alice, authNoPriv SHA"},
        {V3(L::NoAuthNoPriv, A::SHA, P::AES), "SNMPv3, user alice, noAuthNoPriv"},
        {SnmpSecurity{}, "SNMPv2c"},
        {SnmpSecurity{SnmpVersionSetting::V1, "x", L::AuthPriv, A::MD5, P::DES, "", {}, {}},
         "SNMPv1"},
    };
    for (const auto& c : cases) {
        const std::string text = SnmpDescribeSecurity(c.security);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
}

TEST(SecuritySettings, NamesParseBackAndNetSnmpSpellingsAreTaken) {
    for (auto a : {SnmpAuthProtocol::MD5, SnmpAuthProtocol::SHA, SnmpAuthProtocol::SHA224,
                   SnmpAuthProtocol::SHA256, SnmpAuthProtocol::SHA384, SnmpAuthProtocol::SHA512}) {
        SnmpAuthProtocol back = SnmpAuthProtocol::None;
        EXPECT_TRUE(SnmpParseAuthProtocol(SnmpAuthProtocolName(a), back));
        EXPECT_EQ(back, a);
    }
    for (auto p : {SnmpPrivProtocol::DES, SnmpPrivProtocol::AES, SnmpPrivProtocol::AES192,
                   SnmpPrivProtocol::AES256}) {
        SnmpPrivProtocol back = SnmpPrivProtocol::None;
        EXPECT_TRUE(SnmpParsePrivProtocol(SnmpPrivProtocolName(p), back));
        EXPECT_EQ(back, p);
    }
    for (auto l : {SnmpSecurityLevel::NoAuthNoPriv, SnmpSecurityLevel::AuthNoPriv,
                   SnmpSecurityLevel::AuthPriv}) {
        SnmpSecurityLevel back = SnmpSecurityLevel::AuthPriv;
        EXPECT_TRUE(SnmpParseSecurityLevel(SnmpSecurityLevelName(l), back));
        EXPECT_EQ(back, l);
    }
    for (auto v : {SnmpVersionSetting::V1, SnmpVersionSetting::V2c, SnmpVersionSetting::V3}) {
        SnmpVersionSetting back = SnmpVersionSetting::V1;
        EXPECT_TRUE(SnmpParseVersion(SnmpVersionName(v), back));
        EXPECT_EQ(back, v);
    }
    SnmpAuthProtocol a = SnmpAuthProtocol::None;
    EXPECT_TRUE(SnmpParseAuthProtocol("sha1", a));
    EXPECT_EQ(a, SnmpAuthProtocol::SHA);
    SnmpPrivProtocol p = SnmpPrivProtocol::None;
    EXPECT_TRUE(SnmpParsePrivProtocol("aes128", p));
    EXPECT_EQ(p, SnmpPrivProtocol::AES);
    SnmpSecurityLevel l = SnmpSecurityLevel::NoAuthNoPriv;
    EXPECT_TRUE(SnmpParseSecurityLevel("AUTHPRIV", l));
    EXPECT_EQ(l, SnmpSecurityLevel::AuthPriv);
    for (const char* bad : {"", "SHA-1024", "AES-512", "authpriv ", "4"}) {
        EXPECT_FALSE(SnmpParseAuthProtocol(bad, a)) << bad;
        EXPECT_FALSE(SnmpParsePrivProtocol(bad, p)) << bad;
        EXPECT_FALSE(SnmpParseSecurityLevel(bad, l)) << bad;
    }
}

TEST(SecuritySettings, SecretCopiesMovesAndClears) {
    SnmpSecret a("passphrase");
    SnmpSecret b = a;
    EXPECT_EQ(b.View(), "passphrase");
    EXPECT_TRUE(a == b);
    SnmpSecret c = std::move(a);
    EXPECT_EQ(c.View(), "passphrase");
    EXPECT_TRUE(a.Empty());
    b = SnmpSecret("other one");
    EXPECT_EQ(b.View(), "other one");
    EXPECT_FALSE(b == c);
    c.Clear();
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(c.Size(), 0u);
}

TEST(SecuritySettings, ConfiguredSettingsComeBackWhole) {
    const SnmpSecurity before = SnmpGetSecurity();
    const std::uint64_t version = winsnmp::SecurityVersion();
    const SnmpSecurity s =
        V3(SnmpSecurityLevel::AuthPriv, SnmpAuthProtocol::SHA384, SnmpPrivProtocol::AES192);
    SnmpConfigureSecurity(s);
    const SnmpSecurity got = SnmpGetSecurity();
    EXPECT_EQ(got.version, SnmpVersionSetting::V3);
    EXPECT_EQ(got.user, "alice");
    EXPECT_EQ(got.auth, SnmpAuthProtocol::SHA384);
    EXPECT_EQ(got.priv, SnmpPrivProtocol::AES192);
    EXPECT_EQ(got.authPassphrase.View(), "auth-secret-1");
    EXPECT_EQ(got.privPassphrase.View(), "priv-secret-2");
    EXPECT_GT(winsnmp::SecurityVersion(), version);
    SnmpConfigureSecurity(before);
}

TEST(SecuritySettings, EachSessionKeepsItsLastFailureWithAGrowingSerial) {
    constexpr std::uint32_t kOne = 0x10000001;
    constexpr std::uint32_t kTwo = 0x10000002;
    SnmpV3Failure f;
    EXPECT_FALSE(SnmpGetV3Failure(kOne, f));
    winsnmp::RecordV3Failure(kOne, SnmpV3FailureKind::WrongDigest, "alice");
    winsnmp::RecordV3Failure(kTwo, SnmpV3FailureKind::UnknownUser, "bob");
    ASSERT_TRUE(SnmpGetV3Failure(kOne, f));
    EXPECT_EQ(f.kind, SnmpV3FailureKind::WrongDigest);
    EXPECT_NE(f.text.find("\"alice\""), std::string::npos) << f.text;
    EXPECT_NE(f.text.find("authentication passphrase"), std::string::npos) << f.text;
    const std::uint64_t first = f.serial;
    winsnmp::RecordV3Failure(kOne, SnmpV3FailureKind::DecryptionError, "alice");
    ASSERT_TRUE(SnmpGetV3Failure(kOne, f));
    EXPECT_EQ(f.kind, SnmpV3FailureKind::DecryptionError);
    EXPECT_GT(f.serial, first);
    ASSERT_TRUE(SnmpGetV3Failure(kTwo, f));
    EXPECT_EQ(f.user, "bob");
    EXPECT_NE(f.text.find("does not know"), std::string::npos) << f.text;
    SnmpClearV3Failure(kOne);
    EXPECT_FALSE(SnmpGetV3Failure(kOne, f));
    EXPECT_TRUE(SnmpGetV3Failure(kTwo, f));
    winsnmp::ForgetV3Failures(kTwo);
    EXPECT_FALSE(SnmpGetV3Failure(kTwo, f));
}

} // namespace

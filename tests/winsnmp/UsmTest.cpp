// The USM's keys and per-message work against material made elsewhere: the
// password-to-key vectors of RFC 3414 A.3, keys and traps made by pysnmp
// (fixtures/usm.hex) at every protocol, and a public capture of net-snmp
// traffic (shared/testdata/usm).
#include "platform/winsnmp/Usm.h"
#include "platform/winsnmp/UsmKeys.h"
#include "platform/winsnmp/V3Message.h"
#include "tests/winsnmp/Fixtures.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace winsnmp::test {
namespace {

// These tests compare key derivation and message protection with bytes made elsewhere. Settings
// builds a configuration, UsmKeyCache turns it and an engine ID into LocalKeys, and Receive
// decodes a datagram, checks its digest and decrypts it, in that order. Fixture rows are found
// through RowName, so the passphrases, protocol names and engine ID used here have to match the
// ones the fixtures were made with. The trap test also runs the path outwards again through
// ProtectMessage, while the capture test only receives. The tests share nothing but constants:
// each builds its own caches.
const SnmpAuthProtocol kAuths[] = {SnmpAuthProtocol::MD5,    SnmpAuthProtocol::SHA,
                                   SnmpAuthProtocol::SHA224, SnmpAuthProtocol::SHA256,
                                   SnmpAuthProtocol::SHA384, SnmpAuthProtocol::SHA512};
const SnmpPrivProtocol kPrivs[] = {SnmpPrivProtocol::DES, SnmpPrivProtocol::AES,
                                   SnmpPrivProtocol::AES192, SnmpPrivProtocol::AES256};

// The span points into the string and copies nothing, so the string must outlive it. A literal
// passed in makes a temporary string that lasts until the end of the full expression, long enough
// for the call that takes the span.
crypto::Span span(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(UsmKeys, Rfc3414PasswordToKeyVectors) {
    const Octets engine = hex("00 00 00 00 00 00 00 00 00 00 00 02");
    const struct {
        crypto::Digest digest;
        const char* ku;
        const char* kul;
    } vectors[] = {
        {crypto::Digest::MD5, "9faf3283884e92834ebc9847d8edd963",
         "526f5eed9fcce26f8964c2930787d82b"},
        {crypto::Digest::SHA1, "9fb5cc0381497b3793528939ff788d5d79145211",
         "6695febc9288e36282235fc7151f128497b38f3f"},
    };
    // Both stages are compared, so a failure tells whether the passphrase step (ku) or the step
    // that binds the key to the engine (kul) went wrong.
    for (const auto& v : vectors) {
        KeyBytes ku;
        KeyBytes kul;
        ASSERT_TRUE(PassphraseToKey(v.digest, span("maplesyrup"), ku));
        ASSERT_TRUE(LocalizeKey(v.digest, ku.View(), engine, kul));
        EXPECT_EQ(toHex(ku.Bytes()), v.ku);
        EXPECT_EQ(toHex(kul.Bytes()), v.kul);
    }
    // The algorithm repeats the passphrase to fill its input, and an empty one has nothing to
    // repeat, so it must be refused and not give a key.
    KeyBytes none;
    EXPECT_FALSE(PassphraseToKey(crypto::Digest::MD5, {}, none));
}

SnmpSecurity Settings(SnmpAuthProtocol auth, SnmpPrivProtocol priv) {
    SnmpSecurity s;
    s.version = SnmpVersionSetting::V3;
    s.user = "alice";
    s.auth = auth;
    s.priv = priv;
    // The level follows from the two protocols, authentication first: without it the level is
    // NoAuthNoPriv whatever priv says. SHA with None gives AuthNoPriv, SHA with AES gives
    // AuthPriv.
    s.level = auth == SnmpAuthProtocol::None   ? SnmpSecurityLevel::NoAuthNoPriv
              : priv == SnmpPrivProtocol::None ? SnmpSecurityLevel::AuthNoPriv
                                               : SnmpSecurityLevel::AuthPriv;
    // The passphrase contains the protocol's name, so two protocols never share one here and keys
    // mixed up between them cannot agree with the fixture by chance.
    s.authPassphrase = SnmpSecret(std::string("auth-pass-") + SnmpAuthProtocolName(auth));
    s.privPassphrase = SnmpSecret(std::string("priv-pass-") + SnmpPrivProtocolName(priv));
    return s;
}

// The result is the lookup key into usm.hex. Its last two parts come from the protocol name
// functions, so changing what those return also changes which row is looked for.
std::string RowName(const char* kind, SnmpAuthProtocol auth, SnmpPrivProtocol priv) {
    return std::string(kind) + "_" + SnmpAuthProtocolName(auth) + "_" + SnmpPrivProtocolName(priv);
}

const Octets kEngine = hex("8000000001020304050607");

// Keys of every protocol pair, as pysnmp makes them: the SHA-2 digests and
// the key extension of AES-192/256 included.
TEST(UsmKeys, LocalisedKeysAgreeWithPysnmp) {
    for (const SnmpAuthProtocol auth : kAuths) {
        for (const SnmpPrivProtocol priv : kPrivs) {
            SCOPED_TRACE(RowName("key", auth, priv));
            UsmKeyCache cache;
            ASSERT_TRUE(cache.Configure(Settings(auth, priv)));
            const LocalKeys* keys = cache.KeysFor(kEngine);
            ASSERT_NE(keys, nullptr);
            // A fixture row holds the authentication key followed directly by the privacy key, so
            // the two are joined before the comparison.
            Octets both = keys->auth.Bytes();
            both.insert(both.end(), keys->priv.Bytes().begin(), keys->priv.Bytes().end());
            EXPECT_EQ(toHex(both), toHex(fixture("usm.hex", RowName("key", auth, priv))));
            // The joined comparison cannot see where one key ends and the next begins: an octet
            // moved from auth to priv would leave it equal. The length check settles the boundary.
            EXPECT_EQ(keys->priv.Bytes().size(), PrivKeyLength(priv));
        }
    }
}

TEST(UsmKeys, CacheKeepsTheMostRecentEnginesOnly) {
    UsmKeyCache cache;
    ASSERT_TRUE(cache.Configure(Settings(SnmpAuthProtocol::SHA, SnmpPrivProtocol::AES)));
    Octets first = kEngine;
    const LocalKeys* keys = cache.KeysFor(first);
    ASSERT_NE(keys, nullptr);
    // The key is copied out because the loop below fills the cache past its limit, after which the
    // entry behind the pointer may be gone.
    const Octets firstKey = keys->auth.Bytes();
    // Each ID is kEngine plus one octet holding i, so it differs from the others as long as the
    // count stays within 256, and from `first` by its length. The bound is checked after each
    // insertion, not just at the end.
    for (std::size_t i = 0; i < UsmKeyCache::kMaxEngines + 10; ++i) {
        Octets other = kEngine;
        other.push_back(static_cast<std::uint8_t>(i));
        ASSERT_NE(cache.KeysFor(other), nullptr);
        ASSERT_LE(cache.Engines(), UsmKeyCache::kMaxEngines);
    }
    keys = cache.KeysFor(first); // made again after it went
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->auth.Bytes(), firstKey);
    Octets other = kEngine;
    // Flipping the lowest bit turns the last octet 07 into 06. The passphrase is the same, so a
    // different key shows that the whole engine ID takes part in it.
    other.back() ^= 1;
    EXPECT_NE(cache.KeysFor(other)->auth.Bytes(), firstKey);
}

// authOffset is where the digest's octets start in the datagram. Checking needs it because the
// digest is computed with that field set to zeros.
struct Checked {
    V3Message message;
    std::size_t authOffset = 0;
};

// Decodes, verifies and decrypts as a receiver does.
void Receive(const Octets& datagram, SnmpAuthProtocol auth, SnmpPrivProtocol priv,
             const LocalKeys* keys, Checked& out) {
    // A failed ASSERT leaves only this helper, not the test that called it, so callers look at
    // HasFatalFailure before they use `out`.
    ASSERT_EQ(DecodeV3Message(datagram, out.message, out.authOffset), DecodeError::None);
    const V3Message& m = out.message;
    if ((m.flags & kFlagAuth) != 0) {
        // Null keys are acceptable for a message without the auth flag, so they are refused only
        // here.
        ASSERT_NE(keys, nullptr);
        EXPECT_TRUE(
            VerifyDigest(datagram, out.authOffset, m.usm.authParameters.size(), auth, keys->auth));
        // One changed bit in the last octet must break the digest, which shows that it covers the
        // message to its end.
        Octets tampered = datagram;
        tampered.back() ^= 0x01;
        EXPECT_FALSE(
            VerifyDigest(tampered, out.authOffset, m.usm.authParameters.size(), auth, keys->auth));
    }
    if ((m.flags & kFlagPriv) != 0) {
        // Decryption fills in the scoped part of out.message, where the callers then read the PDU.
        // It comes after the digest check, as in a real receiver.
        ASSERT_EQ(DecryptScopedPdu(out.message, priv, keys->priv), UsmError::None);
    }
}

// Reads the octets as a big-endian number: 01 02 gives 1 * 256 + 2 = 258, and an empty salt gives
// 0.
std::uint64_t SaltOf(const Octets& salt) {
    std::uint64_t value = 0;
    for (const std::uint8_t b : salt) {
        value = value << 8 | b;
    }
    return value;
}

// pysnmp's traps at every level and protocol pair: ours verifies and
// decrypts each to its bindings, and protecting the decoded message again
// with the same salt gives pysnmp's bytes exactly (digest, ciphertext, BER).
TEST(UsmMessages, PysnmpTrapsVerifyDecryptAndEncodeBackToTheSameBytes) {
    struct Case {
        SnmpAuthProtocol auth;
        SnmpPrivProtocol priv;
    };
    // One case without security, then for each of the six digests one without privacy and four
    // with it: 1 + 6 * 5 = 31 cases.
    std::vector<Case> cases = {{SnmpAuthProtocol::None, SnmpPrivProtocol::None}};
    for (const SnmpAuthProtocol auth : kAuths) {
        cases.push_back({auth, SnmpPrivProtocol::None});
        for (const SnmpPrivProtocol priv : kPrivs) {
            cases.push_back({auth, priv});
        }
    }
    for (const Case& c : cases) {
        const std::string name = RowName("trap", c.auth, c.priv);
        SCOPED_TRACE(name);
        const Octets datagram = fixture("usm.hex", name);
        ASSERT_TRUE(IsV3Datagram(datagram));
        UsmKeyCache cache;
        ASSERT_TRUE(cache.Configure(Settings(c.auth, c.priv)));
        // The pointer is not asserted here because the first case has no authentication; Receive
        // insists on keys when the message is authenticated.
        const LocalKeys* keys = cache.KeysFor(kEngine);
        Checked got;
        Receive(datagram, c.auth, c.priv, keys, got);
        if (HasFatalFailure()) {
            return;
        }
        const V3Message& m = got.message;
        EXPECT_EQ(m.usm.engineId, kEngine);
        EXPECT_EQ(std::string(m.usm.userName.begin(), m.usm.userName.end()), "alice");
        EXPECT_EQ(m.scoped.pdu.type, SNMP_PDU_TRAP);
        // This must stop the test on a mismatch, since the next lines index the second and third
        // bindings.
        ASSERT_EQ(m.scoped.pdu.bindings.size(), 3u);
        EXPECT_EQ(m.scoped.pdu.bindings[1].value.oid, oidOf("1.3.6.1.6.3.1.1.5.3"));
        const Octets& text = m.scoped.pdu.bindings[2].value.octets;
        EXPECT_EQ(std::string(text.begin(), text.end()), std::string("hello ") +
                                                             SnmpAuthProtocolName(c.auth) + " " +
                                                             SnmpPrivProtocolName(c.priv));

        Octets again;
        // The salt feeds the cipher, so the same ciphertext can only come out when the salt of the
        // received trap is used again.
        ASSERT_TRUE(ProtectMessage(m, {c.auth, c.priv}, keys, SaltOf(m.usm.privParameters), again));
        if (c.priv == SnmpPrivProtocol::DES || c.priv == SnmpPrivProtocol::None) {
            EXPECT_EQ(toHex(again), toHex(datagram));
            continue;
        }
        // pysnmp pads the plaintext to AES's block, which RFC 3826 does not
        // ask for: CFB makes our ciphertext the start of pysnmp's.
        Checked ours;
        Receive(again, c.auth, c.priv, keys, ours);
        EXPECT_EQ(ours.message.scoped, m.scoped);
        ASSERT_LE(ours.message.encrypted.size(), m.encrypted.size());
        // Padding to 16 octets adds at most 15: a plaintext of 100 octets grows to 112, and one of
        // 96 stays as it is.
        EXPECT_LT(m.encrypted.size() - ours.message.encrypted.size(), 16u);
        EXPECT_TRUE(std::equal(ours.message.encrypted.begin(), ours.message.encrypted.end(),
                               m.encrypted.begin()));
    }
}

// The pcap's UDP payloads (see the capture's README for the layout).
std::vector<Octets> CaptureDatagrams(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    std::vector<Octets> out;
    // A file that cannot be opened reads as empty and ends here too. The caller's count assertion
    // then fails and prints the path.
    if (file.size() < 24) {
        return out;
    }
    // The pcap magic number a1b2c3d4 is stored in the writer's byte order, so a leading a1 means
    // big-endian headers.
    const bool big = file[0] == 0xa1;
    const auto u32 = [&](std::size_t at) {
        return big ? std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 |
                         std::uint32_t(file[at + 2]) << 8 | file[at + 3]
                   : std::uint32_t(file[at + 3]) << 24 | std::uint32_t(file[at + 2]) << 16 |
                         std::uint32_t(file[at + 1]) << 8 | file[at];
    };
    for (std::size_t at = 24; at + 16 <= file.size();) {
        const std::size_t length = u32(at + 8);
        const std::size_t frame = at + 16;
        // The position moves to the next record before the checks, so that `continue` below skips
        // one record and cannot loop on it.
        at = frame + length;
        // 4 octets of link header, 20 of the shortest IP header and 8 of UDP make 32. A shorter
        // record, or one running past the end of the file, ends the walk.
        if (at > file.size() || length < 4 + 20 + 8) {
            break;
        }
        const std::size_t ip = frame + 4;
        // The low four bits of the first IP octet count 32-bit words: 0x45 gives 5 * 4 = 20
        // octets. Options can make the header longer, so the room for UDP is checked again below.
        const std::size_t udp = ip + (file[ip] & 0x0f) * 4u;
        if (udp + 8 > at) {
            continue;
        }
        out.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(udp + 8),
                         file.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return out;
}

// Every authenticated message of real net-snmp traffic verifies with the
// keys localised from the published passphrases, and every encrypted one
// decrypts to a well-formed PDU.
TEST(UsmMessages, PublicCaptureVerifiesAndDecrypts) {
    const std::string path =
        std::string(AGENTMON_WINSNMP_FIXTURES) + "/../../../../shared/testdata/usm/snmp_usm.pcap";
    const std::vector<Octets> datagrams = CaptureDatagrams(path);
    // The exact count keeps a parser that stops early from passing on fewer messages.
    ASSERT_EQ(datagrams.size(), 144u) << path;
    const std::map<std::string, std::pair<SnmpAuthProtocol, SnmpPrivProtocol>> users = {
        {"pippo", {SnmpAuthProtocol::MD5, SnmpPrivProtocol::DES}},
        {"pippo2", {SnmpAuthProtocol::SHA, SnmpPrivProtocol::DES}},
        {"pippo3", {SnmpAuthProtocol::SHA, SnmpPrivProtocol::AES}},
        {"pippo4", {SnmpAuthProtocol::MD5, SnmpPrivProtocol::AES}},
    };
    // Users have different protocols, so each needs a cache of its own; within it, keys are looked
    // up by the engine ID of the message.
    std::map<std::string, UsmKeyCache> caches;
    for (const auto& [user, protocols] : users) {
        SnmpSecurity s;
        s.user = user;
        s.level = SnmpSecurityLevel::AuthPriv;
        s.auth = protocols.first;
        s.priv = protocols.second;
        s.authPassphrase = SnmpSecret("pippoxxx");
        s.privPassphrase = SnmpSecret("PIPPOxxx");
        ASSERT_TRUE(caches[user].Configure(s));
    }
    std::size_t authenticated = 0;
    std::size_t encrypted = 0;
    std::size_t discovery = 0;
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        V3Message m;
        std::size_t offset = 0;
        // This first decoding is needed to learn the user, which chooses the protocols and keys
        // that Receive then works with.
        ASSERT_EQ(DecodeV3Message(datagrams[i], m, offset), DecodeError::None);
        const std::string user(m.usm.userName.begin(), m.usm.userName.end());
        if ((m.flags & kFlagAuth) == 0) {
            // An empty engine ID marks a discovery probe. Other unauthenticated messages are
            // decoded but not counted.
            discovery += m.usm.engineId.empty() ? 1u : 0u;
            continue;
        }
        ASSERT_EQ(users.count(user), 1u) << user;
        const auto [auth, priv] = users.at(user);
        const LocalKeys* keys = caches[user].KeysFor(m.usm.engineId);
        ASSERT_NE(keys, nullptr);
        Checked got;
        Receive(datagrams[i], auth, priv, keys, got);
        if (HasFatalFailure()) {
            return;
        }
        ++authenticated;
        if ((m.flags & kFlagPriv) != 0) {
            ++encrypted;
            const int type = got.message.scoped.pdu.type;
            EXPECT_TRUE(type == SNMP_PDU_GET || type == SNMP_PDU_GETNEXT ||
                        type == SNMP_PDU_RESPONSE || type == SNMP_PDU_REPORT)
                << type;
        }
        EXPECT_EQ(toHex(got.message.usm.engineId), "80001f888059dc486145a26322");
    }
    // Without these three checks the test would still pass if the flags were read wrongly and the
    // loop skipped each message.
    EXPECT_GT(authenticated, 0u);
    EXPECT_GT(encrypted, 0u);
    EXPECT_GT(discovery, 0u);
    std::printf("capture: %zu authenticated, %zu encrypted, %zu discovery probes\n", authenticated,
                encrypted, discovery);
}

} // namespace
} // namespace winsnmp::test

// libFuzzer target for SNMPv3: the header and USM parameters' decoder, the
// digest check and the decryption of the scopedPDU (with the keys of the
// capture's users, so the seeds reach the PDU decoder), and the engine's
// intake. Besides "no crash, no UB, no leak" it asks that a plaintext
// message that decodes also encodes back to the same bytes, and that the
// engine never passes to the caller what it did not verify.
#include "platform/winsnmp/Usm.h"
#include "platform/winsnmp/V3Engine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

using namespace winsnmp;

namespace {

struct User {
    const char* name;
    SnmpAuthProtocol auth;
    SnmpPrivProtocol priv;
};
constexpr User kUsers[] = {
    {"pippo", SnmpAuthProtocol::MD5, SnmpPrivProtocol::DES},
    {"pippo2", SnmpAuthProtocol::SHA, SnmpPrivProtocol::DES},
    {"pippo3", SnmpAuthProtocol::SHA, SnmpPrivProtocol::AES},
    {"pippo4", SnmpAuthProtocol::MD5, SnmpPrivProtocol::AES},
};
constexpr std::size_t kUserCount = sizeof kUsers / sizeof kUsers[0];

SnmpSecurity SecurityOf(const User& u) {
    SnmpSecurity s;
    s.version = SnmpVersionSetting::V3;
    s.user = u.name;
    s.level = SnmpSecurityLevel::AuthPriv;
    s.auth = u.auth;
    s.priv = u.priv;
    s.authPassphrase = SnmpSecret("pippoxxx");
    s.privPassphrase = SnmpSecret("PIPPOxxx");
    return s;
}

struct Rig {
    std::array<UsmKeyCache, kUserCount> keys;
    // The engine reads the process's settings, which stay those of one user:
    // making keys from passphrases again for every input would be most of
    // the work. The other users' protocols go through the direct calls above.
    std::unique_ptr<V3Engine> engine;
    LocalEngineState local;
    IntakeRules rules;
    Rig() {
        local.engineId = {0x80, 0x00, 0x1f, 0x88, 0x80, 0x59, 0xdc,
                          0x48, 0x61, 0x45, 0xa2, 0x63, 0x22};
        local.started = std::chrono::steady_clock::now();
        rules.trapSources.push_back({0x7F000001, {}});
        for (std::size_t i = 0; i < kUserCount; ++i) {
            keys[i].Configure(SecurityOf(kUsers[i]));
        }
        SnmpConfigureSecurity(SecurityOf(kUsers[2]));
        engine = std::make_unique<V3Engine>(&local);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    if (size < 1) {
        return 0;
    }
    const std::size_t which = data[0] % kUserCount;
    const User& user = kUsers[which];
    const Bytes input(data + 1, size - 1);

    V3Message message;
    std::size_t offset = 0;
    if (DecodeV3Message(input, message, offset) == DecodeError::None) {
        if (offset + message.usm.authParameters.size() > input.size()) {
            __builtin_trap(); // the digest's place must lie inside the datagram
        }
        if ((message.flags & kFlagPriv) == 0) {
            // What decodes encodes, and that encoding is stable (a BITS
            // value, say, goes back out as an OCTET STRING, as RFC 3417 has it).
            const auto encode = [](const V3Message& m, Octets& out, std::size_t& at) {
                Octets scoped;
                return EncodeScopedPdu(m.scoped, scoped) && EncodeV3Message(m, scoped, out, at);
            };
            Octets once;
            Octets twice;
            std::size_t onceAt = 0;
            std::size_t twiceAt = 0;
            std::size_t backAt = 0;
            V3Message back;
            if (!encode(message, once, onceAt) ||
                DecodeV3Message(once, back, backAt) != DecodeError::None || backAt != onceAt ||
                !encode(back, twice, twiceAt) || twice != once) {
                __builtin_trap();
            }
        }
        const LocalKeys* keys = rig.keys[which].KeysFor(message.usm.engineId);
        if (keys != nullptr) {
            VerifyDigest(input, offset, message.usm.authParameters.size(), user.auth, keys->auth);
            if ((message.flags & kFlagPriv) != 0) {
                V3Message copy = message;
                DecryptScopedPdu(copy, user.priv, keys->priv);
            }
        }
    }

    std::vector<Outbound> out;
    V3Engine& engine = *rig.engine;
    // A request first, so that answers from the agent's address are read.
    Pdu get;
    get.type = SNMP_PDU_GET;
    engine.SendRequest({0x7F000001, 161}, get, out);
    for (const Channel channel : {Channel::Answer, Channel::Trap}) {
        const V3Intake intake = engine.TakeIn(channel, input, {0x7F000001, 161}, rig.rules, out);
        if (intake.forCaller && intake.verdict != Verdict::Accepted) {
            __builtin_trap();
        }
        if (intake.forCaller && intake.message.pdu.type == SNMP_PDU_INFORM) {
            engine.AnswerInform(intake, {0x7F000001, 161}, out);
        }
    }
    return 0;
}

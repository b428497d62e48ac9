// One authPriv SNMPv3 trap taken in: decoded, its digest checked, its
// scopedPDU decrypted and decoded, the user and the sender engine's time
// window checked. Ours is the session's USM engine as the receive thread
// calls it; the reference is net-snmp's snmp_parse with the same user made
// by createUser -e (as snmptrapd has it). Both have their keys localised
// already, as they keep them; the same bytes for both.
#include "bench/NetSnmp.h"
#include "bench/NetSnmpV3.h"
#include "platform/winsnmp/OidText.h"
#include "platform/winsnmp/Usm.h"
#include "platform/winsnmp/V3Engine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace winsnmp;

// The trap's sender. MakeTrap localises the keys for this engine ID and TakeNetSnmp registers its
// user under it, so both must use the same bytes.
const Octets kEngine = {0x80, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};

// One protocol pair to measure. The group is both the benchmark's name prefix and the USM user
// name, so it has to differ between samples and contain no blank.
struct Sample {
    const char* group;
    SnmpAuthProtocol auth;
    SnmpPrivProtocol priv;
};

SnmpSecurity SecurityOf(const Sample& s) {
    SnmpSecurity security;
    security.version = SnmpVersionSetting::V3;
    security.user = s.group; // one user per protocol pair, for net-snmp's list
    security.level = SnmpSecurityLevel::AuthPriv;
    security.auth = s.auth;
    security.priv = s.priv;
    // TakeNetSnmp joins both passphrases into a blank-separated createUser line, so neither may
    // contain a blank, and net-snmp wants at least eight characters in each.
    security.authPassphrase = SnmpSecret("bench-auth-passphrase");
    security.privPassphrase = SnmpSecret("bench-priv-passphrase");
    return security;
}

// A linkUp-like trap with five bindings, as agents send them.
Octets MakeTrap(const SnmpSecurity& security) {
    V3Message m;
    m.msgId = 4242;
    m.flags = kFlagAuth | kFlagPriv;
    m.usm.engineId = kEngine;
    m.usm.engineBoots = 1;
    m.usm.engineTime = 100;
    m.usm.userName = Octets(security.user.begin(), security.user.end());
    m.scoped.contextEngineId = kEngine;
    m.scoped.pdu.type = SNMP_PDU_TRAP;
    m.scoped.pdu.requestId = 17;
    const auto oid = [](const char* text) {
        Oid out;
        ParseOid(text, out);
        return out;
    };
    VarBind uptime{oid("1.3.6.1.2.1.1.3.0"), {}};
    uptime.value.syntax = SNMP_SYNTAX_TIMETICKS;
    uptime.value.unsig = 123456;
    VarBind trapOid{oid("1.3.6.1.6.3.1.1.4.1.0"), {}};
    trapOid.value.syntax = SNMP_SYNTAX_OID;
    trapOid.value.oid = oid("1.3.6.1.6.3.1.1.5.4");
    VarBind index{oid("1.3.6.1.2.1.2.2.1.1.3"), {}};
    index.value.syntax = SNMP_SYNTAX_INT;
    index.value.integer = 3;
    VarBind name{oid("1.3.6.1.2.1.2.2.1.2.3"), {}};
    name.value.syntax = SNMP_SYNTAX_OCTETS;
    name.value.octets = Octets{'e', 't', 'h', '2'};
    VarBind status{oid("1.3.6.1.2.1.2.2.1.8.3"), {}};
    status.value.syntax = SNMP_SYNTAX_INT;
    status.value.integer = 1;
    m.scoped.pdu.bindings = {uptime, trapOid, index, name, status};
    // For a trap the sender is the authoritative engine, so the keys are localised for kEngine and
    // not for the receiver's ID.
    UsmKeyCache keys;
    keys.Configure(security);
    Octets out;
    ProtectMessage(m, {security.auth, security.priv}, keys.KeysFor(kEngine), 99, out);
    return out;
}

void TakeOurs(benchmark::State& state, Sample sample) {
    // Done before the engine is made, because nothing handed to the engine below names the user or
    // the passphrases.
    SnmpConfigureSecurity(SecurityOf(sample));
    const Octets trap = MakeTrap(SecurityOf(sample));
    LocalEngineState local;
    // The receiver's own ID differs from kEngine, so the trap comes from a remote engine, as a
    // real one would.
    local.engineId = {0x80, 0x00, 0x00, 0x00, 0x05, 1, 2, 3, 4, 5, 6, 7, 8};
    local.started = std::chrono::steady_clock::now();
    V3Engine engine(&local);
    IntakeRules rules;
    rules.trapSources.push_back({0x7F000001, {}});
    std::vector<Outbound> out;
    const Endpoint from{0x7F000001, 40000};
    // One intake outside the timed loop shows that the trap is accepted with all five bindings;
    // otherwise the loop could be timing a quick refusal. It also keeps the work of a first
    // contact with this sender out of the figures.
    const V3Intake first = engine.TakeIn(Channel::Trap, trap, from, rules, out);
    if (!first.forCaller || first.message.pdu.bindings.size() != 5) {
        state.SkipWithError("our engine refused the trap");
        return;
    }
    for (auto _ : state) {
        V3Intake intake = engine.TakeIn(Channel::Trap, trap, from, rules, out);
        benchmark::DoNotOptimize(intake.message.pdu.bindings.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(trap.size()));
}

void TakeNetSnmp(benchmark::State& state, Sample sample) {
    const SnmpSecurity security = SecurityOf(sample);
    Octets trap = MakeTrap(security);
    std::string engineHex = "0x";
    // Two digits an octet, high half first: 0x80 gives 80 and 0x07 gives 07, so the whole reads
    // 0x8000000001020304050607.
    for (const std::uint8_t b : kEngine) {
        static const char* digits = "0123456789abcdef";
        engineHex += digits[b >> 4];
        engineHex += digits[b & 15];
    }
    // With -e the user belongs to the sender's engine. Without it net-snmp would localise the keys
    // for its own engine ID, and this trap would find no matching user.
    NetSnmpCreateUser(
        "-e " + engineHex + " " + security.user + " " + SnmpAuthProtocolName(security.auth) + " " +
        std::string(security.authPassphrase.View()) + " " + SnmpPrivProtocolName(security.priv) +
        " " + std::string(security.privPassphrase.View()));
    int type = 0;
    int bindings = 0;
    // The trial parse gets a copy too, so that trap stays encrypted for the loop to copy from.
    Octets copy = trap;
    if (!NetSnmpParseV3(copy.data(), copy.size(), type, bindings) || type != SNMP_PDU_TRAP ||
        bindings != 5) {
        state.SkipWithError("net-snmp refused the trap");
        return;
    }
    for (auto _ : state) {
        // The copying is inside the timed part, so net-snmp's figure includes it.
        copy = trap; // snmp_parse decrypts in place
        benchmark::DoNotOptimize(NetSnmpParseV3(copy.data(), copy.size(), type, bindings));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(trap.size()));
}

} // namespace

int main(int argc, char** argv) {
    // Comes before the benchmarks run, since TakeNetSnmp creates users and parses with the
    // library.
    NetSnmpInit();
    const Sample samples[] = {
        {"v3_trap_sha256_aes", SnmpAuthProtocol::SHA256, SnmpPrivProtocol::AES},
        {"v3_trap_sha_aes256", SnmpAuthProtocol::SHA, SnmpPrivProtocol::AES256},
        {"v3_trap_md5_des", SnmpAuthProtocol::MD5, SnmpPrivProtocol::DES},
    };
    // Registers each sample's two sides next to each other, such as v3_trap_md5_des/ours and
    // v3_trap_md5_des/netsnmp. Nothing is measured yet: the functions run in
    // RunSpecifiedBenchmarks, each with its own copy of s.
    for (const Sample& s : samples) {
        benchmark::RegisterBenchmark((std::string(s.group) + "/ours").c_str(), TakeOurs, s);
        benchmark::RegisterBenchmark((std::string(s.group) + "/netsnmp").c_str(), TakeNetSnmp, s);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

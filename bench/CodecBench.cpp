// BER decoding of whole messages (SNMP header, community, PDU, bindings):
// ours (winsnmp::DecodeMessage into a Message) against net-snmp's snmp_parse
// into a netsnmp_pdu, each freeing what it made, on the same bytes. The
// Responses are encoded by net-snmp; the trap was sent by net-snmp's snmptrap.
#include "bench/CodecSamples.h"
#include "bench/NetSnmp.h"
#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/OidText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using winsnmp::Bytes;

// Reduces our Message to the type and dotted OIDs that NetSnmpSummary also produces, so that
// DecodeAlike can compare the two with ==. A failed decode shows only in `ok`; the summary is then
// built from whatever the message holds, so test `ok` first.
DecodedSummary OurSummary(const std::vector<std::uint8_t>& bytes, bool& ok) {
    winsnmp::Message message;
    ok = winsnmp::DecodeMessage(Bytes(bytes.data(), bytes.size()), message) ==
         winsnmp::DecodeError::None;
    DecodedSummary summary;
    summary.pduType = message.pdu.type;
    for (const winsnmp::VarBind& b : message.pdu.bindings) {
        char text[1024];
        winsnmp::FormatOid(b.name.data(), b.name.size(), text, sizeof text);
        summary.bindings.emplace_back(text, b.value.syntax);
    }
    return summary;
}

// Both decoders must read the bytes alike, or the figures compare nothing.
bool DecodeAlike(std::vector<std::uint8_t> bytes, std::size_t bindings) {
    bool ours = false;
    const DecodedSummary mine = OurSummary(bytes, ours);
    DecodedSummary theirs;
    // The binding count guards against a case that equality misses: both decoders agreeing on
    // fewer bindings than the sample carries.
    return ours && NetSnmpSummary(bytes.data(), bytes.size(), theirs) && mine == theirs &&
           mine.bindings.size() == bindings;
}

void DecodeOurs(benchmark::State& state, const std::vector<std::uint8_t>& bytes,
                std::size_t bindings) {
    // Checked ahead of the loop, so the comparison costs nothing in the timed part.
    if (!DecodeAlike(bytes, bindings)) {
        state.SkipWithError("our decoder and net-snmp's read the message differently");
        return;
    }
    const Bytes view(bytes.data(), bytes.size());
    for (auto _ : state) {
        // Made anew in each iteration, so its construction and freeing are timed, as the PDU's are
        // on the net-snmp side.
        winsnmp::Message message;
        benchmark::DoNotOptimize(winsnmp::DecodeMessage(view, message));
        benchmark::DoNotOptimize(message.pdu.bindings.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// Takes its bytes by value because NetSnmpDecode wants a pointer to writable memory.
void DecodeNetSnmp(benchmark::State& state, std::vector<std::uint8_t> bytes, std::size_t bindings) {
    if (!DecodeAlike(bytes, bindings)) {
        state.SkipWithError("our decoder and net-snmp's read the message differently");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(NetSnmpDecode(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void Register(const std::string& group, const std::vector<std::uint8_t>& bytes,
              std::size_t bindings) {
    // The library keeps its own copy of the arguments, which it needs: main's samples are gone by
    // the time the benchmarks run.
    benchmark::RegisterBenchmark((group + "/ours").c_str(), DecodeOurs, bytes, bindings);
    benchmark::RegisterBenchmark((group + "/netsnmp").c_str(), DecodeNetSnmp, bytes, bindings);
}

} // namespace

int main(int argc, char** argv) {
    NetSnmpInit();
    for (const CodecSample& sample : CodecSamples()) {
        Register(sample.group, sample.bytes, sample.bindings);
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has taken the flags it knows out of argv, so whatever remains is unknown and ends
    // the run before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

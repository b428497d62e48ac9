/*
 * Encodes Responses of 1, 10 and 50 mixed bindings through net-snmp, then adds the captured trap,
 * giving each sample its group name and binding count.
 */
#include "bench/CodecSamples.h"

#include "bench/BenchMessages.h"
#include "bench/NetSnmp.h"

std::vector<CodecSample> CodecSamples() {
    std::vector<CodecSample> samples;
    for (const int count : {1, 10, 50}) {
        samples.push_back({"decode_response_" + std::to_string(count),
                           NetSnmpResponse(MixedBindings(count), 1000),
                           static_cast<std::size_t>(count)});
    }
    samples.push_back({"decode_v1_trap", CapturedV1Trap(), 1});
    return samples;
}

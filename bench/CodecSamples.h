// The messages of the codec benchmarks, by group name: Responses of 1, 10
// and 50 bindings encoded by net-snmp, and the SNMPv1 trap sent by snmptrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CodecSample {
    std::string group; // "decode_response_10", "decode_v1_trap", ...
    std::vector<std::uint8_t> bytes;
    std::size_t bindings;
};

// Needs NetSnmpInit() first.
std::vector<CodecSample> CodecSamples();

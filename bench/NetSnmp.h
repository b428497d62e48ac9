// The reference side of the benchmarks: the same SNMP work done with
// net-snmp's library (libsnmp), which is linked into the benchmarks and
// nowhere else. Only NetSnmp.cpp sees net-snmp's headers.
#pragma once

#include "bench/BenchMessages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Once, before anything else here: no MIB modules, no configuration or
// persistent files, OIDs printed as numbers, values without their type names.
void NetSnmpInit();

// An SNMPv2c Response (request id `requestId`, community kBenchCommunity)
// with `bindings`, encoded by net-snmp's snmp_build.
std::vector<std::uint8_t> NetSnmpResponse(const std::vector<BenchBinding>& bindings,
                                          std::int32_t requestId);

// snmp_parse of a whole message into a new PDU, which is freed again: the
// decoding that the codec benchmark times. The number of bindings, or -1.
int NetSnmpDecode(std::uint8_t* datagram, std::size_t size);

// What snmp_parse made of a message: the PDU type and, per binding, the OID
// as dotted text (no leading dot) and the value's ASN.1 tag. False when it
// could not be parsed.
struct DecodedSummary {
    int pduType = 0;
    std::vector<std::pair<std::string, unsigned>> bindings;
    bool operator==(const DecodedSummary&) const = default;
};
bool NetSnmpSummary(std::uint8_t* datagram, std::size_t size, DecodedSummary& out);

// One answer taken the net-snmp way: snmp_parse, then for each binding its
// name by snprint_objid (handed on without the leading dot) and its value
// by snprint_value, then snmp_free_pdu. False when it could not be parsed.
using NetSnmpBindingSink = void (*)(void* context, const char* oidText, const char* valueText);
bool NetSnmpTakeResponse(std::uint8_t* datagram, std::size_t size, NetSnmpBindingSink sink,
                         void* context);

// One GetRequest (request id 1000, a NULL value, community kBenchCommunity)
// built the net-snmp way: snmp_pdu_create, snmp_parse_oid of the text,
// snmp_add_null_var, snmp_build into a packet buffer of 2048 bytes taken
// with malloc as snmp_send does, then both freed. The encoded length, 0 on
// failure.
std::size_t NetSnmpBuildGet(const char* oidText);

// The decoded form of SNMP messages that the codec, the intake and the
// handle-based calls share. Plain values, no pointers into datagrams.
#pragma once

#include "platform/winsnmp/WinSnmp.h"

#include <array>
#include <cstdint>
#include <vector>

namespace winsnmp {

using Oid = std::vector<std::uint32_t>;
using Octets = std::vector<std::uint8_t>;

struct Value {
    std::uint32_t syntax = SNMP_SYNTAX_NULL;
    std::int32_t integer = 0; // INTEGER
    std::uint64_t unsig = 0;  // Counter32, Gauge32, TimeTicks, UInteger32, Counter64
    Octets octets;            // OCTET STRING, BITS, IpAddress, Opaque, NsapAddress
    Oid oid;                  // OBJECT IDENTIFIER

    bool operator==(const Value&) const = default;
};

struct VarBind {
    Oid name;
    Value value;

    bool operator==(const VarBind&) const = default;
};

// The SNMPv1 Trap-PDU's own fields (RFC 1157 section 4.1.6).
struct V1TrapFields {
    Oid enterprise;
    std::array<std::uint8_t, 4> agentAddr{};
    std::int32_t genericTrap = 0;
    std::int32_t specificTrap = 0;
    std::uint32_t timeStamp = 0;

    bool operator==(const V1TrapFields&) const = default;
};

struct Pdu {
    int type = SNMP_PDU_GET;
    std::int32_t requestId = 0;
    std::int32_t errorStatus = 0; // non-repeaters for GetBulk
    std::int32_t errorIndex = 0;  // max-repetitions for GetBulk
    V1TrapFields trap;            // only for SNMP_PDU_V1TRAP on the wire
    std::vector<VarBind> bindings;

    bool operator==(const Pdu&) const = default;
};

constexpr std::int32_t kVersion1 = 0;  // SNMPv1 (RFC 1157)
constexpr std::int32_t kVersion2c = 1; // SNMPv2c (RFC 1901)
constexpr std::int32_t kVersion3 = 3;  // SNMPv3 (RFC 3412), see V3Message.h

struct Message {
    std::int32_t version = kVersion2c;
    Octets community;
    Pdu pdu;

    bool operator==(const Message&) const = default;
};

// Largest UDP payload over IPv4; nothing longer can be sent or received.
constexpr std::size_t kMaxDatagram = 65507;

} // namespace winsnmp

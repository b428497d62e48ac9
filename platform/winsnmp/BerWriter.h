// BER encoding of the SNMP subset, always in the shortest form (DER-like),
// which every receiver accepts.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <cstdint>
#include <span>

namespace winsnmp {

void PutTlv(Octets& out, std::uint8_t tag, std::span<const std::uint8_t> contents);
void PutSigned(Octets& out, std::uint8_t tag, std::int64_t value);
void PutUnsigned(Octets& out, std::uint8_t tag, std::uint64_t value);
// False when the OID cannot be encoded (see IsEncodableOid); nothing is written then.
bool PutOid(Octets& out, std::uint8_t tag, const Oid& oid);

// At least two arcs, the first 0-2, the second below 40 under 0 and 1, at most 128.
bool IsEncodableOid(const Oid& oid);

} // namespace winsnmp

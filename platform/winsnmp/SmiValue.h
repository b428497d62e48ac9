// A binding's value in the caller's form (smiVALUE: a union whose pointers
// point into the caller's storage) and in the layer's own (Value, which owns
// its data), one into the other. Written once for the layer, its scripted
// stand-in (tests/fakes) and the tests.
#pragma once

#include "platform/winsnmp/SnmpModel.h"
#include "platform/winsnmp/WinSnmp.h"

namespace winsnmp {

// The caller's OID and octets, copied. False (out untouched) for a null
// pointer with a length, an OID that cannot be encoded, more than 65535 octets.
bool ToOid(const smiOID& in, Oid& out);
bool ToOctets(const smiOCTETS& in, Octets& out);

// Copies what `in` holds and points at. False (out untouched) also for a
// syntax that SNMP does not have and for an IpAddress not of 4 octets.
bool ToValue(const smiVALUE& in, Value& out);

// `value` as an smiVALUE whose pointers point into `value`'s storage, which
// must stay as it is while they are used. A syntax without data gets an
// empty union; an unreadable value (SNMP_SYNTAX_UNREADABLE) its bytes as an
// octet string.
void ExposeValue(Value& value, smiVALUE& out);

} // namespace winsnmp

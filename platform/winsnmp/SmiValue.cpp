/*
 * Converts binding values between the caller's smiVALUE, whose union member depends on the syntax,
 * and the layer's owning Value. Inbound, ToValue picks the member by syntax and leaves strings and
 * OIDs to ToOctets and ToOid, which check before they copy. Outbound, ExposeValue copies numbers
 * but only lends pointers for strings and OIDs.
 */
#include "platform/winsnmp/SmiValue.h"

#include "platform/winsnmp/BerWriter.h"

namespace winsnmp {

namespace {

constexpr smiUINT32 kMaxOctets = 65535; // SMI limit of an OCTET STRING

} // namespace

bool ToOid(const smiOID& in, Oid& out) {
    // The length is bounded before the pointer is followed, so an absurd length is refused without
    // reading anything. A null pointer passes only with length 0, which gives an empty range.
    if (in.len > kMaxOidLength || (in.len > 0 && in.ptr == nullptr)) {
        return false;
    }
    Oid oid(in.ptr, in.ptr + in.len);
    if (!IsEncodableOid(oid)) {
        return false;
    }
    out = std::move(oid);
    return true;
}

bool ToOctets(const smiOCTETS& in, Octets& out) {
    if (in.len > kMaxOctets || (in.len > 0 && in.ptr == nullptr)) {
        return false;
    }
    out.assign(in.ptr, in.ptr + in.len);
    return true;
}

bool ToValue(const smiVALUE& in, Value& out) {
    // Filled aside and moved out at the end, because a refusal halfway must leave `out` as it was.
    Value value;
    value.syntax = in.syntax;
    switch (in.syntax) {
    case SNMP_SYNTAX_INT:
        value.integer = in.value.sNumber;
        break;
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
        value.unsig = in.value.uNumber;
        break;
    case SNMP_SYNTAX_CNTR64:
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. hipart 1 and lopart 2 give 4294967298.
        value.unsig = (std::uint64_t{in.value.hNumber.hipart} << 32) | in.value.hNumber.lopart;
        break;
    case SNMP_SYNTAX_IPADDR:
        if (in.value.string.len != 4 || !ToOctets(in.value.string, value.octets)) {
            return false;
        }
        break;
    case SNMP_SYNTAX_BITS:
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_NSAPADDR:
        if (!ToOctets(in.value.string, value.octets)) {
            return false;
        }
        break;
    case SNMP_SYNTAX_OID:
        if (!ToOid(in.value.oid, value.oid)) {
            return false;
        }
        break;
    // The syntax alone is the value here; the other fields keep their defaults, so two such values
    // compare equal.
    case SNMP_SYNTAX_NULL:
    case SNMP_SYNTAX_NOSUCHOBJECT:
    case SNMP_SYNTAX_NOSUCHINSTANCE:
    case SNMP_SYNTAX_ENDOFMIBVIEW:
        break;
    default:
        return false;
    }
    out = std::move(value);
    return true;
}

void ExposeValue(Value& value, smiVALUE& out) {
    out = smiVALUE{};
    out.syntax = value.syntax;
    switch (value.syntax) {
    case SNMP_SYNTAX_INT:
        out.value.sNumber = value.integer;
        break;
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
        out.value.uNumber = static_cast<smiUINT32>(value.unsig);
        break;
    case SNMP_SYNTAX_CNTR64:
        out.value.hNumber.hipart = static_cast<smiUINT32>(value.unsig >> 32);
        out.value.hNumber.lopart = static_cast<smiUINT32>(value.unsig & 0xFFFFFFFFu);
        break;
    case SNMP_SYNTAX_BITS:
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_IPADDR:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_NSAPADDR:
        out.value.string.len = static_cast<smiUINT32>(value.octets.size());
        // data() of an empty vector need not be null, so length 0 is given a null pointer
        // explicitly.
        out.value.string.ptr = value.octets.empty() ? nullptr : value.octets.data();
        break;
    case SNMP_SYNTAX_OID:
        out.value.oid.len = static_cast<smiUINT32>(value.oid.size());
        out.value.oid.ptr = value.oid.empty() ? nullptr : value.oid.data();
        break;
    default:
        // The low eight bits are masked off, so a syntax that differs from the marker only there
        // still counts as unreadable.
        if ((value.syntax & ~0xFFu) == SNMP_SYNTAX_UNREADABLE) {
            out.value.string.len = static_cast<smiUINT32>(value.octets.size());
            out.value.string.ptr = value.octets.empty() ? nullptr : value.octets.data();
        } else {
            out.value.empty = 0;
        }
        break;
    }
}

} // namespace winsnmp

/*
 * Turns an SNMP value into a history point: the syntax code picks the kind, and the kind picks
 * which union member is read and how it widens to 64 bits.
 */
#include "history/Sample.h"

namespace history {

Kind KindOf(smiUINT32 syntax) {
    switch (syntax) {
    case SNMP_SYNTAX_INT:
        return Kind::Signed;
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
        return Kind::Unsigned;
    case SNMP_SYNTAX_CNTR32:
        return Kind::Counter32;
    case SNMP_SYNTAX_CNTR64:
        return Kind::Counter64;
    default:
        return Kind::NotNumber;
    }
}

Sample SampleOf(const smiVALUE& value, std::int64_t micros) {
    Sample sample;
    sample.micros = micros;
    sample.kind = KindOf(value.syntax);
    switch (sample.kind) {
    case Kind::Signed:
        // Widening through int64_t first extends the sign: -1 becomes 0xFFFFFFFFFFFFFFFF, and
        // casting raw back to int64_t gives -1 again.
        sample.raw = static_cast<std::uint64_t>(static_cast<std::int64_t>(value.value.sNumber));
        break;
    case Kind::Unsigned:
    case Kind::Counter32:
        sample.raw = value.value.uNumber;
        break;
    case Kind::Counter64:
        // hipart is widened before the shift, since shifting a 32-bit operand by 32 is undefined;
        // hipart 1 and lopart 5 give 4294967301.
        sample.raw = (std::uint64_t{value.value.hNumber.hipart} << 32) | value.value.hNumber.lopart;
        break;
    default:
        break;
    }
    return sample;
}

} // namespace history

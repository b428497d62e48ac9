// SNMPv1 Trap-PDU to the SNMPv2 form of RFC 3584 section 3.1, so that every
// trap reaches the callers as sysUpTime.0, snmpTrapOID.0 and its bindings.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

namespace winsnmp {

// Bindings of the translation: sysUpTime.0, snmpTrapOID.0, the trap's own
// bindings, then snmpTrapAddress.0 and snmpTrapEnterprise.0, each appended
// only when the trap's own bindings do not already carry it (as a proxy that
// forwarded the trap would have put it there). The community is left out on
// purpose (RFC 3584 would add snmpTrapCommunity.0): it is a password and our
// callers have no use for it; one the trap carries itself stays, as every
// binding of its own does. False when the fields make no
// notification OID (generic-trap outside 0-6, a negative specific-trap for
// enterpriseSpecific, or an enterprise too long to take two more arcs).
bool TranslateV1Trap(const Pdu& trap, std::vector<VarBind>& out);
// The same in place: the trap's bindings become the translation's (its own
// moved into it). The trap is left as it was when false.
bool TranslateV1Trap(Pdu& trap);
// How many bindings the translation adds at most: a decoder that reserves
// this many more for an SNMPv1 trap spares the translation a new list.
constexpr std::size_t kV1TrapSpareBindings = 4;
// Whether a trap with these fields translates (see above), for a check
// that has not decoded the enterprise.
bool V1TrapTranslatable(std::int32_t genericTrap, std::int32_t specificTrap,
                        std::size_t enterpriseLength);

// Well-known names used by the translation.
extern const Oid kSysUpTime0;          // 1.3.6.1.2.1.1.3.0
extern const Oid kSnmpTrapOid0;        // 1.3.6.1.6.3.1.1.4.1.0
extern const Oid kSnmpTrapAddress0;    // 1.3.6.1.6.3.18.1.3.0
extern const Oid kSnmpTrapEnterprise0; // 1.3.6.1.6.3.1.1.4.3.0
extern const Oid kSnmpTrapCommunity0;  // 1.3.6.1.6.3.18.1.4.0

} // namespace winsnmp

// The OIDs that give a trap its meaning here, as dotted text: snmpTrapOID.0
// names a trap's notification, and the two notifications of the agent's
// alarms switch the alarm named by each following OID value on or off.
#pragma once

inline constexpr char kSnmpTrapOid[] = "1.3.6.1.6.3.1.1.4.1.0";
// snmpTrapEnterprise.0: the enterprise of an SNMPv1 trap, as its translation
// into SNMPv2 form adds it (RFC 3584).
inline constexpr char kSnmpTrapEnterpriseOid[] = "1.3.6.1.6.3.1.1.4.3.0";
// snmpTrapCommunity.0: the community an SNMPv1 trap came with, which proxies
// that pass such traps on add (RFC 3584); a secret.
inline constexpr char kSnmpTrapCommunityOid[] = "1.3.6.1.6.3.18.1.4.0";
inline constexpr char kSetEventOid[] = "1.3.6.1.4.1.476.1.42.3.3.0.1";
inline constexpr char kClearEventOid[] = "1.3.6.1.4.1.476.1.42.3.3.0.2";

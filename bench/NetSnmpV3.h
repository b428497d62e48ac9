// net-snmp's library receiving SNMPv3, the reference of the SNMPv3
// benchmark. Only NetSnmpV3.cpp (and NetSnmp.cpp) see net-snmp's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Creates the user in net-snmp's USM as snmptrapd.conf's
// "createUser -e ENGINE NAME AUTH AUTHPASS PRIV PRIVPASS" does (after
// NetSnmpInit). False when net-snmp refused the line.
bool NetSnmpCreateUser(const std::string& line);

// snmp_parse of one SNMPv3 message: USM checks, digest, decryption, the PDU
// into a new netsnmp_pdu, which is freed again. The PDU type and the number
// of bindings, or false when it was refused.
bool NetSnmpParseV3(std::uint8_t* datagram, std::size_t size, int& pduType, int& bindings);

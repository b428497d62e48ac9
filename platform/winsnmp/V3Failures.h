// The layer's side of the SNMPv3 settings and failures (SnmpSecurity.h).
#pragma once

#include "platform/winsnmp/SnmpSecurity.h"

#include <cstdint>
#include <string>

namespace winsnmp {

// Grows with every SnmpConfigureSecurity, so that holders of derived keys
// know when to derive them again.
std::uint64_t SecurityVersion();
// The configured version, without copying the settings (read per datagram).
SnmpVersionSetting ConfiguredVersion();

std::string V3FailureText(SnmpV3FailureKind kind, const std::string& user);
void RecordV3Failure(std::uint32_t session, SnmpV3FailureKind kind, const std::string& user);
void ForgetV3Failures(std::uint32_t session);

} // namespace winsnmp

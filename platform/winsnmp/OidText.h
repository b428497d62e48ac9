// OIDs and IPv4 addresses as the text the program's callers use.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <cstddef>
#include <string_view>

namespace winsnmp {

// Strict dotted decimal: digits and single dots only, at least two and at
// most 128 sub-identifiers, each 0..4294967295 without leading zeros, the
// first 0-2, the second below 40 under 0 and 1. A leading dot is refused, and
// so is "01": our callers compare OID texts byte for byte with what FormatOid
// writes (never a leading dot, never a padded number), so such a text could
// only ask for values whose answers then match nothing.
bool ParseOid(std::string_view text, Oid& out);

// Dotted decimal without a leading dot into buffer[size], NUL-terminated.
// Returns the text length, or npos when it does not fit (buffer then holds
// the empty text if size > 0).
std::size_t FormatOid(const std::uint32_t* arcs, std::size_t count, char* buffer, std::size_t size);

// Exactly four decimal numbers 0-255 separated by dots, without leading
// zeros (inet_aton would read "010" as octal, so we accept no such form).
// The address comes out in host byte order.
bool ParseIpv4(std::string_view text, std::uint32_t& out);

} // namespace winsnmp

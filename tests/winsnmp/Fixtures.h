// Recorded datagrams (fixtures/*.hex: "name hexbytes" lines, '#' comments)
// and small byte helpers for the layer's tests.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <string>
#include <string_view>

namespace winsnmp::test {

// The bytes of fixture `name` in fixtures/<file>; fails the test if missing.
Octets fixture(const std::string& file, const std::string& name);
// Every row of fixtures/<file>, in file order.
std::vector<std::pair<std::string, Octets>> fixtureRows(const std::string& file);

// "30 0a 02 01 ..." (blanks ignored) to bytes.
Octets hex(std::string_view text);
std::string toHex(const Octets& bytes);

Oid oidOf(std::string_view dotted);

} // namespace winsnmp::test

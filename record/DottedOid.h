// An OID's dotted text as the layer renders it, in a buffer of its own that
// is reused from OID to OID. Made only by the layer's rendering, it holds
// digits and dots and nothing else, which the log's entry relies on: such a
// text needs no look for a NUL or for what a JSON string escapes.
#pragma once

#include "platform/winsnmp/WinSnmp.h"

#include <cstddef>
#include <string_view>

namespace record {

// The longest dotted text of an OID the layer hands out: 128 sub-identifiers
// of ten digits, with their dots.
inline constexpr std::size_t kLongestOidText = 128 * 11;

class DottedOid {
public:
    // "" when the layer cannot render it.
    void Render(const smiOID& oid) {
        const SNMPAPI_STATUS length = SnmpOidToStr(&oid, sizeof m_text, m_text);
        m_length = length != 0 ? length - 1 : 0;
    }
    std::string_view View() const { return {m_text, m_length}; }

private:
    char m_text[kLongestOidText + 1] = {};
    std::size_t m_length = 0;
};

} // namespace record

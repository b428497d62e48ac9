// Calls the layer's tests make over and over: a context from a community text
// and a one-binding list asking for an OID with a NULL value.
#pragma once

#include "platform/winsnmp/WinSnmp.h"

#include <string>

namespace winsnmp::test {

inline HSNMP_CONTEXT MakeContext(HSNMP_SESSION session, const std::string& community) {
    smiOCTETS octets{static_cast<smiUINT32>(community.size()),
                     reinterpret_cast<smiBYTE*>(const_cast<char*>(community.data()))};
    return SnmpStrToContext(session, &octets);
}

// 0 when the text is no OID or the list cannot be made.
inline HSNMP_VBL MakeNullBinding(HSNMP_SESSION session, const char* oidText) {
    smiOID oid{};
    if (SnmpStrToOid(oidText, &oid) == 0) {
        return 0;
    }
    smiVALUE null{};
    null.syntax = SNMP_SYNTAX_NULL;
    const HSNMP_VBL vbl = SnmpCreateVbl(session, &oid, &null);
    SnmpFreeDescriptor(SNMP_SYNTAX_OID, &oid);
    return vbl;
}

} // namespace winsnmp::test

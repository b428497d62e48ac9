// Calls the layer's tests make over and over: a context from a community text
// and a one-binding list asking for an OID with a NULL value; and the fixture
// of the tests that talk to an agent on loopback through one open session.
#pragma once

#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <cstdint>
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

class LoopbackSession : public testing::Test {
protected:
    // Points the layer at `agentPort` and a free trap port, starts it and
    // opens a session with the entities `local` and `target`, both 127.0.0.1.
    void Open(std::uint16_t agentPort) {
        trapPort = kit::FreeUdpPort();
        SnmpConfigurePorts({agentPort, trapPort});
        ASSERT_EQ(SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr), SNMPAPI_SUCCESS);
        session = SnmpOpen(nullptr, 0);
        ASSERT_NE(session, 0u);
        local = SnmpStrToEntity(session, "127.0.0.1");
        target = SnmpStrToEntity(session, "127.0.0.1");
        ASSERT_NE(target, 0u);
    }
    void TearDown() override {
        SnmpCleanup();
        SnmpConfigurePorts({});
    }

    HSNMP_CONTEXT context(const std::string& text) { return MakeContext(session, text); }

    std::uint16_t trapPort = 0;
    HSNMP_SESSION session = 0;
    HSNMP_ENTITY local = 0;
    HSNMP_ENTITY target = 0;
};

} // namespace winsnmp::test

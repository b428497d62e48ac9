/*
 * Feeds SNMPv3 messages to net-snmp's own parser. Users go into the library's process-wide USM
 * list, where snmp_parse looks them up, so a user must be created before its messages are parsed.
 */
#include "bench/NetSnmpV3.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <vector>

bool NetSnmpCreateUser(const std::string& line) {
    const std::size_t before = usm_get_userList() == nullptr ? 0 : 1;
    // The parser takes a writable, null-terminated string, hence the copy.
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    usm_parse_create_usmUser("createUser", text.data());
    return usm_get_userList() != nullptr || before != 0;
}

bool NetSnmpParseV3(std::uint8_t* datagram, std::size_t size, int& pduType, int& bindings) {
    static netsnmp_session session = [] {
        netsnmp_session s;
        snmp_sess_init(&s);
        s.version = SNMP_VERSION_3;
        return s;
    }();
    auto* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
    if (pdu == nullptr) {
        return false;
    }
    // On failure the caller's outputs stay untouched; the PDU is freed either way.
    const bool ok = snmp_parse(nullptr, &session, pdu, datagram, size) == 0;
    if (ok) {
        pduType = pdu->command;
        bindings = 0;
        for (netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable) {
            ++bindings;
        }
    }
    snmp_free_pdu(pdu);
    return ok;
}

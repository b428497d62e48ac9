/*
 * Writes an IPv4 address as dotted text and frees a connection's WinSNMP handles, skipping those
 * that are 0.
 */
#include "snmp/Connection.h"

#include <cstdio>

void FormatAddress(const BYTE (&address)[4], char (&text)[16]) {
    std::snprintf(text, sizeof text, "%1d.%1d.%1d.%1d", address[0], address[1], address[2],
                  address[3]);
}

void ReleaseConnection(HSNMP_PDU& pdu, HSNMP_VBL& vbl, HSNMP_CONTEXT& context, HSNMP_ENTITY& target,
                       HSNMP_ENTITY& local) {
    if (pdu != 0) {
        SnmpFreePdu(pdu);
        pdu = 0;
    }
    if (vbl != 0) {
        SnmpFreeVbl(vbl);
        vbl = 0;
    }
    if (context != 0) {
        SnmpFreeContext(context);
        context = 0;
    }
    if (target != 0) {
        SnmpFreeEntity(target);
        target = 0;
    }
    if (local != 0) {
        SnmpFreeEntity(local);
        local = 0;
    }
}

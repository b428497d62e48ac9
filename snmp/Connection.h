// What Connect makes and releases, apart from the dialog that keeps it.
#pragma once

#include "platform/Types.h"
#include "platform/winsnmp/WinSnmp.h"

// An IPv4 address as the text SnmpStrToEntity takes.
void FormatAddress(const BYTE (&address)[4], char (&text)[16]);

// Releases, in this order, what a Connect and the last request made; each
// handle becomes 0 right after its release, so none is released twice.
void ReleaseConnection(HSNMP_PDU& pdu, HSNMP_VBL& vbl, HSNMP_CONTEXT& context, HSNMP_ENTITY& target,
                       HSNMP_ENTITY& local);

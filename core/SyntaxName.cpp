/*
 * Maps a syntax code to its SMI name through one switch. The names are string literals, so callers
 * may keep the pointer for the whole run and must not free it.
 */
#include "core/SyntaxName.h"

const char* SmiSyntaxName(smiUINT32 syntax) {
    switch (syntax) {
    case SNMP_SYNTAX_INT:
        return "INTEGER";
    case SNMP_SYNTAX_BITS:
        return "BITS";
    case SNMP_SYNTAX_OCTETS:
        return "OCTET STRING";
    case SNMP_SYNTAX_NULL:
        return "NULL";
    case SNMP_SYNTAX_OID:
        return "OBJECT IDENTIFIER";
    case SNMP_SYNTAX_IPADDR:
        return "IpAddress";
    case SNMP_SYNTAX_CNTR32:
        return "Counter32";
    case SNMP_SYNTAX_GAUGE32:
        return "Gauge32";
    case SNMP_SYNTAX_TIMETICKS:
        return "TimeTicks";
    case SNMP_SYNTAX_OPAQUE:
        return "Opaque";
    case SNMP_SYNTAX_NSAPADDR:
        return "NsapAddress";
    case SNMP_SYNTAX_CNTR64:
        return "Counter64";
    case SNMP_SYNTAX_UINT32:
        return "UInteger32";
    case SNMP_SYNTAX_NOSUCHOBJECT:
        return "noSuchObject";
    case SNMP_SYNTAX_NOSUCHINSTANCE:
        return "noSuchInstance";
    case SNMP_SYNTAX_ENDOFMIBVIEW:
        return "endOfMibView";
    default:
        // Callers must test for this before using the result as text, since a code can come
        // straight from an agent's answer.
        return nullptr;
    }
}

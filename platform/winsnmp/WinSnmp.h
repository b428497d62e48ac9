// The program's SNMP layer: sessions, entities (agent addresses), contexts
// (communities), binding lists and PDUs behind numeric handles, one bounded
// queue of incoming messages per session. SNMPv1/v2c over UDP with our own
// BER codec. Handles are 32-bit, 0 means none; statuses are 1 on success.
// All calls come from one thread (the dialog's); the layer's receive thread
// never leaves the layer.
#pragma once

#include <cstdint>

using smiBYTE = std::uint8_t;
using smiINT = int;
using smiINT32 = std::int32_t;
using smiUINT32 = std::uint32_t;
using smiTIMETICKS = std::uint32_t;

using SNMPAPI_STATUS = smiUINT32;
using HSNMP_SESSION = std::uint32_t;
using HSNMP_ENTITY = std::uint32_t;
using HSNMP_CONTEXT = std::uint32_t;
using HSNMP_VBL = std::uint32_t;
using HSNMP_PDU = std::uint32_t;

constexpr SNMPAPI_STATUS SNMPAPI_FAILURE = 0;
constexpr SNMPAPI_STATUS SNMPAPI_SUCCESS = 1;

// Why a call failed, as SnmpGetLastError tells it.
constexpr SNMPAPI_STATUS SNMPAPI_NOERROR = 0;             // no call of the session failed yet
constexpr SNMPAPI_STATUS SNMPAPI_SESSION_INVALID = 101;   // no such session
constexpr SNMPAPI_STATUS SNMPAPI_ENTITY_INVALID = 102;    // an entity handle names nothing
constexpr SNMPAPI_STATUS SNMPAPI_CONTEXT_INVALID = 103;   // the context handle names nothing
constexpr SNMPAPI_STATUS SNMPAPI_MODE_INVALID = 104;      // a state other than on and off
constexpr SNMPAPI_STATUS SNMPAPI_OPERATION_INVALID = 105; // a notification filter
constexpr SNMPAPI_STATUS SNMPAPI_TL_IN_USE = 110;        // the trap port is taken by another socket
constexpr SNMPAPI_STATUS SNMPAPI_TL_NOT_PERMITTED = 111; // binding the trap port needs a privilege
constexpr SNMPAPI_STATUS SNMPAPI_TL_RESOURCE_ERROR = 112; // the trap socket failed otherwise

constexpr smiUINT32 SNMPAPI_UNTRANSLATED_V2 = 2;
constexpr smiUINT32 SNMPAPI_OFF = 0;
constexpr smiUINT32 SNMPAPI_ON = 1;

// PDU types.
constexpr smiINT SNMP_PDU_GET = 0xA0;
constexpr smiINT SNMP_PDU_GETNEXT = 0xA1;
constexpr smiINT SNMP_PDU_RESPONSE = 0xA2;
constexpr smiINT SNMP_PDU_SET = 0xA3;
constexpr smiINT SNMP_PDU_V1TRAP = 0xA4;
constexpr smiINT SNMP_PDU_GETBULK = 0xA5;
constexpr smiINT SNMP_PDU_INFORM = 0xA6;
constexpr smiINT SNMP_PDU_TRAP = 0xA7;
constexpr smiINT SNMP_PDU_REPORT = 0xA8;

// Syntax codes: the ASN.1 tags of the SMI types.
constexpr smiUINT32 SNMP_SYNTAX_INT = 0x02;
constexpr smiUINT32 SNMP_SYNTAX_BITS = 0x03;
constexpr smiUINT32 SNMP_SYNTAX_OCTETS = 0x04;
constexpr smiUINT32 SNMP_SYNTAX_NULL = 0x05;
constexpr smiUINT32 SNMP_SYNTAX_OID = 0x06;
constexpr smiUINT32 SNMP_SYNTAX_IPADDR = 0x40;
constexpr smiUINT32 SNMP_SYNTAX_CNTR32 = 0x41;
constexpr smiUINT32 SNMP_SYNTAX_GAUGE32 = 0x42;
constexpr smiUINT32 SNMP_SYNTAX_TIMETICKS = 0x43;
constexpr smiUINT32 SNMP_SYNTAX_OPAQUE = 0x44;
constexpr smiUINT32 SNMP_SYNTAX_NSAPADDR = 0x45;
constexpr smiUINT32 SNMP_SYNTAX_CNTR64 = 0x46;
constexpr smiUINT32 SNMP_SYNTAX_UINT32 = 0x47;
constexpr smiUINT32 SNMP_SYNTAX_NOSUCHOBJECT = 0x80;
constexpr smiUINT32 SNMP_SYNTAX_NOSUCHINSTANCE = 0x81;
constexpr smiUINT32 SNMP_SYNTAX_ENDOFMIBVIEW = 0x82;
// A value the layer could not read, delivered so that the rest of its message
// is not lost: this bit over the tag it came with (a tag that is no SMI type,
// or an IpAddress that is not four octets). Its contents are handed out as
// an octet string, as they came.
constexpr smiUINT32 SNMP_SYNTAX_UNREADABLE = 0x100;

constexpr smiUINT32 kMaxOidLength = 128; // sub-identifiers in one OID

struct smiOID {
    smiUINT32 len;  // number of sub-identifiers
    smiUINT32* ptr; // the sub-identifiers
};

struct smiOCTETS {
    smiUINT32 len;
    smiBYTE* ptr;
};

struct smiCNTR64 {
    smiUINT32 hipart;
    smiUINT32 lopart;
};

struct smiVALUE {
    smiUINT32 syntax;
    union {
        smiINT32 sNumber;  // INTEGER
        smiUINT32 uNumber; // Counter32, Gauge32, TimeTicks, UInteger32
        smiCNTR64 hNumber; // Counter64
        smiOCTETS string;  // OCTET STRING, BITS, IpAddress, Opaque, NsapAddress
        smiOID oid;        // OBJECT IDENTIFIER
        smiBYTE empty;     // NULL and the three exceptions
    } value;
};

// --- Start-up and sessions -------------------------------------------------
SNMPAPI_STATUS SnmpStartup(smiUINT32* majorVersion, smiUINT32* minorVersion, smiUINT32* level,
                           smiUINT32* translateMode, smiUINT32* retransmitMode);
SNMPAPI_STATUS SnmpCleanup();
// `window` and `message` are accepted for shape only: messages are taken by polling.
HSNMP_SESSION SnmpOpen(void* window, unsigned int message);
SNMPAPI_STATUS SnmpClose(HSNMP_SESSION session);

SNMPAPI_STATUS SnmpSetTranslateMode(smiUINT32 mode);
SNMPAPI_STATUS SnmpSetRetransmitMode(smiUINT32 mode);
SNMPAPI_STATUS SnmpSetTimeout(HSNMP_ENTITY entity, smiTIMETICKS hundredths);
SNMPAPI_STATUS SnmpSetRetry(HSNMP_ENTITY entity, smiUINT32 retries);

// --- Entities and contexts ---------------------------------------------------
// An entity is a dotted IPv4 text (four decimal numbers 0-255, nothing else).
HSNMP_ENTITY SnmpStrToEntity(HSNMP_SESSION session, const char* text);
SNMPAPI_STATUS SnmpFreeEntity(HSNMP_ENTITY entity);
// A context is a community: 0 to 255 octets of any value.
HSNMP_CONTEXT SnmpStrToContext(HSNMP_SESSION session, smiOCTETS* community);
SNMPAPI_STATUS SnmpFreeContext(HSNMP_CONTEXT context);

// Switches delivery of the target's traps (state SNMPAPI_ON) on or off. The
// first SNMPAPI_ON of a session opens its trap socket on the trap port; when
// that fails, the call fails and SnmpGetLastError says why (SNMPAPI_TL_*),
// SnmpGetTrapPortFailure which port and errno; nothing is printed, and the
// next SNMPAPI_ON tries again. From then on traps and informs are delivered
// only from the destination entity's address with the context's community;
// informs are answered. The registration ends when any of its entities or its
// context is freed. `notification` must be null: every trap goes to the caller.
SNMPAPI_STATUS SnmpRegister(HSNMP_SESSION session, HSNMP_ENTITY source, HSNMP_ENTITY destination,
                            HSNMP_CONTEXT context, smiOID* notification, smiUINT32 state);

// Why the session's last failed call failed (SNMPAPI_SESSION_INVALID for a
// session that does not exist). SnmpRegister is the call that says.
SNMPAPI_STATUS SnmpGetLastError(HSNMP_SESSION session);

// --- OIDs ------------------------------------------------------------------
// Parses strict dotted decimal into a new smiOID (release with SnmpFreeDescriptor);
// no leading dot, no blanks, no padded numbers (see OidText.h for why).
// On failure `oid` is set to {0, nullptr}.
// Returns the number of sub-identifiers, 0 on failure.
SNMPAPI_STATUS SnmpStrToOid(const char* text, smiOID* oid);
// Writes dotted decimal (no leading dot) into buffer of `size` bytes.
// Returns the text length plus one, 0 when it does not fit or the OID is bad.
SNMPAPI_STATUS SnmpOidToStr(const smiOID* oid, smiUINT32 size, char* buffer);
// Releases storage the caller got from SnmpStrToOid (syntax SNMP_SYNTAX_OID, an
// smiOID*); the record is zeroed. Storage the layer did not hand out, or has
// released already (a second free, or after SnmpCleanup), is refused and left
// alone. The layer hands out no octet storage, so SNMP_SYNTAX_OCTETS is refused.
SNMPAPI_STATUS SnmpFreeDescriptor(smiUINT32 syntax, void* descriptor);

// --- Binding lists and PDUs ----------------------------------------------------
HSNMP_VBL SnmpCreateVbl(HSNMP_SESSION session, smiOID* name, smiVALUE* value);
SNMPAPI_STATUS SnmpFreeVbl(HSNMP_VBL vbl);
smiUINT32 SnmpCountVbl(HSNMP_VBL vbl);
// Hands out the binding at `index` (from 1). The storage behind name and value
// belongs to the list and stays valid until the list is freed or read again.
SNMPAPI_STATUS SnmpGetVb(HSNMP_VBL vbl, smiUINT32 index, smiOID* name, smiVALUE* value);

HSNMP_PDU SnmpCreatePdu(HSNMP_SESSION session, smiINT type, smiINT32 requestId, smiINT errorStatus,
                        smiINT errorIndex, HSNMP_VBL vbl);
SNMPAPI_STATUS SnmpFreePdu(HSNMP_PDU pdu);
// Any out pointer may be null. The list handed out is a new handle of the
// caller's, to be released with SnmpFreeVbl.
SNMPAPI_STATUS SnmpGetPduData(HSNMP_PDU pdu, smiINT* type, smiINT32* requestId, smiINT* errorStatus,
                              smiINT* errorIndex, HSNMP_VBL* vbl);

// --- Messages ------------------------------------------------------------------
// Sends the PDU as SNMPv2c to the destination entity's address and port
// (the agent port for SnmpStrToEntity's entities); from then on its answers
// are accepted from that address and port with that community. In a test
// program a destination outside 127.0.0.0/8 aborts the process
// (DestinationCheck.h).
SNMPAPI_STATUS SnmpSendMsg(HSNMP_SESSION session, HSNMP_ENTITY source, HSNMP_ENTITY destination,
                           HSNMP_CONTEXT context, HSNMP_PDU pdu);
// Takes one waiting message, never blocks. The entities, context and PDU handed
// out are new handles of the caller's, each released with its Free call (a
// null out pointer gets none). The source is the sender's address and port,
// the destination our socket's (0.0.0.0 and its port). SNMPv1 traps arrive as
// SNMP_PDU_V1TRAP with the bindings of RFC 3584 section 3.1.
SNMPAPI_STATUS SnmpRecvMsg(HSNMP_SESSION session, HSNMP_ENTITY* source, HSNMP_ENTITY* destination,
                           HSNMP_CONTEXT* context, HSNMP_PDU* pdu);

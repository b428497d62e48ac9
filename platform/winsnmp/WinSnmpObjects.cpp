// Entities, contexts, OIDs, binding lists and PDUs.
#include "platform/winsnmp/WinSnmpState.h"

#include "platform/winsnmp/OidText.h"
#include "platform/winsnmp/SmiValue.h"

#include <new>
#include <string_view>
#include <type_traits>

using namespace winsnmp;

namespace {

// SnmpGetVb hands out pointers into a list's vectors; the handle table may
// move its objects, which keeps those buffers only when moving cannot throw.
static_assert(std::is_nothrow_move_constructible_v<VblObject>);
static_assert(std::is_nothrow_move_constructible_v<PduObject>);

// Counted in octets and inclusive: a community of 0 or 255 octets is accepted, one of 256 is
// refused.
constexpr smiUINT32 kMaxCommunity = 255;

// Holds for PDUs the caller builds with SnmpCreatePdu. SnmpRecvMsg adds received PDUs to the table
// without asking here, so a PDU handle can still carry SNMP_PDU_V1TRAP.
bool SendablePduType(smiINT type) {
    switch (type) {
    case SNMP_PDU_GET:
    case SNMP_PDU_GETNEXT:
    case SNMP_PDU_RESPONSE:
    case SNMP_PDU_SET:
    case SNMP_PDU_GETBULK:
    case SNMP_PDU_INFORM:
    case SNMP_PDU_TRAP:
    case SNMP_PDU_REPORT:
        return true;
    default:
        return false; // an SNMPv1 Trap-PDU cannot travel in SNMPv2c
    }
}

} // namespace

// The port is copied from the session, which took its ports when it was opened, so the entity
// keeps that port for as long as it lives. An unknown session, a null text or one that ParseIpv4
// refuses gives 0.
HSNMP_ENTITY SnmpStrToEntity(HSNMP_SESSION session, const char* text) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    const SessionObject* object = s.sessions.Find(session);
    std::uint32_t address = 0;
    if (object == nullptr || text == nullptr || !ParseIpv4(text, address)) {
        return 0;
    }
    return s.entities.Add({session, {address, object->ports.agentPort}});
}

SNMPAPI_STATUS SnmpFreeEntity(HSNMP_ENTITY entity) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    if (!s.entities.Remove(entity)) {
        return SNMPAPI_FAILURE;
    }
    // A registration may name this entity as source or destination. It has to go together with the
    // entity, or it would keep a handle that names nothing.
    PruneRegistrations(s);
    return SNMPAPI_SUCCESS;
}

HSNMP_CONTEXT SnmpStrToContext(HSNMP_SESSION session, smiOCTETS* community) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    ContextObject context{session, {}};
    // The order of the tests matters: the pointer is checked before it is read, and the length
    // before ToOctets copies anything.
    if (s.sessions.Find(session) == nullptr || community == nullptr ||
        community->len > kMaxCommunity || !ToOctets(*community, context.community)) {
        return 0;
    }
    return s.contexts.Add(std::move(context));
}

SNMPAPI_STATUS SnmpFreeContext(HSNMP_CONTEXT context) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    if (!s.contexts.Remove(context)) {
        return SNMPAPI_FAILURE;
    }
    PruneRegistrations(s);
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpStrToOid(const char* text, smiOID* oid) {
    if (oid == nullptr) {
        return SNMPAPI_FAILURE;
    }
    *oid = smiOID{0, nullptr};
    Oid parsed;
    if (text == nullptr || !ParseOid(text, parsed)) {
        return SNMPAPI_FAILURE;
    }
    // The nothrow form turns a lack of memory into the ordinary failure status instead of an
    // exception.
    auto* storage = new (std::nothrow) smiUINT32[parsed.size()];
    if (storage == nullptr) {
        return SNMPAPI_FAILURE;
    }
    std::copy(parsed.begin(), parsed.end(), storage);
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    // The set is what SnmpFreeDescriptor and SnmpCleanup go by: an array missing from it would be
    // refused by the first and left unreleased by the second.
    s.oidStorage.insert(storage);
    *oid = smiOID{static_cast<smiUINT32>(parsed.size()), storage};
    return oid->len;
}

SNMPAPI_STATUS SnmpOidToStr(const smiOID* oid, smiUINT32 size, char* buffer) {
    if (oid == nullptr) {
        // A null OID still leaves a terminated, empty text in the buffer, provided there is room
        // for one byte.
        if (buffer != nullptr && size > 0) {
            buffer[0] = '\0';
        }
        return SNMPAPI_FAILURE;
    }
    const std::size_t length = FormatOid(oid->ptr, oid->len, buffer, size);
    if (length == std::string_view::npos) {
        return SNMPAPI_FAILURE;
    }
    // The extra one counts the terminator: "1.3.6" has 5 characters and gives 6. It also keeps
    // every success apart from SNMPAPI_FAILURE, which is 0.
    return static_cast<SNMPAPI_STATUS>(length + 1);
}

SNMPAPI_STATUS SnmpFreeDescriptor(smiUINT32 syntax, void* descriptor) {
    if (syntax != SNMP_SYNTAX_OID || descriptor == nullptr) {
        return SNMPAPI_FAILURE;
    }
    auto* oid = static_cast<smiOID*>(descriptor);
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    // The array's address is the key, not the smiOID record, so a copy of the record can release
    // the storage too. After that the other copies still hold the old pointer and must not be
    // used.
    const auto found = s.oidStorage.find(oid->ptr);
    if (found == s.oidStorage.end()) {
        return SNMPAPI_FAILURE; // not ours, or freed already
    }
    // The iterator is used up here, before the array it stands for is deleted.
    s.oidStorage.erase(found);
    delete[] oid->ptr;
    *oid = smiOID{0, nullptr};
    return SNMPAPI_SUCCESS;
}

// Makes a list of no bindings when name is null (value is then ignored), else of exactly one. Name
// and value are converted into the layer's own types, and when either conversion fails no list is
// made.
HSNMP_VBL SnmpCreateVbl(HSNMP_SESSION session, smiOID* name, smiVALUE* value) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    if (s.sessions.Find(session) == nullptr) {
        return 0;
    }
    std::vector<VarBind> bindings;
    if (name != nullptr) {
        VarBind binding;
        // A null value is allowed and leaves the binding with its default value; only a value that
        // is given but cannot be converted fails the call.
        if (!ToOid(*name, binding.name) || (value != nullptr && !ToValue(*value, binding.value))) {
            return 0;
        }
        bindings.push_back(std::move(binding));
    }
    return s.vbls.Add({session, ShareBindings(std::move(bindings))});
}

// Ends the handle only. A PDU made from this list holds the shared bindings itself and stays
// usable.
SNMPAPI_STATUS SnmpFreeVbl(HSNMP_VBL vbl) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    return s.vbls.Remove(vbl) ? SNMPAPI_SUCCESS : SNMPAPI_FAILURE;
}

smiUINT32 SnmpCountVbl(HSNMP_VBL vbl) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    const VblObject* list = s.vbls.Find(vbl);
    // 0 stands for an unknown handle as well as for an empty list, so the count alone cannot tell
    // the two apart.
    return list == nullptr ? 0 : static_cast<smiUINT32>(list->bindings->size());
}

SNMPAPI_STATUS SnmpGetVb(HSNMP_VBL vbl, smiUINT32 index, smiOID* name, smiVALUE* value) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    VblObject* list = s.vbls.Find(vbl);
    // Indexes run from 1 to the size: with two bindings, 1 and 2 are served, 0 and 3 are refused.
    if (list == nullptr || name == nullptr || value == nullptr || index == 0 ||
        index > list->bindings->size()) {
        return SNMPAPI_FAILURE;
    }
    // The pointers handed out lead into this shared storage, so the binding is taken by reference;
    // a local copy would leave them dangling on return.
    VarBind& binding = (*list->bindings)[index - 1];
    name->len = static_cast<smiUINT32>(binding.name.size());
    name->ptr = binding.name.data();
    ExposeValue(binding.value, *value);
    return SNMPAPI_SUCCESS;
}

HSNMP_PDU SnmpCreatePdu(HSNMP_SESSION session, smiINT type, smiINT32 requestId, smiINT errorStatus,
                        smiINT errorIndex, HSNMP_VBL vbl) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    const VblObject* list = s.vbls.Find(vbl);
    // Handle 0 is a legal way to ask for a PDU without bindings, while a nonzero handle that names
    // nothing is an error.
    if (s.sessions.Find(session) == nullptr || !SendablePduType(type) ||
        (vbl != 0 && list == nullptr)) {
        return 0;
    }
    PduObject pdu;
    pdu.session = session;
    pdu.pdu.type = type;
    pdu.pdu.requestId = requestId;
    pdu.pdu.errorStatus = errorStatus;
    pdu.pdu.errorIndex = errorIndex;
    // The list's storage is shared, not copied: neither changes once made.
    pdu.bindings = list != nullptr ? list->bindings : ShareBindings({});
    return s.pdus.Add(std::move(pdu));
}

SNMPAPI_STATUS SnmpFreePdu(HSNMP_PDU pdu) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    return s.pdus.Remove(pdu) ? SNMPAPI_SUCCESS : SNMPAPI_FAILURE;
}

// Works only for PDUs that came in through SnmpRecvMsg, which marks them as received and fills in
// the origin. One made by SnmpCreatePdu has no sender and is refused.
SNMPAPI_STATUS SnmpGetPduOrigin(HSNMP_PDU pdu, SnmpOrigin* origin) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    const PduObject* object = s.pdus.Find(pdu);
    if (object == nullptr || !object->received || origin == nullptr) {
        return SNMPAPI_FAILURE;
    }
    *origin = object->origin;
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpGetPduData(HSNMP_PDU pdu, smiINT* type, smiINT32* requestId, smiINT* errorStatus,
                              smiINT* errorIndex, HSNMP_VBL* vbl) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    const PduObject* object = s.pdus.Find(pdu);
    if (object == nullptr) {
        return SNMPAPI_FAILURE;
    }
    // Done first because it is the only step that can still fail. When no handle is left, the call
    // returns before any out pointer has been written. The new list shares the PDU's bindings and
    // belongs to the PDU's session, so closing that session releases it as well.
    if (vbl != nullptr) {
        const HSNMP_VBL list = s.vbls.Add({object->session, object->bindings});
        if (list == 0) {
            return SNMPAPI_FAILURE;
        }
        *vbl = list;
    }
    if (type != nullptr) {
        *type = object->pdu.type;
    }
    if (requestId != nullptr) {
        *requestId = object->pdu.requestId;
    }
    if (errorStatus != nullptr) {
        *errorStatus = object->pdu.errorStatus;
    }
    if (errorIndex != nullptr) {
        *errorIndex = object->pdu.errorIndex;
    }
    return SNMPAPI_SUCCESS;
}

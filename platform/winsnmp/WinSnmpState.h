// The layer's objects behind their handles, and the one lock that the
// calls take. Everything here lives on the callers' side; the receive
// threads never touch it.
#pragma once

#include "platform/winsnmp/HandleTable.h"
#include "platform/winsnmp/SessionTransport.h"
#include "platform/winsnmp/SnmpModel.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"

#include <memory>
#include <mutex>
#include <unordered_set>

namespace winsnmp {

struct Registration {
    HSNMP_ENTITY source = 0;
    HSNMP_ENTITY destination = 0;
    HSNMP_CONTEXT context = 0;
};

struct SessionObject {
    SnmpPorts ports;
    std::unique_ptr<SessionTransport> transport;
    std::vector<Registration> registrations;
    // A registration ended with a freed handle and the transport has not been
    // told yet: it is told by the next SnmpRegister or SnmpRecvMsg, so that
    // freeing and registering the same target again (a second Connect) never
    // leaves a moment in which its traps are refused.
    bool sourcesStale = false;
    SNMPAPI_STATUS lastError = SNMPAPI_NOERROR;
    bool trapPortFailed = false; // by the last SNMPAPI_ON registration
    SnmpTrapPortFailure trapPortFailure;
};

struct EntityObject {
    HSNMP_SESSION session = 0;
    Endpoint endpoint;
};

struct ContextObject {
    HSNMP_SESSION session = 0;
    Octets community;
};

// A binding list's storage, never changed once made, so that a PDU and the
// lists made from it share it instead of each holding a copy: a received
// message's bindings are handed out as they were decoded. Whatever is freed
// first, the storage lives as long as one of them (SnmpGetVb's pointers
// stay good until their list is freed).
using SharedBindings = std::shared_ptr<std::vector<VarBind>>;

struct VblObject {
    HSNMP_SESSION session = 0;
    SharedBindings bindings; // never null
};

struct PduObject {
    HSNMP_SESSION session = 0;
    Pdu pdu;                 // without its bindings, which are in `bindings`
    SharedBindings bindings; // never null
    bool received = false;   // handed out by SnmpRecvMsg: the origin below is known
    SnmpOrigin origin;

    // The whole PDU, bindings included, for sending.
    Pdu WithBindings() const {
        Pdu whole = pdu;
        whole.bindings = *bindings;
        return whole;
    }
};

inline SharedBindings ShareBindings(std::vector<VarBind>&& bindings) {
    return std::make_shared<std::vector<VarBind>>(std::move(bindings));
}

struct State {
    std::mutex lock;
    bool started = false;
    HandleTable<SessionObject> sessions{HandleKind::Session};
    HandleTable<EntityObject> entities{HandleKind::Entity};
    HandleTable<ContextObject> contexts{HandleKind::Context};
    HandleTable<VblObject> vbls{HandleKind::Vbl};
    HandleTable<PduObject> pdus{HandleKind::Pdu};
    std::unordered_set<smiUINT32*> oidStorage; // handed out by SnmpStrToOid
    HSNMP_SESSION trapSession = 0;             // of the newest SNMPAPI_ON registration
};

State& LayerState();

// Releases every object that belongs to `session`; the session itself stays.
void ReleaseSessionObjects(State& s, HSNMP_SESSION session);
// Re-reads the session's registrations into its transport (after a change).
void PublishTrapSources(State& s, HSNMP_SESSION session);
// Drops every registration whose entity or context handle was freed, and
// marks the sessions that lost one (see SessionObject::sourcesStale).
void PruneRegistrations(State& s);

} // namespace winsnmp

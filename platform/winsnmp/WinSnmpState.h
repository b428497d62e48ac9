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

struct VblObject {
    HSNMP_SESSION session = 0;
    std::vector<VarBind> bindings;
};

struct PduObject {
    HSNMP_SESSION session = 0;
    Pdu pdu;
    bool received = false; // handed out by SnmpRecvMsg: the origin below is known
    SnmpOrigin origin;
};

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

// Start-up, sessions, trap registration and the two message calls.
#include "platform/winsnmp/WinSnmpState.h"

#include "platform/winsnmp/DropCounters.h"
#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/V3Failures.h"

#include <algorithm>
#include <cerrno>

namespace winsnmp {

// The one State behind all the calls, built on first use. Callers lock its mutex before they touch
// the tables.
State& LayerState() {
    static State instance;
    return instance;
}

// Takes no lock itself: like PublishTrapSources and PruneRegistrations it works on a State whose
// lock the caller already holds. The session's own entry is left in place for SnmpClose to remove.
void ReleaseSessionObjects(State& s, HSNMP_SESSION session) {
    // Generic, so that one test serves all four tables: each of their object types has a session
    // member.
    const auto owned = [session](std::uint32_t, const auto& object) {
        return object.session == session;
    };
    s.pdus.RemoveIf(owned);
    s.vbls.RemoveIf(owned);
    s.contexts.RemoveIf(owned);
    s.entities.RemoveIf(owned);
    // Registrations are checked against entities and contexts without regard to which session owns
    // those, so other sessions may have lost some of theirs too.
    PruneRegistrations(s);
}

// Rebuilds the transport's whole list of accepted senders from the registrations and replaces the
// old one. The transport gets addresses and communities, not handles, so it needs a new list
// whenever the registrations change.
void PublishTrapSources(State& s, HSNMP_SESSION session) {
    SessionObject* object = s.sessions.Find(session);
    if (object == nullptr) {
        return;
    }
    // Cleared here because the list built below reflects the registrations as they are now; a
    // later prune sets it again.
    object->sourcesStale = false;
    std::vector<TrapSource> sources;
    for (const Registration& r : object->registrations) {
        const EntityObject* target = s.entities.Find(r.destination);
        const ContextObject* context = s.contexts.Find(r.context);
        if (target != nullptr && context != nullptr) {
            sources.push_back({target->endpoint.address, context->community});
        }
    }
    object->transport->SetTrapSources(std::move(sources));
}

// Drops each registration that has lost its destination, context or named source. It only marks
// the session as stale; the new list reaches the transport with the session's next SnmpRecvMsg, or
// with an SnmpRegister call that gets as far as publishing.
void PruneRegistrations(State& s) {
    s.sessions.ForEach([&](HSNMP_SESSION, SessionObject& session) {
        const auto gone = [&](const Registration& r) {
            // A source of 0 means none was named, so it cannot go missing.
            return s.entities.Find(r.destination) == nullptr ||
                   s.contexts.Find(r.context) == nullptr ||
                   (r.source != 0 && s.entities.Find(r.source) == nullptr);
        };
        auto& list = session.registrations;
        const auto end = std::remove_if(list.begin(), list.end(), gone);
        // Sessions that lost nothing keep their flag as it was, which spares them a needless
        // rebuild.
        if (end != list.end()) {
            list.erase(end, list.end());
            session.sourcesStale = true;
        }
    });
}

} // namespace winsnmp

using namespace winsnmp;

namespace {

// Turns the errno of the failed trap socket into the status SnmpGetLastError reports: EADDRINUSE
// becomes SNMPAPI_TL_IN_USE, EACCES and EPERM become SNMPAPI_TL_NOT_PERMITTED, the rest
// SNMPAPI_TL_RESOURCE_ERROR.
SNMPAPI_STATUS TrapPortErrorCode(int error) {
    switch (error) {
    case EADDRINUSE:
        return SNMPAPI_TL_IN_USE;
    case EACCES:
    case EPERM:
        return SNMPAPI_TL_NOT_PERMITTED;
    default:
        return SNMPAPI_TL_RESOURCE_ERROR;
    }
}

// The caller learns why from SnmpGetLastError; the layer itself prints nothing.
SNMPAPI_STATUS FailWith(SessionObject& session, SNMPAPI_STATUS error) {
    // A later success does not reset this, so it tells about the last failure and not about the
    // last call.
    session.lastError = error;
    return SNMPAPI_FAILURE;
}

// Takes the lock itself, unlike the helpers that are handed a State, so it is for callers that do
// not hold it yet.
SNMPAPI_STATUS CheckEntity(HSNMP_ENTITY entity) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    return s.entities.Find(entity) != nullptr ? SNMPAPI_SUCCESS : SNMPAPI_FAILURE;
}

} // namespace

SNMPAPI_STATUS SnmpStartup(smiUINT32* majorVersion, smiUINT32* minorVersion, smiUINT32* level,
                           smiUINT32* translateMode, smiUINT32* retransmitMode) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    // Repeated calls are harmless and are not counted: the drop counters are reset only on the
    // first one, and a single SnmpCleanup ends the layer however often it was started.
    if (!s.started) {
        ResetDropCounters();
        s.started = true;
    }
    if (majorVersion != nullptr) {
        *majorVersion = 2;
    }
    if (minorVersion != nullptr) {
        *minorVersion = 0;
    }
    if (level != nullptr) {
        *level = 2; // SNMPv2c
    }
    if (translateMode != nullptr) {
        *translateMode = SNMPAPI_UNTRANSLATED_V2;
    }
    if (retransmitMode != nullptr) {
        *retransmitMode = SNMPAPI_OFF;
    }
    return SNMPAPI_SUCCESS;
}

// Invalidates all handles and releases the OID arrays the caller has not freed. Pointers from
// SnmpStrToOid must not be used afterwards. It also succeeds when the layer was never started.
SNMPAPI_STATUS SnmpCleanup() {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    s.pdus.Clear();
    s.vbls.Clear();
    s.contexts.Clear();
    s.entities.Clear();
    s.sessions.Clear(); // stops every receive thread and closes its sockets
    for (smiUINT32* storage : s.oidStorage) {
        delete[] storage;
    }
    // Forgetting the addresses makes a late SnmpFreeDescriptor on one of these arrays fail instead
    // of deleting it twice.
    s.oidStorage.clear();
    s.trapSession = 0;
    s.started = false;
    return SNMPAPI_SUCCESS;
}

HSNMP_SESSION SnmpOpen(void* /*window*/, unsigned int /*message*/) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    if (!s.started) {
        return 0;
    }
    int error = 0;
    SessionObject session;
    // The ports are fixed for the session here; its entities and its trap socket use this copy.
    session.ports = SnmpGetPorts();
    session.transport = SessionTransport::Open(error);
    if (!session.transport) {
        return 0;
    }
    SessionTransport* transport = session.transport.get();
    const HSNMP_SESSION handle = s.sessions.Add(std::move(session));
    transport->SetSession(handle);
    return handle;
}

SNMPAPI_STATUS SnmpClose(HSNMP_SESSION session) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    if (s.sessions.Find(session) == nullptr) {
        return SNMPAPI_FAILURE;
    }
    // Goes first, while the session is still in its table; the entry and the transport it owns
    // follow.
    ReleaseSessionObjects(s, session);
    s.sessions.Remove(session);
    // These records are kept outside State under the session's handle, so removing the session
    // does not clear them.
    ForgetV3Failures(session);
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpSetTranslateMode(smiUINT32 mode) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    // The mode is only checked, not stored: the one value accepted is the one SnmpStartup reports.
    return s.started && mode == SNMPAPI_UNTRANSLATED_V2 ? SNMPAPI_SUCCESS : SNMPAPI_FAILURE;
}

// We never retransmit: each poll tick sends its own request.
SNMPAPI_STATUS SnmpSetRetransmitMode(smiUINT32 mode) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    return s.started && mode == SNMPAPI_OFF ? SNMPAPI_SUCCESS : SNMPAPI_FAILURE;
}

// Nothing is ever sent again (retransmission is always off), so there is no
// timeout or retry count to keep: only the entity is checked.
SNMPAPI_STATUS SnmpSetTimeout(HSNMP_ENTITY entity, smiTIMETICKS) {
    return CheckEntity(entity);
}

SNMPAPI_STATUS SnmpSetRetry(HSNMP_ENTITY entity, smiUINT32) {
    return CheckEntity(entity);
}

// Checks run from cheap to costly, and the trap socket is touched only once all handles are known
// to be good. A registration is identified by destination and context; the source is not part of
// the comparison.
SNMPAPI_STATUS SnmpRegister(HSNMP_SESSION session, HSNMP_ENTITY source, HSNMP_ENTITY destination,
                            HSNMP_CONTEXT context, smiOID* notification, smiUINT32 stateOn) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    SessionObject* object = s.sessions.Find(session);
    if (object == nullptr) {
        return SNMPAPI_FAILURE;
    }
    // Every trap goes to the caller; a notification filter is not offered.
    if (notification != nullptr) {
        return FailWith(*object, SNMPAPI_OPERATION_INVALID);
    }
    auto& list = object->registrations;
    const auto same = [&](const Registration& r) {
        return r.destination == destination && r.context == context;
    };
    // Switching off does not check the handles. A pair that is not registered, or whose entity is
    // already freed, still gives success.
    if (stateOn == SNMPAPI_OFF) {
        const auto end = std::remove_if(list.begin(), list.end(), same);
        // Also publishes when nothing matched but an earlier prune left the transport with an
        // outdated list; the erase then covers an empty range.
        if (end != list.end() || object->sourcesStale) {
            list.erase(end, list.end());
            PublishTrapSources(s, session);
        }
        return SNMPAPI_SUCCESS;
    }
    if (stateOn != SNMPAPI_ON) {
        return FailWith(*object, SNMPAPI_MODE_INVALID);
    }
    if (s.entities.Find(destination) == nullptr ||
        (source != 0 && s.entities.Find(source) == nullptr)) {
        return FailWith(*object, SNMPAPI_ENTITY_INVALID);
    }
    if (s.contexts.Find(context) == nullptr) {
        return FailWith(*object, SNMPAPI_CONTEXT_INVALID);
    }
    int error = 0;
    // Set before the outcome is known, so that SnmpGetTrapReceiver can report this session's
    // failure as well as its success.
    s.trapSession = session;
    // Called on every SNMPAPI_ON, also for a pair already registered, which is how a call after a
    // failure tries again. The flag is rewritten each time, so a success clears an earlier
    // failure.
    object->trapPortFailed = !object->transport->OpenTrapSocket(object->ports.trapPort, error);
    if (object->trapPortFailed) {
        object->trapPortFailure = {object->ports.trapPort, error};
        // Returns before the list is touched: the new pair is not registered, and older
        // registrations stay.
        return FailWith(*object, TrapPortErrorCode(error));
    }
    // The same pair is not stored twice. Registering it again keeps the first entry with its
    // source, and the list is published only if a prune made it stale.
    if (std::none_of(list.begin(), list.end(), same)) {
        list.push_back({source, destination, context});
        PublishTrapSources(s, session);
    } else if (object->sourcesStale) {
        PublishTrapSources(s, session);
    }
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpGetLastError(HSNMP_SESSION session) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    const SessionObject* object = s.sessions.Find(session);
    return object != nullptr ? object->lastError : SNMPAPI_SESSION_INVALID;
}

// Gives true only while the session's latest attempt at the trap socket stands as failed;
// otherwise `failure` is left as it was.
bool SnmpGetTrapPortFailure(std::uint32_t session, SnmpTrapPortFailure& failure) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    const SessionObject* object = s.sessions.Find(session);
    if (object == nullptr || !object->trapPortFailed) {
        return false;
    }
    failure = object->trapPortFailure;
    return true;
}

// Describes the session that last tried to open the trap socket. When there is none, or it has
// been closed, only the configured port is filled in.
SnmpTrapReceiver SnmpGetTrapReceiver() {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    SnmpTrapReceiver receiver;
    const SessionObject* object = s.sessions.Find(s.trapSession);
    if (object == nullptr) {
        receiver.port = SnmpGetPorts().trapPort;
        return receiver;
    }
    receiver.registered = true;
    receiver.port = object->ports.trapPort;
    if (object->trapPortFailed) {
        receiver.error = object->trapPortFailure.error;
    } else {
        // An open socket alone does not count as listening: once the last registration is switched
        // off or pruned, this is false although the port did not fail.
        receiver.listening = !object->registrations.empty();
    }
    return receiver;
}

SNMPAPI_STATUS SnmpSendMsg(HSNMP_SESSION session, HSNMP_ENTITY source, HSNMP_ENTITY destination,
                           HSNMP_CONTEXT context, HSNMP_PDU pdu) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    SessionObject* object = s.sessions.Find(session);
    const EntityObject* target = s.entities.Find(destination);
    const ContextObject* community = s.contexts.Find(context);
    const PduObject* request = s.pdus.Find(pdu);
    // All handles must be good whatever version is configured, so an SNMPv3 send needs a valid
    // context too, although its community is not used.
    if (object == nullptr || target == nullptr || community == nullptr || request == nullptr ||
        (source != 0 && s.entities.Find(source) == nullptr)) {
        return SNMPAPI_FAILURE;
    }
    // Asked anew for each message, so the version does not belong to the session or the PDU.
    const SnmpVersionSetting version = ConfiguredVersion();
    if (version == SnmpVersionSetting::V3) {
        // The transport gets the PDU itself rather than encoded bytes; only the community versions
        // are encoded here.
        return object->transport->SendV3(target->endpoint, request->WithBindings())
                   ? SNMPAPI_SUCCESS
                   : SNMPAPI_FAILURE;
    }
    Message message;
    message.version = version == SnmpVersionSetting::V1 ? kVersion1 : kVersion2c;
    message.community = community->community;
    // A PduObject keeps its bindings apart from the PDU so that they can be shared; WithBindings
    // joins the two for the encoder.
    message.pdu = request->WithBindings();
    Octets bytes;
    if (!EncodeMessage(message, bytes)) {
        return SNMPAPI_FAILURE;
    }
    // The community goes along beside the bytes because the transport accepts answers only from
    // this address and port with this community.
    return object->transport->Send(target->endpoint, community->community, bytes) ? SNMPAPI_SUCCESS
                                                                                  : SNMPAPI_FAILURE;
}

SNMPAPI_STATUS SnmpRecvMsg(HSNMP_SESSION session, HSNMP_ENTITY* source, HSNMP_ENTITY* destination,
                           HSNMP_CONTEXT* context, HSNMP_PDU* pdu) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    SessionObject* object = s.sessions.Find(session);
    if (object == nullptr) {
        return SNMPAPI_FAILURE;
    }
    // Makes up for entities or contexts freed since the last call. It comes before the message is
    // taken, so the transport has the current senders from here on.
    if (object->sourcesStale) {
        PublishTrapSources(s, session);
    }
    // The callback's result decides the message's fate: true takes it off the queue, false leaves
    // it there. An empty queue makes the call fail as well, so failure is the normal end of a
    // polling loop.
    const bool taken = object->transport->ConsumeFront([&](Incoming& in) {
        HSNMP_ENTITY from = 0;
        HSNMP_ENTITY to = 0;
        HSNMP_CONTEXT community = 0;
        HSNMP_PDU message = 0;
        bool ok = true;
        if (source != nullptr) {
            // Each step runs only if those before it succeeded, so after the first failed Add no
            // more handles are made and the remaining ones stay 0.
            ok = ok && (from = s.entities.Add({session, in.from})) != 0;
        }
        if (destination != nullptr) {
            ok = ok && (to = s.entities.Add({session, in.to})) != 0;
        }
        if (context != nullptr) {
            ok = ok && (community = s.contexts.Add({session, in.message.community})) != 0;
        }
        if (pdu != nullptr) {
            // Keeps the sender, version and arrival time with the PDU for SnmpGetPduOrigin, so
            // they stay available after the source entity is freed.
            const SnmpOrigin origin{in.from.address, in.from.port, in.message.version,
                                    in.arrivalMicros};
            // Moved: if the handles run out, the queue still has the datagram.
            SharedBindings bindings = ShareBindings(std::move(in.message.pdu.bindings));
            ok = ok && (message = s.pdus.Add({session, std::move(in.message.pdu),
                                              std::move(bindings), true, origin})) != 0;
        }
        if (!ok) {
            // Out of handles: leave the message queued and hand out nothing.
            s.entities.Remove(from);
            s.entities.Remove(to);
            s.contexts.Remove(community);
            s.pdus.Remove(message);
            return false;
        }
        // The caller's variables are written only when every requested handle exists, so a failed
        // call leaves them unchanged.
        if (source != nullptr) {
            *source = from;
        }
        if (destination != nullptr) {
            *destination = to;
        }
        if (context != nullptr) {
            *context = community;
        }
        if (pdu != nullptr) {
            *pdu = message;
        }
        return true;
    });
    return taken ? SNMPAPI_SUCCESS : SNMPAPI_FAILURE;
}

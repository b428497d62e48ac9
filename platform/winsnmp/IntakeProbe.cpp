/*
 * Finds a session's transport under the layer's lock, then passes it datagrams on the caller's
 * thread.
 */
#include "platform/winsnmp/IntakeProbe.h"

#include "platform/winsnmp/WinSnmpState.h"

namespace winsnmp {

IntakeProbe::IntakeProbe(HSNMP_SESSION session) {
    State& s = LayerState();
    const std::lock_guard lock(s.lock);
    if (SessionObject* object = s.sessions.Find(session)) {
        // Borrowed from the session. It stays null when none is found, and Answer needs it set.
        m_transport = object->transport.get();
    }
}

void IntakeProbe::Answer(Bytes datagram, Endpoint from) {
    m_transport->Judge(Channel::Answer, datagram, from);
}

} // namespace winsnmp

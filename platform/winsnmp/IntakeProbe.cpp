/*
 * Finds a session's transport under the state lock and keeps a plain pointer to it; answer() uses
 * that pointer unchecked and without the lock.
 */
#include "platform/winsnmp/IntakeProbe.h"

#include "platform/winsnmp/WinSnmpState.h"

namespace winsnmp {

IntakeProbe::IntakeProbe(HSNMP_SESSION session) {
    State& s = state();
    const std::lock_guard lock(s.lock);
    if (SessionObject* object = s.sessions.find(session)) {
        transport_ = object->transport.get();
    }
}

void IntakeProbe::answer(Bytes datagram, Endpoint from) {
    transport_->judge(Channel::Answer, datagram, from);
}

} // namespace winsnmp

// For benchmarks: the receive thread's work on one datagram (judge, count,
// queue) done on the caller's thread, so that it can be timed without a
// socket or a thread in between. Not part of the program: it is the library
// platform_winsnmp_probe, which only bench/ links.
#pragma once

#include "platform/winsnmp/BerReader.h"
#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/WinSnmp.h"

namespace winsnmp {

class SessionTransport;

class IntakeProbe {
public:
    // The probe of `session`, which must stay open while the probe is used;
    // false when it is not open.
    explicit IntakeProbe(HSNMP_SESSION session);
    explicit operator bool() const { return m_transport != nullptr; }

    // As if the session's receive thread had read `datagram` from `from` on
    // its answer socket. It uses that thread's copy of the rules: the
    // thread must have nothing to read meanwhile.
    void Answer(Bytes datagram, Endpoint from);

private:
    SessionTransport* m_transport = nullptr;
};

} // namespace winsnmp

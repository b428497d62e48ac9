/*
 * Puts the state of the trap receiver into one sentence for the operator. Registration is looked
 * at first, then listening, and the error code only when both leave the question open, so a code
 * that stands beside a listening receiver is not shown.
 */
#include "desk/TrapReceiver.h"

#include <cerrno>
#include <cstring>

namespace desk {

QString ReceiverText(const SnmpTrapReceiver& receiver) {
    const QString port = QString::number(receiver.port);
    if (!receiver.registered) {
        return QStringLiteral("Not receiving traps: not connected (UDP port %1 opens at Connect)")
            .arg(port);
    }
    if (receiver.listening) {
        return QStringLiteral("Receiving traps on UDP port %1").arg(port);
    }
    switch (receiver.error) {
    case 0:
        return QStringLiteral("Not receiving traps: not registered for them");
    case EADDRINUSE:
        return QStringLiteral("Not receiving traps: port %1 in use").arg(port);
    case EACCES:
    case EPERM:
        return QStringLiteral("Not receiving traps: no permission to use port %1").arg(port);
    default:
        // Both values go through one arg() call, so a percent sign in the system's message is not
        // taken for a placeholder.
        return QStringLiteral("Not receiving traps: port %1: %2")
            .arg(port, QString::fromLocal8Bit(std::strerror(receiver.error)));
    }
}

QString ReceiverText() {
    return ReceiverText(SnmpGetTrapReceiver());
}

} // namespace desk

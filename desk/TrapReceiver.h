// Whether traps can arrive at all, in the words that the trap log window and
// the Status field's tooltip show all the time (the box at Connect is shown
// once): "Receiving traps on UDP port 162", or why not.
#pragma once

#include "platform/winsnmp/SnmpSettings.h"

#include <QString>

namespace desk {

QString ReceiverText(const SnmpTrapReceiver& receiver);
// As the SNMP layer has it now.
QString ReceiverText();

} // namespace desk

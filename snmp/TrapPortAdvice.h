// What the operator is told when Connect cannot receive traps: the port, why,
// and the ways out. Requests and answers do not depend on the trap port, so
// polling goes on either way.
#pragma once

#include "platform/winsnmp/WinSnmp.h"

#include <cstdint>
#include <string>

// The box text for a trap port that could not be opened, `error` being the
// errno of the failure; `program` is the path the setcap command names.
std::string TrapPortAdviceText(std::uint16_t port, int error, const std::string& program);

// The advice as the error box shows it: line feeds as CR LF, and no line
// broken after column 80 as ShowError would break it, which would cut a
// command with a long program path in two.
std::string TrapPortBoxText(const std::string& advice);

// The text for the session's last SnmpRegister; empty unless that call failed
// to open the trap port.
std::string TrapPortAdvice(HSNMP_SESSION session);

// This program's own path, as setcap needs it; "agentmon" when the system
// does not tell.
std::string ProgramPath();

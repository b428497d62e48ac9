// This program's own SNMPv3 engine, the authoritative one for the informs it
// receives (RFC 3414 section 3.2): an engine ID made once and kept, and
// snmpEngineBoots, one more at every run that uses it. Both live in one small
// file under the XDG state folder ($XDG_STATE_HOME/agentmon/snmpv3-engine, or
// ~/.local/state/agentmon/snmpv3-engine), read and written only when SNMPv3
// needs the engine: the only file SNMPv3 writes. It holds no secret.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace winsnmp {

struct LocalEngineState {
    Octets engineId;
    std::int32_t boots = 1;
    std::chrono::steady_clock::time_point started;

    // snmpEngineTime: seconds since this run's boot, at most 2^31-1.
    std::int32_t Time() const;
};

// The process's engine, loaded (and its boots counted up and written back)
// on first use. Thread safe.
const LocalEngineState& LocalEngine();

// The state file's path, from the environment as it is now.
std::string LocalEngineFile();

// Reads `path` (if it is there and well formed) and writes it back with boots
// one more, or a new engine ID and boots 1. Exposed for tests.
LocalEngineState LoadLocalEngine(const std::string& path);

} // namespace winsnmp

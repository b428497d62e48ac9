// Without a session bus, the D-Bus library Qt loads starts one of its own
// (dbus-launch through the X display) the first time anything in the
// program asks for it, and that daemon outlives the program. Unless the
// operator asked for notifications, the program starts no such helper: it
// uses a session bus that is there and never makes one.
#pragma once

#include <string>

// Call before the application object exists. `notify`: --notify was given,
// so the library's own way of finding or starting a bus stays.
void KeepSessionBusFromStarting(bool notify);

// What DBUS_SESSION_BUS_ADDRESS is to be set to, "" to leave it as it is:
// `address` is its value (nullptr when unset), `runtimeDir` XDG_RUNTIME_DIR's.
std::string SessionBusAddress(bool notify, const char* address, const char* runtimeDir);

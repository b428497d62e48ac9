#include "app/SessionBus.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An address that names no bus: asking for the session bus fails quietly
// there, as it does on a machine with no D-Bus at all.
constexpr const char* kNoBus = "unix:path=/nonexistent/agentmon-no-session-bus";

bool IsOwnSocket(const std::string& path) {
    struct stat facts {};
    return ::lstat(path.c_str(), &facts) == 0 && S_ISSOCK(facts.st_mode) &&
           facts.st_uid == ::getuid();
}

} // namespace

std::string SessionBusAddress(bool notify, const char* address, const char* runtimeDir) {
    if (notify || (address != nullptr && address[0] != '\0')) {
        return {};
    }
    // The per-user bus a systemd session has, which the library would find
    // before it thought of starting one.
    if (runtimeDir != nullptr && runtimeDir[0] == '/') {
        const std::string path = std::string(runtimeDir) + "/bus";
        if (IsOwnSocket(path)) {
            return "unix:path=" + path;
        }
    }
    return kNoBus;
}

void KeepSessionBusFromStarting(bool notify) {
    const std::string address = SessionBusAddress(notify, std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                  std::getenv("XDG_RUNTIME_DIR"));
    if (!address.empty()) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
}

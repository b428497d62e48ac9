#include "snmp/TrapPortAdvice.h"

#include "platform/winsnmp/SnmpSettings.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

std::string TrapPortAdviceText(std::uint16_t port, int error, const std::string& program) {
    std::string text = "Cannot receive traps on UDP port " + std::to_string(port) + ": " +
                       std::strerror(error) + ".\nPolling goes on. ";
    // Lines of at most 80 characters, so that they read the same as the
    // other error boxes, except a command: it stands on a line of its own,
    // whole however long the program's path, to be copied as it is.
    if ((error == EACCES || error == EPERM) && port < 1024) {
        // Offered only below 1024, where the capability helps; a refusal on a higher port gets the
        // general advice at the end.
        text += "To receive traps, use --trap-port N with a port from 1024\n"
                "up that the agent sends them to, or let the program bind ports below 1024:\n"
                "sudo setcap cap_net_bind_service=+ep " +
                program + "\n";
    } else if (error == EADDRINUSE) {
        text += "Another program holds that port: stop it, or use\n"
                "--trap-port N with a port that the agent sends its traps to.\n";
    } else {
        text += "To receive traps, use --trap-port N with another port\n"
                "that the agent sends them to.\n";
    }
    return text;
}

std::string TrapPortBoxText(const std::string& advice) {
    std::string text;
    for (const char c : advice) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    return text;
}

std::string TrapPortAdvice(HSNMP_SESSION session) {
    SnmpTrapPortFailure failure;
    if (!SnmpGetTrapPortFailure(session, failure)) {
        return {};
    }
    return TrapPortAdviceText(failure.port, failure.error, ProgramPath());
}

std::string ProgramPath() {
    char path[4097];
    // readlink adds no NUL, so the text is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "agentmon";
    }
    std::string text(path, static_cast<std::size_t>(length));
    // A program file replaced while it runs (an upgrade) is named with this mark.
    const std::string deleted = " (deleted)";
    // The strict comparison keeps a path that is nothing but the mark from becoming empty.
    if (text.size() > deleted.size() &&
        text.compare(text.size() - deleted.size(), deleted.size(), deleted) == 0) {
        text.resize(text.size() - deleted.size());
    }
    return text;
}

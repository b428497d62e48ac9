#include "record/JsonLines.h"

#include "record/LogText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace record {

namespace {

// Texts are valid UTF-8 already; only quotes, backslashes and control
// characters need escaping.
void AppendString(std::string& out, const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendField(std::string& out, const char* key) {
    if (out.back() != '{') {
        out += ',';
    }
    out += '"';
    out += key;
    out += "\":";
}

} // namespace

void AppendJsonLine(const LogEntry& entry, std::string& out) {
    out += '{';
    AppendField(out, "time");
    AppendString(out, UtcTime(entry.timeMicros));
    AppendField(out, "source");
    if (entry.hasSource) {
        AppendString(out, AddressText(entry.address));
    } else {
        out += "null";
    }
    AppendField(out, "port");
    out += entry.hasSource ? std::to_string(entry.port) : std::string("null");
    AppendField(out, "version");
    AppendString(out, VersionText(entry.version));
    AppendField(out, "pdu");
    AppendString(out, PduText(entry.pdu));
    AppendField(out, "notification");
    AppendString(out, entry.notification);
    AppendField(out, "notificationName");
    const char* name = NotificationName(entry.notification);
    AppendString(out, name != nullptr ? name : "");
    AppendField(out, "bindings");
    out += '[';
    for (std::size_t i = 0; i < entry.bindings.size(); ++i) {
        out += i == 0 ? "{" : ",{";
        AppendField(out, "oid");
        AppendString(out, entry.bindings[i].oid);
        AppendField(out, "value");
        AppendString(out, entry.bindings[i].value);
        out += '}';
    }
    out += ']';
    AppendField(out, "actions");
    out += '[';
    for (std::size_t i = 0; i < entry.actions.size(); ++i) {
        out += i == 0 ? "{" : ",{";
        AppendField(out, "action");
        AppendString(out, ActionKey(entry.actions[i].kind));
        AppendField(out, "oid");
        AppendString(out, entry.actions[i].oid);
        AppendField(out, "alarm");
        AppendString(out, entry.actions[i].name);
        out += '}';
    }
    out += ']';
    AppendField(out, "did");
    AppendString(out, DidText(entry));
    out += '}';
}

JsonLinesFile::~JsonLinesFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool JsonLinesFile::Open(const std::string& path) {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path = path;
    m_error.clear();
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                    0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    m_fd = fd;
    return true;
}

bool JsonLinesFile::Write(const LogEntry& entry) {
    if (m_fd < 0) {
        return false;
    }
    m_line.clear();
    AppendJsonLine(entry, m_line);
    m_line += '\n';
    const char* data = m_line.data();
    std::size_t left = m_line.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
            return false;
        }
        if (written == 0) {
            Fail(EIO);
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

void JsonLinesFile::Fail(int error) {
    m_error = std::strerror(error);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace record

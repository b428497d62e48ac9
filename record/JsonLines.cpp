/*
 * Turns a log entry into one JSON object and appends it, as a line, to an open file descriptor.
 * Write builds the line in m_line through AppendJsonLine, hands it to WriteLine, and passes an
 * errno that comes back to Fail. The descriptor doubles as the state: -1 means closed, and Write
 * then refuses until Open succeeds again. Open also notes whether the target is a pipe, which
 * decides if Write has to hold SIGPIPE back.
 */
#include "record/JsonLines.h"

#include "record/LogText.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace record {

namespace {

// Texts are valid UTF-8 already; only quotes, backslashes and control
// characters need escaping. Runs of plain bytes go in at once.
void AppendString(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would be
    // negative there and pass for control characters.
    const auto plain = [](char c) {
        return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
    };
    out += '"';
    std::size_t at = 0;
    // Each round copies a plain run and then escapes the one byte that stopped it. For a"b it
    // appends a, then \", and the next round appends b and leaves at the end of the text.
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && plain(text[end])) {
            ++end;
        }
        out.append(text.data() + at, end - at);
        if (end == text.size()) {
            break;
        }
        const char c = text[end];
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
        } else {
            out += "\\u00";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        }
        at = end + 1;
    }
    out += '"';
}

// `key` is a literal such as "\"time\":".
template <std::size_t N> void AppendField(std::string& out, const char (&key)[N]) {
    // A brace at the end of `out` means the object was just opened, so no comma is due. Values
    // cannot be mistaken for it, since a string value ends in its closing quote. `out` must not be
    // empty here.
    if (out.back() != '{') {
        out += ',';
    }
    // N counts the literal's closing NUL, which must stay out of the line.
    out.append(key, N - 1);
}

} // namespace

void AppendJsonLine(const LogEntry& entry, std::string& out) {
    out += '{';
    AppendField(out, "\"time\":");
    AppendString(out, UtcTime(entry.timeMicros));
    AppendField(out, "\"source\":");
    if (entry.hasSource) {
        AppendString(out, AddressText(entry.address));
    } else {
        out += "null";
    }
    AppendField(out, "\"port\":");
    out += entry.hasSource ? std::to_string(entry.port) : std::string("null");
    AppendField(out, "\"version\":");
    AppendString(out, VersionText(entry.version));
    AppendField(out, "\"pdu\":");
    AppendString(out, PduText(entry.pdu));
    AppendField(out, "\"notification\":");
    AppendString(out, entry.Notification());
    AppendField(out, "\"notificationName\":");
    const char* name = NotificationName(entry.Notification());
    // NotificationName gives nullptr for an OID it does not know, and a string_view must not be
    // built from that.
    AppendString(out, name != nullptr ? name : "");
    AppendField(out, "\"bindings\":");
    out += '[';
    entry.ForEachBinding([&out](const BindingView& binding) {
        // The last character tells the first object from later ones: '[' right after the array
        // opens, '}' once an object is in it.
        out += out.back() == '[' ? "{" : ",{";
        AppendField(out, "\"oid\":");
        AppendString(out, binding.oid);
        AppendField(out, "\"value\":");
        AppendString(out, binding.value);
        out += '}';
    });
    out += ']';
    AppendField(out, "\"actions\":");
    out += '[';
    entry.ForEachAction([&out](const ActionView& action) {
        out += out.back() == '[' ? "{" : ",{";
        AppendField(out, "\"action\":");
        AppendString(out, ActionKey(action.kind));
        AppendField(out, "\"oid\":");
        AppendString(out, action.oid);
        AppendField(out, "\"alarm\":");
        AppendString(out, action.name);
        out += '}';
    });
    out += ']';
    AppendField(out, "\"did\":");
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
        // Forgotten before the new open is tried, so that a failure below leaves the object closed
        // and the destructor does not close the old number again.
        m_fd = -1;
    }
    m_path = path;
    m_error.clear();
    int fd = -1;
    do {
        // O_NONBLOCK makes a FIFO without a reader fail at once instead of waiting for one. It
        // stays set on the descriptor, so a full pipe gives EAGAIN in WriteLine, which Write
        // treats like other failures. O_NOCTTY keeps a terminal given as the path from becoming
        // the controlling one.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                    0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    m_pipe = ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
    m_fd = fd;
    return true;
}

bool JsonLinesFile::Write(const LogEntry& entry) {
    if (m_fd < 0) {
        return false;
    }
    m_line.clear();
    AppendJsonLine(entry, m_line);
    // The line end goes into the same buffer, so object and line end are handed to write(2)
    // together.
    m_line += '\n';
    // A pipe whose reader went away would end the program with SIGPIPE;
    // for this write the signal is held, and taken back if it came.
    sigset_t pipe;
    // The caller's mask; filled and read only when m_pipe is set.
    sigset_t before;
    if (m_pipe) {
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &before);
    }
    const int error = WriteLine();
    if (m_pipe) {
        // If the caller already had SIGPIPE blocked, a pending one is left for the caller to deal
        // with.
        if (error == EPIPE && !sigismember(&before, SIGPIPE)) {
            const timespec now{0, 0};
            // The zero timeout makes this a poll: it takes the pending signal or returns at once,
            // and only an interruption repeats it.
            while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        // Must come after the pending signal is taken; unblocking first would deliver it.
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    if (error != 0) {
        Fail(error);
        return false;
    }
    return true;
}

int JsonLinesFile::WriteLine() {
    const char* data = m_line.data();
    std::size_t left = m_line.size();
    // A write may take only part of the line: if 100 of 300 bytes go out, the next round starts at
    // byte 100 with 200 left.
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            // No progress and no errno; going round again could loop forever, so it is reported as
            // an I/O error.
            return EIO;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

void JsonLinesFile::Fail(int error) {
    m_error = std::strerror(error);
    ::close(m_fd);
    // Makes later calls to Write return early and keeps the destructor from closing the number
    // twice. m_path stays, so the file can still be named.
    m_fd = -1;
}

} // namespace record

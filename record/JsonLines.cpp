#include "record/JsonLines.h"

#include "record/LogText.h"

#include <cerrno>
#include <charconv>
#include <chrono>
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
    const auto plain = [](char c) {
        return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
    };
    out += '"';
    std::size_t at = 0;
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
    if (out.back() != '{') {
        out += ',';
    }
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
    AppendString(out, name != nullptr ? name : "");
    AppendField(out, "\"bindings\":");
    out += '[';
    entry.ForEachBinding([&out](const BindingView& binding) {
        out += out.back() == '[' ? "{" : ",{";
        AppendField(out, "\"oid\":");
        AppendString(out, binding.oid);
        AppendField(out, "\"type\":");
        AppendString(out, SyntaxName(binding.syntax));
        AppendField(out, "\"value\":");
        AppendString(out, binding.value);
        if (binding.hex) {
            AppendField(out, "\"encoding\":");
            AppendString(out, "hex");
        }
        if (binding.syntax == SNMP_SYNTAX_TIMETICKS) {
            AppendField(out, "\"elapsed\":");
            std::uint32_t ticks = 0;
            std::from_chars(binding.value.data(), binding.value.data() + binding.value.size(),
                            ticks);
            AppendString(out, TimeTicksText(ticks));
        }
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

namespace {

std::int64_t SteadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SIGPIPE (a pipe whose reader went away) and SIGXFSZ (a file at the
// process's size limit) would end the program; while the file is written
// they are held, and the one a failed write raised is taken back.
class HeldSignals {
public:
    HeldSignals() {
        sigemptyset(&m_held);
        sigaddset(&m_held, SIGPIPE);
        sigaddset(&m_held, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &m_held, &m_before);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    void TakeBack(int error) {
        const int signal = error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
        if (signal == 0 || sigismember(&m_before, signal)) {
            return;
        }
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        const timespec now{0, 0};
        while (sigtimedwait(&one, nullptr, &now) < 0 && errno == EINTR) {
        }
    }

private:
    sigset_t m_held;
    sigset_t m_before;
};

} // namespace

JsonLinesFile::JsonLinesFile(Clock clock) : m_clock(clock ? std::move(clock) : SteadyMillis) {}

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
    m_waiting.clear();
    m_written = 0;
    m_stalledSince = -1;
    constexpr int kFlags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const auto open = [&path](int flags) {
        int fd = -1;
        do {
            fd = ::open(path.c_str(), flags, 0600);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    int fd = open(kFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        // A link the operator made is followed; one another user left at the
        // path (in /tmp, say) would send the log wherever that user chose.
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
            link.st_uid == ::geteuid()) {
            fd = open(kFlags);
        } else {
            m_error = "it is a symbolic link owned by another user, which is not followed";
            return false;
        }
    }
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    m_fd = fd;
    StartOnAFreshLine();
    return true;
}

void JsonLinesFile::StartOnAFreshLine() {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return;
    }
    // The descriptor is for writing only; the same file is read through
    // /proc, so no other file can stand in for it.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (reader < 0) {
        return;
    }
    char last = '\n';
    if (::pread(reader, &last, 1, info.st_size - 1) == 1 && last != '\n') {
        m_waiting = "\n";
    }
    ::close(reader);
}

bool JsonLinesFile::Add(const LogEntry& entry) {
    if (m_fd < 0) {
        return false;
    }
    AppendJsonLine(entry, m_waiting);
    m_waiting += '\n';
    return Waiting() < kFlushAt || Flush();
}

bool JsonLinesFile::Write(const LogEntry& entry) {
    return Add(entry) && Flush();
}

bool JsonLinesFile::Flush() {
    if (m_fd < 0) {
        return false;
    }
    if (Waiting() == 0) {
        return true;
    }
    const std::size_t before = Waiting();
    int error = 0;
    {
        HeldSignals held;
        error = WriteWaiting();
        held.TakeBack(error);
    }
    if (Waiting() == 0) {
        m_waiting.clear();
        m_written = 0;
    } else if (m_written > m_waiting.size() / 2) {
        // What was written goes once it is most of the buffer: each byte is
        // moved at most once more.
        m_waiting.erase(0, m_written);
        m_written = 0;
    }
    if (error == 0) {
        m_stalledSince = -1;
        return true;
    }
    if (error != EAGAIN) {
        Fail(std::strerror(error));
        return false;
    }
    const std::int64_t now = m_clock();
    if (Waiting() < before || m_stalledSince < 0) {
        m_stalledSince = now;
    }
    if (now - m_stalledSince >= kStallMillis) {
        Fail("the reader took nothing for " + std::to_string(kStallMillis / 1000) + " seconds");
        return false;
    }
    if (Waiting() > kMostWaiting) {
        Fail("the reader does not keep up (" + std::to_string(Waiting() >> 20) + " MiB waiting)");
        return false;
    }
    return true;
}

int JsonLinesFile::WriteWaiting() {
    while (Waiting() > 0) {
        const ssize_t written = ::write(m_fd, m_waiting.data() + m_written, Waiting());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno == EWOULDBLOCK ? EAGAIN : errno;
        }
        if (written == 0) {
            return EIO;
        }
        m_written += static_cast<std::size_t>(written);
    }
    return 0;
}

void JsonLinesFile::Fail(const std::string& why) {
    m_error = why;
    m_waiting.clear();
    m_waiting.shrink_to_fit();
    m_written = 0;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace record

#include "record/JsonLines.h"

#include "record/JsonEscaped.h"
#include "record/LogText.h"

#include <algorithm>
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

// The text's bytes, escaped, without quotes. Runs of plain bytes (nearly
// every text the agent sends) go in with one append.
void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const char* plain = at;
        while (plain < end && !kJsonEscaped[static_cast<unsigned char>(*plain)]) {
            ++plain;
        }
        out.append(at, static_cast<std::size_t>(plain - at));
        if (plain == end) {
            break;
        }
        const auto byte = static_cast<unsigned char>(*plain);
        char escape[6] = {'\\', static_cast<char>(byte), 0, 0, 0, 0};
        std::size_t length = 2;
        if (byte == '\n') {
            escape[1] = 'n';
        } else if (byte == '\t') {
            escape[1] = 't';
        } else if (byte == '\r') {
            escape[1] = 'r';
        } else if (byte < 0x20) {
            std::memcpy(escape + 1, "u00", 3);
            escape[4] = kDigits[byte >> 4];
            escape[5] = kDigits[byte & 0x0F];
            length = 6;
        }
        out.append(escape, length);
        at = plain + 1;
    }
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    AppendEscaped(out, text);
    out += '"';
}

// A text that never needs escaping (the program's own words and numbers).
void AppendPlainQuoted(std::string& out, std::string_view text) {
    out += '"';
    out.append(text);
    out += '"';
}

// A text of the entry, looked at only when it is not plain.
void AppendText(std::string& out, std::string_view text, bool plain) {
    if (plain) {
        AppendPlainQuoted(out, text);
    } else {
        AppendQuoted(out, text);
    }
}

// Room for a line of about `bytes`, grown by doubling so that lines appended
// one after the other never copy the waiting ones more than once or twice.
void MakeRoom(std::string& out, std::size_t bytes) {
    if (out.capacity() - out.size() < bytes) {
        out.reserve(std::max(out.size() + bytes, 2 * out.capacity()));
    }
}

} // namespace

void AppendJsonLine(const LogEntry& entry, std::string& out) {
    // What the keys and fixed words take per binding and action, about.
    constexpr std::size_t kPerBinding = 96;
    constexpr std::size_t kPerLine = 320;
    MakeRoom(out, kPerLine + entry.TextBytes() +
                      kPerBinding * (entry.BindingCount() + entry.ActionCount()));

    out.append("{\"time\":\"");
    AppendUtcTime(entry.timeMicros, out);
    out.append("\",\"source\":");
    if (entry.hasSource) {
        char address[15];
        AppendPlainQuoted(out, std::string_view(address, FormatAddress(entry.address, address)));
        out.append(",\"port\":");
        char port[8];
        const auto written = std::to_chars(port, port + sizeof port, entry.port);
        out.append(port, static_cast<std::size_t>(written.ptr - port));
    } else {
        out.append("null,\"port\":null");
    }
    out.append(",\"version\":");
    AppendPlainQuoted(out, VersionText(entry.version));
    out.append(",\"pdu\":");
    AppendPlainQuoted(out, PduText(entry.pdu));
    out.append(",\"notification\":");
    const std::string_view notification = entry.Notification();
    AppendText(out, notification, entry.NotificationIsPlain());
    out.append(",\"notificationName\":");
    const char* name = NotificationName(notification);
    AppendPlainQuoted(out, name != nullptr ? name : "");
    out.append(",\"bindings\":[");
    bool first = true;
    entry.ForEachBinding([&out, &first](const BindingView& binding) {
        out.append(first ? "{\"oid\":" : ",{\"oid\":");
        first = false;
        AppendText(out, binding.oid, binding.oidPlain);
        out.append(",\"type\":");
        AppendPlainQuoted(out, SyntaxName(binding.syntax));
        out.append(",\"value\":");
        AppendText(out, binding.value, binding.valuePlain);
        if (binding.hex) {
            out.append(",\"encoding\":\"hex\"");
        }
        if (binding.syntax == SNMP_SYNTAX_TIMETICKS) {
            std::uint32_t ticks = 0;
            std::from_chars(binding.value.data(), binding.value.data() + binding.value.size(),
                            ticks);
            char elapsed[kTimeTicksTextSize];
            out.append(",\"elapsed\":");
            AppendPlainQuoted(out, std::string_view(elapsed, FormatTimeTicks(ticks, elapsed)));
        }
        out += '}';
    });
    out.append("],\"actions\":[");
    first = true;
    entry.ForEachAction([&out, &first](const ActionView& action) {
        out.append(first ? "{\"action\":" : ",{\"action\":");
        first = false;
        AppendPlainQuoted(out, ActionKey(action.kind));
        out.append(",\"oid\":");
        AppendText(out, action.oid, action.oidPlain);
        out.append(",\"alarm\":");
        AppendText(out, action.name, action.namePlain);
        out += '}';
    });
    out.append("],\"did\":\"");
    ForEachDidPiece(entry, [&out](std::string_view piece) { AppendEscaped(out, piece); });
    out.append("\"}");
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
        m_waiting.assign(1, '\n'); // not = "\n": GCC 12 -O2 warns of it wrongly (-Wrestrict)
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

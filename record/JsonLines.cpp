#include "record/JsonLines.h"

#include <cerrno>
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
    m_waiting.Clear();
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
        m_waiting.Append('\n');
    }
    ::close(reader);
}

bool JsonLinesFile::Add(const LogEntry& entry) {
    if (m_fd < 0) {
        return false;
    }
    char* const end = WriteJsonLine(entry, m_waiting.Room(JsonLineBound(entry) + 1));
    *end = '\n';
    m_waiting.Commit(end + 1);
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
        m_waiting.Clear();
        m_written = 0;
    } else if (m_written > m_waiting.Size() / 2) {
        // What was written goes once it is most of the buffer: each byte is
        // moved at most once more.
        m_waiting.Erase(m_written);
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
        const ssize_t written = ::write(m_fd, m_waiting.Data() + m_written, Waiting());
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
    m_waiting.Release();
    m_written = 0;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace record

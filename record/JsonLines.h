// The trap log as a file (--log FILE): one JSON object per line for every
// logged message, in a fixed field order. Lines wait in memory until Flush,
// which the program calls once per tick (or piece of catching up), and go
// out with one write(2) for all of them: a crash loses at most the lines of
// the tick it happens in, and a storm costs one system call a tick instead
// of one a message. The file is opened for appending and never truncated;
// with O_APPEND every write lands at the current end, so a logrotate
// "copytruncate" only starts the file again from the front.
//
// A line is never joined to another: when the file ends in the middle of a
// line (a write that failed half-way in an earlier run, a full disk), the
// first line of this run starts on a fresh one; and a reader that is slow
// for a moment (EAGAIN on a pipe) only keeps the rest waiting for the next
// flush. Only a lasting failure ends the file.
#pragma once

#include "record/ByteBuffer.h"
#include "record/JsonLine.h"
#include "record/LogEntry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace record {

class JsonLinesFile {
public:
    // Milliseconds of a steady clock; the stall rule's time.
    using Clock = std::function<std::int64_t()>;

    // Waiting lines are written at once when they come to this much, so that
    // a long piece of catching up does not pile up memory.
    static constexpr std::size_t kFlushAt = 1 << 20;
    // A reader that takes nothing for this long, or lets this much pile up,
    // has gone for good: the file ends there.
    static constexpr std::int64_t kStallMillis = 10'000;
    static constexpr std::size_t kMostWaiting = 16 << 20;

    explicit JsonLinesFile(Clock clock = {});
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Opens `path` for appending, creating it with mode 0600 when it does not
    // exist. Never blocks: a FIFO without a reader fails. A symbolic link is
    // followed only when it is the operator's own (owned by this user), never
    // one someone else left at the path. False: Error() says why.
    bool Open(const std::string& path);
    // One line for the entry, waiting for the next Flush (or written now
    // when kFlushAt has been reached). False once the file has failed.
    bool Add(const LogEntry& entry);
    // Writes every waiting line. What a pipe cannot take now waits for the
    // next flush. A failure that lasts (any error but EAGAIN, or a stall
    // beyond the limits above) closes the file and returns false, Error()
    // saying why; nothing more is written after it.
    bool Flush();
    // Add and Flush.
    bool Write(const LogEntry& entry);

    bool IsOpen() const { return m_fd >= 0; }
    // Bytes waiting to be written.
    std::size_t Waiting() const { return m_waiting.Size() - m_written; }
    const std::string& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }

private:
    // Starts the first line on a fresh line when the file ends inside one.
    void StartOnAFreshLine();
    // 0, EAGAIN when the rest must wait, or the errno of the write that failed.
    int WriteWaiting();
    void Fail(const std::string& why);

    Clock m_clock;
    int m_fd = -1;
    std::string m_path;
    std::string m_error;
    ByteBuffer m_waiting;             // lines not yet written, from m_written on
    std::size_t m_written = 0;        // bytes of m_waiting already written
    std::int64_t m_stalledSince = -1; // when a write last took nothing, -1 while it takes
};

} // namespace record

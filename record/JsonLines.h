// The trap log as a file (--log FILE): one JSON object per line for every
// logged message, in a fixed field order, written with one write(2) each so
// that every line is on disk (in the kernel's hands) as soon as the message
// is logged. The file is opened for appending and never truncated; with
// O_APPEND every write lands at the current end, so a logrotate
// "copytruncate" only starts the file again from the front.
#pragma once

#include "record/LogEntry.h"

#include <string>

namespace record {

// The entry's JSON object, without a line end, appended to `out`.
void AppendJsonLine(const LogEntry& entry, std::string& out);

class JsonLinesFile {
public:
    JsonLinesFile() = default;
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Opens `path` for appending, creating it with mode 0600 when it does not
    // exist. Never blocks: a FIFO without a reader fails. False: Error() says why.
    bool Open(const std::string& path);
    // One line for the entry. The first failure closes the file and returns
    // false (Error() says why); nothing more is written after it.
    bool Write(const LogEntry& entry);

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }

private:
    // 0, or the errno of the write that failed.
    int WriteLine();
    void Fail(int error);

    int m_fd = -1;
    bool m_pipe = false; // a FIFO or socket, which can raise SIGPIPE
    std::string m_path;
    std::string m_error;
    std::string m_line; // reused, so a line costs no allocation once warm
};

} // namespace record

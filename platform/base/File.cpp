/*
 * Hands out a regular file's bytes from a 64 KiB block, which Refill loads through a replaceable
 * read call. m_nPosition counts the bytes handed out, so the descriptor's own offset runs ahead of
 * it by whatever is still buffered. Refill discards the block, so Read and HasMoreData call it
 * only once the block is used up. A read error sticks until SeekToBegin or Close clears it.
 */
#include "platform/base/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A function-local static is built on first use, so it is ready even during another file's static
// initialisation.
FileReadFunction& ReadFunction() {
    static FileReadFunction function;
    return function;
}

ssize_t ReadOnce(int fd, void* buffer, std::size_t count) {
    const FileReadFunction& function = ReadFunction();
    return function ? function(fd, buffer, count) : ::read(fd, buffer, count);
}

BOOL RegularFileLength(int fd, ULONGLONG& length) {
    struct stat info {};
    // st_size is signed: a negative value would become a huge length in the cast below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        return FALSE;
    }
    length = static_cast<ULONGLONG>(info.st_size);
    return TRUE;
}

} // namespace

FileReadFunction SetFileReadFunction(FileReadFunction function) {
    FileReadFunction previous = std::move(ReadFunction());
    // Assigning also gives the moved-from function a definite state again; an empty one sends
    // ReadOnce back to ::read.
    ReadFunction() = std::move(function);
    return previous;
}

CFile::CFile()
    : m_hFile(-1), m_nPosition(0), m_nLength(0), m_bFailed(FALSE), m_nBlockUsed(0),
      m_nBlockFilled(0) {}

CFile::~CFile() {
    Close();
}

BOOL CFile::Open(const char* path, UINT openFlags) {
    // An object already open is refused, since overwriting m_hFile would leak its descriptor.
    if (IsOpen() || path == nullptr || openFlags != modeRead) {
        return FALSE;
    }
    // O_NONBLOCK so that a FIFO cannot hang the open; it is refused just below.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return FALSE;
    }
    ULONGLONG length = 0;
    // F_SETFL replaces the status flags as a set, so the current ones are read first and only
    // O_NONBLOCK is taken out.
    const int flags = ::fcntl(fd, F_GETFL);
    if (!RegularFileLength(fd, length) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return FALSE;
    }
    m_hFile = fd;
    m_nPosition = 0;
    m_nLength = length;
    m_bFailed = FALSE;
    m_nBlockUsed = 0;
    m_nBlockFilled = 0;
    return TRUE;
}

void CFile::Close() {
    if (IsOpen()) {
        ::close(m_hFile);
    }
    m_hFile = -1;
    m_nPosition = 0;
    m_nLength = 0;
    m_bFailed = FALSE;
    m_nBlockUsed = 0;
    m_nBlockFilled = 0;
}

ULONGLONG CFile::SeekToBegin() {
    if (!IsOpen()) {
        return 0;
    }
    // Bytes still buffered belong to the old offset, so the block is dropped together with the
    // position.
    m_nPosition = 0;
    m_nBlockUsed = 0;
    m_nBlockFilled = 0;
    m_bFailed = FALSE;
    ULONGLONG length = 0;
    if (::lseek(m_hFile, 0, SEEK_SET) != 0 || !RegularFileLength(m_hFile, length)) {
        m_bFailed = TRUE;
        return 0;
    }
    m_nLength = length;
    return 0;
}

BOOL CFile::Refill() {
    m_nBlockUsed = 0;
    m_nBlockFilled = 0;
    // With 70000 bytes and full reads, the calls ask for 65536, then 4464, and the third stops
    // here without reading.
    if (m_nPosition >= m_nLength) {
        return FALSE;
    }
    // Never read past the length: the reader stops there anyway, and a file
    // that grows while open must not hand out more than its length promised.
    const std::size_t want =
        static_cast<std::size_t>(std::min<ULONGLONG>(kBlockSize, m_nLength - m_nPosition));
    for (;;) {
        const ssize_t got = ReadOnce(m_hFile, m_block, want);
        if (got > 0) {
            // A short read is enough, as the next Refill goes on from there; the cap keeps the
            // mark inside the block whatever count a replaced function reports.
            m_nBlockFilled = std::min(static_cast<std::size_t>(got), want);
            return TRUE;
        }
        if (got == 0) {
            // Truncated while open: it ends here.
            m_nLength = m_nPosition;
            return FALSE;
        }
        // EINTR means a signal came before any byte was read, so the same request is simply
        // repeated.
        if (errno != EINTR) {
            m_bFailed = TRUE;
            return FALSE;
        }
    }
}

BOOL CFile::HasMoreData() {
    if (!IsOpen() || m_bFailed) {
        return FALSE;
    }
    return m_nBlockUsed < m_nBlockFilled || Refill();
}

UINT CFile::Read(void* buffer, UINT count) {
    if (!IsOpen() || m_bFailed || buffer == nullptr) {
        return 0;
    }
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT copied = 0;
    while (copied < count) {
        // The end and an error both stop the loop here, and the bytes copied so far are still
        // returned.
        if (m_nBlockUsed == m_nBlockFilled && !Refill()) {
            break;
        }
        const std::size_t take =
            std::min<std::size_t>(count - copied, m_nBlockFilled - m_nBlockUsed);
        std::memcpy(out + copied, m_block + m_nBlockUsed, take);
        m_nBlockUsed += take;
        m_nPosition += take;
        copied += static_cast<UINT>(take);
    }
    return copied;
}

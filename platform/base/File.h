// A file opened for reading, in the shape the reader was written against: open,
// seek to the start, position, length, read, close. It reads in blocks behind
// the scenes; callers see exactly the bytes of byte-at-a-time reading.
#pragma once

#include "platform/Types.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <sys/types.h>

class CFile {
public:
    // Read access, no sharing, no creation: the only mode the program uses.
    static constexpr UINT modeRead = 0x0000u;

    CFile();
    virtual ~CFile();

    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens an existing regular file (not a directory, FIFO or device, which
    // have no length to read up to). FALSE leaves the object closed.
    BOOL Open(const char* path, UINT openFlags);
    void Close();
    BOOL IsOpen() const { return m_hFile >= 0; }

    ULONGLONG SeekToBegin();
    ULONGLONG GetPosition() const { return m_nPosition; }
    // The length the file had when opened or sought to its start; shorter if
    // the file turned out to end earlier (it was truncated while open).
    ULONGLONG GetLength() const { return m_nLength; }

    // Copies up to `count` bytes and returns how many it copied. Fewer than
    // asked means the end of the file or a read error; ReadFailed tells which.
    UINT Read(void* buffer, UINT count);
    // TRUE when the next Read will hand out a byte. Reads ahead if it must, so
    // a read error shows here, before the caller asks for the byte.
    BOOL HasMoreData();
    // The bytes the next Read would hand out from the block already read in,
    // to be looked at in place; empty once the block is used up (HasMoreData
    // then reads the next one). Valid until the next call that reads.
    std::span<const BYTE> Buffered() const {
        return {m_block + m_nBlockUsed, m_nBlockFilled - m_nBlockUsed};
    }
    // Takes `count` of the buffered bytes as a Read of them would, without
    // copying them; never more than Buffered holds.
    void Advance(std::size_t count) {
        count = std::min(count, m_nBlockFilled - m_nBlockUsed);
        m_nBlockUsed += count;
        m_nPosition += count;
    }
    // A read failed; the file stays failed (and reads give 0) until it is
    // sought to its start or closed.
    BOOL ReadFailed() const { return m_bFailed; }

private:
    BOOL Refill();

    static constexpr std::size_t kBlockSize = 65536;

    int m_hFile;
    ULONGLONG m_nPosition;
    ULONGLONG m_nLength;
    BOOL m_bFailed;
    std::size_t m_nBlockUsed;
    std::size_t m_nBlockFilled;
    BYTE m_block[kBlockSize];
};

// The read(2) call behind CFile, replaceable so tests can inject short reads,
// EINTR and I/O errors. An empty function restores ::read. Returns the previous one.
using FileReadFunction = std::function<ssize_t(int fd, void* buffer, std::size_t count)>;
FileReadFunction SetFileReadFunction(FileReadFunction function);

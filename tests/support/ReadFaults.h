// Replacements for the read(2) call behind CFile: short reads, EINTR and a
// read error after a given number of bytes.
#pragma once

#include "platform/base/File.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

class ScopedReadFunction {
public:
    explicit ScopedReadFunction(FileReadFunction function)
        : m_previous(SetFileReadFunction(std::move(function))) {}
    ~ScopedReadFunction() { SetFileReadFunction(std::move(m_previous)); }
    ScopedReadFunction(const ScopedReadFunction&) = delete;
    ScopedReadFunction& operator=(const ScopedReadFunction&) = delete;

private:
    FileReadFunction m_previous;
};

// Every other call is interrupted; the others hand out 1 to 7 bytes at most.
inline FileReadFunction ChoppyReads() {
    auto calls = std::make_shared<unsigned>(0);
    return [calls](int fd, void* buffer, std::size_t count) -> ssize_t {
        const unsigned call = (*calls)++;
        if (call % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        const std::size_t most = 1 + (call / 2) % 7;
        return ::read(fd, buffer, count < most ? count : most);
    };
}

// Hands out the first `good` bytes of whatever is read, then fails with `error`.
inline FileReadFunction FailAfter(std::size_t good, int error = EIO) {
    auto delivered = std::make_shared<std::size_t>(0);
    return [delivered, good, error](int fd, void* buffer, std::size_t count) -> ssize_t {
        if (*delivered >= good) {
            errno = error;
            return -1;
        }
        const std::size_t left = good - *delivered;
        const ssize_t got = ::read(fd, buffer, count < left ? count : left);
        if (got > 0) {
            *delivered += static_cast<std::size_t>(got);
        }
        return got;
    };
}

/*
 * Holds the parts of CString that touch raw C buffers: null-tolerant copying, direct buffer access
 * and printf-style formatting.
 */
#include "platform/wnd/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CString::CString(const char* text, int length) {
    if (text && length > 0) {
        m_text.assign(text, static_cast<std::size_t>(length));
    }
}

CString& CString::operator=(const char* text) {
    m_text = text ? text : "";
    return *this;
}

char* CString::GetBuffer(int minLength) {
    // Grows only; a smaller minLength leaves the text uncut.
    if (minLength > GetLength()) {
        m_text.resize(static_cast<std::size_t>(minLength));
    }
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
    std::size_t length =
        newLength < 0 ? std::strlen(m_text.c_str()) : static_cast<std::size_t>(newLength);
    // Clamped to the current size, so a too large newLength cannot lengthen the text.
    m_text.resize(std::min(length, m_text.size()));
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it gets a copy.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        m_text.clear();
    } else {
        // One extra byte for the terminator: "%d" with 42 needs 2, allocates 3 and is trimmed to
        // 2.
        std::string text(static_cast<std::size_t>(needed) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(needed));
        m_text = std::move(text);
    }
    va_end(args);
}

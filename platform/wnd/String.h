// CString: a byte string, as the program's texts are bytes (the MIB file's
// texts are copied verbatim; the windows layer shows them as UTF-8).
#pragma once

#include <string>

class CString {
public:
    CString() = default;
    // Implicit, so that a C string passes wherever a CString is taken.
    CString(const char* text) : m_text(text ? text : "") {} // NOLINT
    CString(const char* text, int length);
    explicit CString(std::string text) : m_text(std::move(text)) {}

    CString& operator=(const char* text);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const char* GetString() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); } // NOLINT: LPCTSTR conversion
    const std::string& str() const { return m_text; }

    // Direct access for C-style writers: the buffer holds at least minLength
    // bytes plus a terminator until ReleaseBuffer, which takes the new length
    // (-1: up to the first zero byte).
    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }

private:
    std::string m_text;
};

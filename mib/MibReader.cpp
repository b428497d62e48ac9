// The MIB file reader: one pass over the bytes, one field at a time.
#include "mib/MibConfig.h"
#include "platform/base/AfxMessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kFieldSize = 256;
constexpr int kMessageSize = 256;
constexpr int kTextMax = 127;

[[gnu::format(printf, 1, 2)]] void ShowReaderBox(const char* format, ...) {
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    AfxMessageBox(message, MB_ICONERROR);
}

// The path goes into the box whole: Linux paths outgrow the message buffer.
void ShowPathError(const char* prefix, const char* path) {
    std::string message = prefix;
    message += path != nullptr ? path : "";
    AfxMessageBox(message.c_str(), MB_ICONERROR);
}

// Mode fields are compared as the bytes they are, so "GET" followed by a NUL
// byte and more is not "GET".
bool IsMode(const char* field, int length, const char* mode) {
    return static_cast<std::size_t>(length) == std::strlen(mode) &&
           std::memcmp(field, mode, static_cast<std::size_t>(length)) == 0;
}

// Names and units longer than the record's field are cut; after a "Data too
// long" error the length is 0 and the field is stored empty, since the buffer
// then holds no complete text.
void CopyText(char (&text)[128], const char* field, int length) {
    const int n = length < kTextMax ? length : kTextMax;
    std::memcpy(text, field, static_cast<std::size_t>(n));
    text[n] = '\0';
}

// Decimal with optional blanks and sign; only the low 16 bits of the value
// count, computed without ever overflowing.
WORD ParseScale(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f') {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    unsigned value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = (value * 10u + static_cast<unsigned>(*p - '0')) & 0xFFFFu;
    }
    if (negative) {
        value = (0x10000u - value) & 0xFFFFu;
    }
    return static_cast<WORD>(value);
}

} // namespace

BOOL CMibConfig::OpenConfigFile(const char* path) {
    if (m_bFileOpen || !m_file.Open(path, CFile::modeRead)) {
        return FALSE;
    }
    m_file.SeekToBegin();
    if (m_file.ReadFailed()) {
        m_file.Close();
        return FALSE;
    }
    m_bFileOpen = TRUE;
    return TRUE;
}

void CMibConfig::CloseConfigFile() {
    if (m_bFileOpen) {
        m_file.Close();
        m_bFileOpen = FALSE;
    }
}

BOOL CMibConfig::AtEnd() {
    if (!m_bFileOpen || m_file.ReadFailed() || m_file.GetPosition() >= m_file.GetLength()) {
        return TRUE;
    }
    // Looking ahead makes a read error (or a file cut short while open) end
    // the file exactly where it happened, as if it had ended there.
    if (m_file.HasMoreData()) {
        return FALSE;
    }
    if (m_file.ReadFailed()) {
        ShowPathError("Cann't read config file ", m_pszLoadPath);
    }
    return TRUE;
}

BOOL CMibConfig::ReadByte(BYTE& byte) {
    return m_file.Read(&byte, 1) == 1;
}

int CMibConfig::ReadField(char* buffer, int size) {
    int n = 0;
    for (;;) {
        BYTE byte = 0;
        if (AtEnd() || !ReadByte(byte)) {
            if (n >= size) {
                break;
            }
            buffer[n] = '\0';
            return n;
        }
        ++m_nColumn;
        if (byte == '\n') {
            ++m_nLine;
            m_nColumn = 1;
        }
        if (byte == '\n' || byte == ',') {
            if (n >= size) {
                break;
            }
            buffer[n] = '\0';
            return n;
        }
        if (byte == '\r') {
            continue;
        }
        if (byte == '#') {
            SkipLine();
            n = 0;
            continue;
        }
        if (n >= size) {
            break;
        }
        buffer[n++] = static_cast<char>(byte);
    }
    ShowReaderBox("Data too long at line %d, col %d", m_nLine, m_nColumn);
    return 0;
}

void CMibConfig::SkipLine() {
    while (!AtEnd()) {
        BYTE byte = 0;
        if (!ReadByte(byte)) {
            return;
        }
        ++m_nColumn;
        if (byte == '\n') {
            ++m_nLine;
            m_nColumn = 1;
            return;
        }
    }
}

void CMibConfig::Load(const char* path) {
    if (!OpenConfigFile(path)) {
        ShowPathError("Cann't open config file ", path);
        return;
    }
    m_pszLoadPath = path;
    m_nLine = 1;
    m_nColumn = 1;
    m_nGetCount = 0;
    m_nTrapCount = 0;
    ResetEvents();

    char field[kFieldSize];
    // FALSE ends the load: the OID is empty or would not fit its record.
    auto readOid = [&](char(&oid)[128]) {
        const int n = ReadField(field, kFieldSize);
        if (n == 0) {
            ShowReaderBox("OID cann't be empty at line %d", m_nLine);
            return false;
        }
        if (n > kTextMax) {
            ShowReaderBox("OID too long at line %d", m_nLine);
            return false;
        }
        CopyText(oid, field, n);
        return true;
    };

    while (!AtEnd()) {
        int n = ReadField(field, kFieldSize);
        if (n == 0) {
            ShowReaderBox("MODE cann't be empty at line %d", m_nLine);
            break;
        }
        if (IsMode(field, n, "GET")) {
            MibItem& item = m_getItems[m_nGetCount];
            if (!readOid(item.oid)) {
                break;
            }
            n = ReadField(field, kFieldSize);
            CopyText(item.name, field, n);
            n = ReadField(field, kFieldSize);
            item.scale = n != 0 ? ParseScale(field) : 0;
            n = ReadField(field, kFieldSize);
            CopyText(item.unit, field, n);
            if (++m_nGetCount >= kMaxItems) {
                ShowReaderBox("GET items must be less than 100");
                break;
            }
        } else if (IsMode(field, n, "TRAP")) {
            MibItem& item = m_trapItems[m_nTrapCount];
            if (!readOid(item.oid)) {
                break;
            }
            n = ReadField(field, kFieldSize);
            CopyText(item.name, field, n);
            if (++m_nTrapCount >= kMaxItems) {
                ShowReaderBox("TRAP items must be less than 100");
                break;
            }
        } else {
            ShowReaderBox("ATTR must GET or TRAP at line %d", m_nLine);
            break;
        }
    }

    CloseConfigFile();
    m_pszLoadPath = nullptr;
}

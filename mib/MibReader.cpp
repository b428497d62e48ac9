// The MIB file reader: one pass over the bytes, one field at a time.
#include "mib/MibConfig.h"
#include "platform/base/AfxMessageBox.h"

#include <algorithm>
#include <climits>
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
// then holds no complete text. All 128 bytes are copied and the text ended
// after: a copy of fixed size is quicker than one of the text's length, and
// the bytes after the terminator are no part of the text.
void CopyText(char (&text)[128], const char (&field)[kFieldSize], int length) {
    static_assert(kFieldSize >= sizeof text);
    const int n = length < kTextMax ? length : kTextMax;
    std::memcpy(text, field, sizeof text);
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

// The line and column counters stop at INT_MAX instead of overflowing, which
// a file with more than 2^31 bytes on a line (or lines) would make them do.
int CountOn(int counter, std::size_t count) {
    const auto left = static_cast<std::size_t>(INT_MAX - counter);
    return count >= left ? INT_MAX : counter + static_cast<int>(count);
}

bool IsTextByte(BYTE byte) {
    return byte != ',' && byte != '\n' && byte != '\r' && byte != '#';
}

// Copies the run of field text at the start of `bytes`, up to the first ',',
// LF, CR or '#', to `to` and returns its length. `to` has room for all of
// `bytes`.
std::size_t CopyTextRun(std::span<const BYTE> bytes, char* to) {
    std::size_t i = 0;
    for (; i < bytes.size() && IsTextByte(bytes[i]); ++i) {
        to[i] = static_cast<char>(bytes[i]);
    }
    return i;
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

std::span<const BYTE> CMibConfig::Available() {
    // While the block holds bytes, AtEnd would say FALSE without reading: the
    // file is open, has not failed and is short of its length.
    if (const std::span<const BYTE> bytes = m_file.Buffered(); !bytes.empty()) {
        return bytes;
    }
    return AtEnd() ? std::span<const BYTE>() : m_file.Buffered();
}

void CMibConfig::Consume(std::size_t count) {
    m_file.Advance(count);
    m_nColumn = CountOn(m_nColumn, count);
}

void CMibConfig::StartLine() {
    m_nLine = CountOn(m_nLine, 1);
    m_nColumn = 1;
}

// The bytes are taken as they are available, a run of text bytes at once and
// then the byte that ends it, with the same effects as reading them one by one
// and asking AtEnd before each.
int CMibConfig::ReadField(char* buffer, int size) {
    const std::size_t room = size > 0 ? static_cast<std::size_t>(size) : 0;
    std::size_t n = 0;
    for (;;) {
        const std::span<const BYTE> bytes = Available();
        if (bytes.empty()) {
            // The end of the file ends the field like ',' but reads no byte.
            if (n >= room) {
                break;
            }
            buffer[n] = '\0';
            return static_cast<int>(n);
        }
        // The run goes into the buffer as far as it has room; it is looked
        // at no further.
        const std::size_t run =
            CopyTextRun(bytes.first(std::min(bytes.size(), room - n)), buffer + n);
        n += run;
        if (run == bytes.size()) {
            Consume(run);
            continue; // the block ended inside the run
        }
        // The run and the byte that ends it.
        const BYTE byte = bytes[run];
        Consume(run + 1);
        if (IsTextByte(byte)) {
            // The run was cut at the buffer's room: this text byte does not
            // fit. It is read and lost, and the error names the column after it.
            break;
        }
        if (byte == '\n') {
            StartLine();
        }
        if (byte == '\n' || byte == ',') {
            if (n >= room) {
                break;
            }
            buffer[n] = '\0';
            return static_cast<int>(n);
        }
        if (byte == '#') {
            SkipLine();
            n = 0;
        }
        // A CR is dropped.
    }
    ShowReaderBox("Data too long at line %d, col %d", m_nLine, m_nColumn);
    return 0;
}

void CMibConfig::SkipLine() {
    for (;;) {
        const std::span<const BYTE> bytes = Available();
        if (bytes.empty()) {
            return;
        }
        const auto* lf = static_cast<const BYTE*>(std::memchr(bytes.data(), '\n', bytes.size()));
        if (lf == nullptr) {
            Consume(bytes.size());
            continue;
        }
        Consume(static_cast<std::size_t>(lf - bytes.data()) + 1);
        StartLine();
        return;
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
    m_trapIndex.Clear();
    ResetEvents();

    // Zeroed once, so that what CopyText takes past a text is never undefined.
    char field[kFieldSize] = {};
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

    m_trapIndex.Build(m_trapItems, m_nTrapCount);
    CloseConfigFile();
    m_pszLoadPath = nullptr;
}

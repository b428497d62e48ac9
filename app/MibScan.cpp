#include "app/MibScan.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr std::size_t kFieldSize = 256; // as the reader's field buffer
constexpr std::size_t kTextMax = 127;   // as a record's text fields
constexpr int kTableSize = 100;

class FieldReader {
public:
    explicit FieldReader(const std::string& bytes) : m_bytes(bytes) {}

    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    int Line() const { return m_line; }

    // One field as the reader's ReadField gives it: its length, 0 for an
    // empty field and after "Data too long" (reading then goes on with the
    // next byte). `field.line` is the line of the byte that ended it.
    std::size_t Read(ScannedField& field) {
        field.text.clear();
        for (;;) {
            if (AtEnd()) {
                field.line = m_line;
                field.end = 0;
                return field.text.size() >= kFieldSize ? 0 : field.text.size();
            }
            const char byte = m_bytes[m_pos++];
            if (byte == '\n' || byte == ',') {
                field.line = m_line;
                field.end = byte;
                if (byte == '\n') {
                    ++m_line;
                }
                return field.text.size() >= kFieldSize ? 0 : field.text.size();
            }
            if (byte == '\r') {
                continue;
            }
            if (byte == '#') {
                SkipLine();
                field.text.clear();
                continue;
            }
            if (field.text.size() >= kFieldSize) {
                field.line = m_line;
                field.end = 0;
                return 0; // the byte is read and lost
            }
            field.text += byte;
        }
    }

private:
    void SkipLine() {
        while (!AtEnd()) {
            if (m_bytes[m_pos++] == '\n') {
                ++m_line;
                return;
            }
        }
    }

    const std::string& m_bytes;
    std::size_t m_pos = 0;
    int m_line = 1;
};

// The reader's scale: blanks skipped, an optional sign, the digits up to
// the first other byte, the low 16 bits kept.
unsigned ScaleOf(const std::string& text) {
    std::size_t at = text.find_first_not_of(" \t\v\f");
    if (at == std::string::npos) {
        return 0;
    }
    const bool negative = text[at] == '-';
    at += text[at] == '-' || text[at] == '+' ? std::size_t{1} : std::size_t{0};
    unsigned value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = (value * 10u + static_cast<unsigned>(text[at] - '0')) & 0xFFFFu;
    }
    return negative ? (0x10000u - value) & 0xFFFFu : value;
}

} // namespace

MibScan ScanMibBytes(const std::string& bytes) {
    MibScan scan;
    scan.byteOrderMark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    FieldReader reader(bytes);
    int counts[2] = {0, 0}; // GET, TRAP
    while (!reader.AtEnd()) {
        ScannedRecord record;
        ScannedField field;
        const std::size_t mode = reader.Read(field);
        const bool get = mode == 3 && field.text == "GET";
        if (!get && !(mode == 4 && field.text == "TRAP")) {
            break; // an empty or unknown mode ends the reading
        }
        record.fields.push_back(field);
        const std::size_t length = reader.Read(field);
        if (length == 0 || length > kTextMax) {
            break; // so does an empty or too long OID
        }
        record.get = get;
        record.oid = field.text.substr(0, field.text.find('\0'));
        record.line = field.line;
        record.fields.push_back(field);
        for (int i = get ? 3 : 1; i > 0 && !reader.AtEnd(); --i) {
            // name, and for GET scale and unit
            const std::size_t n = reader.Read(field);
            if (record.fields.size() == 3 && get) {
                record.scale = n != 0 ? ScaleOf(field.text.substr(0, field.text.find('\0'))) : 0;
            }
            record.fields.push_back(field);
        }
        if (scan.limitReached) {
            ++(get ? scan.getsAfter : scan.trapsAfter);
            continue;
        }
        record.index = counts[get ? 0 : 1]++;
        scan.records.push_back(record);
        if (counts[get ? 0 : 1] >= kTableSize) {
            scan.limitReached = true;
            scan.limitGet = get;
            scan.limitLine = record.line;
        }
    }
    return scan;
}

bool ScanMibFile(const char* path, MibScan& scan) {
    struct stat status {};
    if (path == nullptr || ::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        return false;
    }
    scan = ScanMibBytes(bytes.str());
    return true;
}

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
    // next byte). `endLine` is the line of the byte that ended it.
    std::size_t Read(std::string& field, int& endLine) {
        field.clear();
        for (;;) {
            if (AtEnd()) {
                endLine = m_line;
                return field.size() >= kFieldSize ? 0 : field.size();
            }
            const char byte = m_bytes[m_pos++];
            if (byte == '\n' || byte == ',') {
                endLine = m_line;
                if (byte == '\n') {
                    ++m_line;
                }
                return field.size() >= kFieldSize ? 0 : field.size();
            }
            if (byte == '\r') {
                continue;
            }
            if (byte == '#') {
                SkipLine();
                field.clear();
                continue;
            }
            if (field.size() >= kFieldSize) {
                endLine = m_line;
                return 0; // the byte is read and lost
            }
            field += byte;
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

} // namespace

MibScan ScanMibBytes(const std::string& bytes) {
    MibScan scan;
    FieldReader reader(bytes);
    int counts[2] = {0, 0}; // GET, TRAP
    std::string field;
    int line = 0;
    while (!reader.AtEnd()) {
        const std::size_t mode = reader.Read(field, line);
        const bool get = mode == 3 && field == "GET";
        if (!get && !(mode == 4 && field == "TRAP")) {
            break; // an empty or unknown mode ends the reading
        }
        const std::size_t length = reader.Read(field, line);
        if (length == 0 || length > kTextMax) {
            break; // so does an empty or too long OID
        }
        ScannedRecord record;
        record.get = get;
        record.oid = field.substr(0, field.find('\0'));
        record.line = line;
        int ignored = 0;
        for (int i = get ? 3 : 1; i > 0; --i) {
            reader.Read(field, ignored); // name, and for GET scale and unit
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

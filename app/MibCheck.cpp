#include "app/MibCheck.h"

#include "mib/MibConfig.h"
#include "platform/base/AfxMessageBox.h"
#include "platform/winsnmp/OidText.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// Restores the previous presenter however the check ends.
class BoxRecorder {
public:
    // The presenter keeps this object's address, which is why the class cannot be copied. It
    // answers IDOK at once, so a load that shows a box carries on without a window. m_texts is
    // declared before m_previous and so already exists when the presenter is installed.
    BoxRecorder()
        : m_previous(SetMessageBoxPresenter([this](const char* text, UINT) {
              m_texts.emplace_back(text);
              return IDOK;
          })) {}
    ~BoxRecorder() { SetMessageBoxPresenter(std::move(m_previous)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // The reference is good only while the recorder lives; RunMibCheck copies the list before its
    // block ends.
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
    MessageBoxPresenter m_previous;
};

// Why the SNMP layer refuses an OID text: the poll's SnmpStrToOid takes
// exactly what winsnmp::ParseOid takes. Empty when it is taken.
std::string OidProblem(const std::string& text) {
    if (text.find_first_of(" \t") != std::string::npos) {
        return "holds blanks or tabs";
    }
    winsnmp::Oid parsed;
    if (winsnmp::ParseOid(text, parsed)) {
        return {};
    }
    // The same rules, one by one, to say which one it breaks.
    std::vector<std::string> arcs;
    std::size_t start = 0;
    for (std::size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1) {
        arcs.push_back(text.substr(start, dot - start));
    }
    arcs.push_back(text.substr(start));
    for (const std::string& arc : arcs) {
        if (arc.empty() || arc.find_first_not_of("0123456789") != std::string::npos) {
            return "is not dotted decimal";
        }
    }
    for (const std::string& arc : arcs) {
        if (arc.size() > 1 && arc[0] == '0') {
            return "has a sub-identifier with a leading zero";
        }
    }
    for (const std::string& arc : arcs) {
        if (arc.size() > 10 || std::stoull(arc) > 4294967295ull) {
            return "has a sub-identifier above 4294967295";
        }
    }
    if (arcs.size() < 2) {
        return "has fewer than 2 sub-identifiers";
    }
    if (std::stoul(arcs[0]) > 2) {
        return "has a first arc above 2";
    }
    if (std::stoul(arcs[1]) >= 40) {
        return "has a second arc above 39 under a first arc of 0 or 1";
    }
    return "cannot be made an OID";
}

// The index counts from 0 within the record's own kind, as in the listing, so the first trap is
// "TRAP 0" even after several GET records.
std::string Kind(const ScannedRecord& record) {
    return std::string(record.get ? "GET " : "TRAP ") + std::to_string(record.index);
}

constexpr const char* kFieldNames[] = {"mode", "OID", "name", "scale", "unit"};

// "warning: line L, scale of GET 2: "text" ", at the line where the field
// ends unless another is named.
std::string FieldAt(const ScannedRecord& record, std::size_t field, int line = 0) {
    const ScannedField& f = record.fields[field];
    return "warning: line " + std::to_string(line != 0 ? line : f.line) + ", " +
           kFieldNames[field] + " of " + Kind(record) + ": \"" + EscapeForListing(f.text.c_str()) +
           "\" ";
}

// What a hand edit leaves in a record that loads all the same: a scale that
// is not a number, a quoted field whose comma splits it (quotes do not group),
// a line that ends before the record's last field, so that the fields after
// it come from the next line.
void HandEditWarnings(const ScannedRecord& record, std::vector<std::string>& warnings) {
    const std::size_t fieldCount = record.get ? 5 : 3;
    for (std::size_t i = 1; i < record.fields.size(); ++i) {
        const ScannedField& field = record.fields[i];
        const ScannedField& before = record.fields[i - 1];
        if (before.end == '\n') {
            warnings.push_back(FieldAt(record, i, before.line) + "comes from line " +
                               std::to_string(field.line) + ": line " +
                               std::to_string(before.line) + " ends after " + std::to_string(i) +
                               " of the record's " + std::to_string(fieldCount) +
                               " fields, so every field after it shifts");
            return; // what follows is shifted as a whole
        }
    }
    for (std::size_t i = 2; i < record.fields.size(); ++i) {
        const std::string& text = record.fields[i].text;
        if (record.fields[i].end == ',' && !text.empty() && text[0] == '"' &&
            (text.size() == 1 || text.back() != '"')) {
            warnings.push_back(FieldAt(record, i) +
                               "starts a quoted field, but quotes do not group: the comma after "
                               "it ends the field and every field after it shifts");
        }
    }
    if (record.get && record.fields.size() > 3) {
        const std::string& text = record.fields[3].text;
        const std::size_t first = text.find_first_not_of(" \t\v\f");
        const std::size_t last = text.find_last_not_of(" \t\v\f");
        const std::string digits =
            first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        const bool number =
            digits.empty() ||
            (digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos &&
             std::stoul(digits) <= 65535);
        if (!number) {
            warnings.push_back(FieldAt(record, 3) +
                               "is not a whole number from 0 to 65535; it is read as " +
                               std::to_string(record.scale));
        }
    }
}

} // namespace

std::vector<std::string> MibWarnings(const MibScan& scan) {
    std::vector<std::string> warnings;
    if (scan.byteOrderMark) {
        warnings.push_back("warning: line 1, mode of the first record: the file starts with a "
                           "UTF-8 byte order mark (EF BB BF), which the reader takes as part of "
                           "the field; save the file without it");
    }
    std::map<std::pair<bool, std::string>, const ScannedRecord*> first;
    for (const ScannedRecord& record : scan.records) {
        HandEditWarnings(record, warnings);
        const std::string where = "warning: line " + std::to_string(record.line) + ", OID of " +
                                  Kind(record) + ": \"" + EscapeForListing(record.oid.c_str()) +
                                  "\" ";
        if (const std::string problem = OidProblem(record.oid); !problem.empty()) {
            warnings.push_back(where + problem +
                               (record.get ? "; it is never asked for and no answer matches it"
                                           : "; no trap can name it"));
            continue;
        }
        const auto [earlier, isFirst] = first.try_emplace({record.get, record.oid}, &record);
        if (!isFirst) {
            const ScannedRecord& other = *earlier->second;
            warnings.push_back(where + "repeats the OID of " + Kind(other) + " (line " +
                               std::to_string(other.line) + ")" +
                               (record.get ? ": answers go to that row, this one stays 0"
                                           : ": its traps show that record's name, never this "
                                             "one's"));
        }
    }
    if (scan.limitReached && scan.getsAfter + scan.trapsAfter > 0) {
        warnings.push_back("warning: line " + std::to_string(scan.limitLine) +
                           ": the reader stops at the 100th " + (scan.limitGet ? "GET" : "TRAP") +
                           " record; " + std::to_string(scan.getsAfter) + " GET and " +
                           std::to_string(scan.trapsAfter) +
                           " TRAP records after it are never read");
    }
    return warnings;
}

std::string EscapeForListing(const char* text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // Through unsigned char, bytes from 0x80 up stay positive for the comparisons and for the
        // index into kHex. A tab, 0x09, becomes \x09.
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

int RunMibCheck(const char* path, std::FILE* out, std::FILE* warnings, bool strict) {
    // The store is large for a stack frame; the program keeps it in its dialog.
    auto config = std::make_unique<CMibConfig>();
    std::vector<std::string> boxes;
    {
        // The block ends the recording before anything is printed, and puts the previous presenter
        // back even if Load throws.
        BoxRecorder recorder;
        config->Load(path);
        boxes = recorder.Texts();
    }

    for (const std::string& box : boxes) {
        std::fprintf(out, "box: %s\n", EscapeForListing(box.c_str()).c_str());
    }
    const int getCount = config->GetItemCount();
    for (int i = 0; i < getCount; ++i) {
        MibItem item{};
        config->GetItem(i, item);
        std::fprintf(out, "GET\t%d\t%s\t%s\t%u\t%s\n", i, EscapeForListing(item.oid).c_str(),
                     EscapeForListing(item.name).c_str(), static_cast<unsigned>(item.scale),
                     EscapeForListing(item.unit).c_str());
    }
    const int trapCount = config->GetTrapCount();
    for (int i = 0; i < trapCount; ++i) {
        const MibItem* item = config->GetTrapItemForListing(i);
        std::fprintf(out, "TRAP\t%d\t%s\t%s\n", i, EscapeForListing(item->oid).c_str(),
                     EscapeForListing(item->name).c_str());
    }
    // The flush brings out errors that buffering has held back, and ferror those of earlier
    // writes. A failed listing returns before any warning is written.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        return kCheckWriteFailed;
    }
    // Read again with the reader's rules, for what the listing cannot show.
    std::vector<std::string> warned;
    MibScan scan;
    // Without a warnings stream there is no scan, so strict then changes nothing. A file that
    // cannot be scanned again gives no warnings either.
    if (warnings != nullptr && ScanMibFile(path, scan)) {
        warned = MibWarnings(scan);
        for (const std::string& line : warned) {
            std::fprintf(warnings, "%s\n", line.c_str());
        }
        std::fflush(warnings);
    }
    return boxes.empty() && (!strict || warned.empty()) ? kCheckClean : kCheckBoxes;
}

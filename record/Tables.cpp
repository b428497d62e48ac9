/*
 * Appends rows to a caller's buffer in two formats: CSV quotes awkward fields and keeps their
 * content, while TSV has no quoting and replaces the characters that would break a row.
 */
#include "record/Tables.h"

namespace record {

void AppendCsvRow(std::span<const std::string> fields, std::string& out) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        const std::string& field = fields[i];
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            out += field;
            continue;
        }
        out += '"';
        for (const char c : field) {
            // A quote is written twice inside a quoted field: a"b becomes "a""b".
            if (c == '"') {
                out += '"';
            }
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

void AppendTsvRow(std::span<const std::string> fields, std::string& out) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += '\t';
        }
        for (const char c : fields[i]) {
            out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        }
    }
    out += '\n';
}

} // namespace record

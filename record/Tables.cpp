/*
 * Appends rows of fields to a string as CSV or as tab-separated text. CSV keeps each character of
 * a field and quotes where needed, while TSV has no quoting and gives up tabs and line breaks
 * instead.
 */
#include "record/Tables.h"

#include <string_view>

namespace record {

namespace {

// An optional minus, digits, and optionally a point and more digits.
bool IsPlainNumber(const std::string& text) {
    // A lone "-" is not skipped, so it fails as having no digits.
    std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        // At least one digit is required on each side of the point: "-5." is no number.
        return i > from;
    };
    if (!digits()) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    // Anything left over, as in "-2+3", makes it no plain number.
    return i == text.size();
}

} // namespace

std::string CsvSafeText(const std::string& field) {
    if (field.empty() || std::string_view("=+-@\t\r").find(field[0]) == std::string_view::npos ||
        IsPlainNumber(field)) {
        return field;
    }
    return "'" + field;
}

void AppendCsvRow(std::span<const std::string> fields, std::string& out) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        // The apostrophe comes first so that it lands inside the quotes: =1,2 becomes "'=1,2".
        const std::string field = CsvSafeText(fields[i]);
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            out += field;
            continue;
        }
        out += '"';
        for (const char c : field) {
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
            // One blank per character, so CR LF leaves two.
            out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        }
    }
    out += '\n';
}

} // namespace record

// Rows of text for the clipboard and for spreadsheets.
#pragma once

#include <span>
#include <string>

namespace record {

// One CSV record (RFC 4180): fields separated by commas, a field holding a
// comma, a quote, CR or LF put in quotes with its quotes doubled; CR LF ends it.
void AppendCsvRow(std::span<const std::string> fields, std::string& out);

// One line of tab-separated text: tabs and line breaks inside a field become
// blanks, so every row stays one line with the same number of fields.
void AppendTsvRow(std::span<const std::string> fields, std::string& out);

} // namespace record

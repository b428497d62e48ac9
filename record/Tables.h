// Rows of text for the clipboard and for spreadsheets.
#pragma once

#include <span>
#include <string>

namespace record {

// One CSV record (RFC 4180): fields separated by commas, a field holding a
// comma, a quote, CR or LF put in quotes with its quotes doubled; CR LF ends it.
// A field a spreadsheet would run as a formula (one that starts with =, +, -,
// @, a tab or CR) gets an apostrophe before it, which spreadsheets take as
// "text follows" and do not show; a plain number such as -12 or -0.5 is left
// as it is, since it is no formula and must stay a number.
void AppendCsvRow(std::span<const std::string> fields, std::string& out);

// `field` as AppendCsvRow writes it, before any quoting.
std::string CsvSafeText(const std::string& field);

// One line of tab-separated text: tabs and line breaks inside a field become
// blanks, so every row stays one line with the same number of fields.
void AppendTsvRow(std::span<const std::string> fields, std::string& out);

} // namespace record

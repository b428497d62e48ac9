// A list's rows as text for other programs: tab-separated for the clipboard,
// CSV (RFC 4180) for files. A field that would break the row (a separator,
// a quote or a line break) is quoted, its quotes doubled, as spreadsheets
// read it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

class QTableWidget;

namespace desk {

// Rows joined by line feeds, fields by tabs; no line feed after the last row.
QString TabSeparated(const QList<QStringList>& rows);
// Records ended by CR LF, fields separated by commas, in UTF-8, as
// record::AppendCsvRow writes them (formulas made harmless).
std::string Csv(const QList<QStringList>& rows);

// The column headings of a list.
QStringList Headings(const QTableWidget& view);
// One row's cells, column 0 first.
QStringList Cells(const QTableWidget& view, int row);
// The rows that are selected, top first.
QList<int> SelectedRows(const QTableWidget& view);

} // namespace desk

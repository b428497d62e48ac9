/*
 * Turns a table's contents into text in two steps. Headings, Cells and SelectedRows read a
 * QTableWidget into plain string lists, and TabSeparated and Csv turn such lists into one text.
 * They keep no state and leave the view unchanged.
 */
#include "desk/ListText.h"

#include "record/Tables.h"

#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>
#include <vector>

namespace desk {

namespace {

// Inner quotes are doubled before the outer pair goes on, so the outer pair stays single: a"b
// becomes "a""b". Text with nothing to protect is returned unchanged.
QString Field(const QString& text, QChar separator) {
    const bool quote = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Line(const QStringList& fields, QChar separator) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& field : fields) {
        out << Field(field, separator);
    }
    return out.join(separator);
}

} // namespace

QString TabSeparated(const QList<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : rows) {
        lines << Line(row, QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

std::string Csv(const QList<QStringList>& rows) {
    std::string text;
    std::vector<std::string> fields;
    for (const QStringList& row : rows) {
        fields.clear();
        for (const QString& field : row) {
            // Fields go over raw, as UTF-8; Field is not applied here, since AppendCsvRow does the
            // CSV writing.
            fields.push_back(field.toStdString());
        }
        record::AppendCsvRow(fields, text);
    }
    return text;
}

QStringList Headings(const QTableWidget& view) {
    QStringList headings;
    for (int column = 0; column < view.columnCount(); ++column) {
        const QTableWidgetItem* item = view.horizontalHeaderItem(column);
        // A column without a header item still gives an empty string, so later headings keep their
        // column positions.
        headings << (item != nullptr ? item->text() : QString());
    }
    return headings;
}

QStringList Cells(const QTableWidget& view, int row) {
    QStringList cells;
    for (int column = 0; column < view.columnCount(); ++column) {
        const QTableWidgetItem* item = view.item(row, column);
        cells << (item != nullptr ? item->text() : QString());
    }
    return cells;
}

QList<int> SelectedRows(const QTableWidget& view) {
    QList<int> rows;
    if (view.selectionModel() == nullptr) {
        return rows;
    }
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) {
        rows << index.row();
    }
    // The selection has one index per cell, so a row appears once for each selected column.
    // std::unique drops only adjacent repeats, hence the sort first: 4, 4, 1, 1 becomes 1, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace desk

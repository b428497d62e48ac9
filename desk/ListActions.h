// What an operator does with a list's rows: Copy (the selected rows,
// tab-separated, headed by the column names when every row is selected),
// Copy value and Copy OID (one per line), Select all, and Export as CSV… (the
// whole list, through the file dialog). They are in each list's context menu,
// and Ctrl+C and Ctrl+A on a list do the same as the menu. Ctrl+O clicks Load.
#pragma once

#include "desk/Desk.h"

#include <QPointer>

class QShortcut;

namespace desk {

class ListActions final : public Feature {
public:
    void DialogReady(QWidget* dialog) override;
    void DialogClosing() override;
    void FillMenu(List list, QTableWidget& view, QMenu& menu) override;

private:
    void AddShortcuts(List list, QTableWidget* view);

    QPointer<QTableWidget> m_data;
    QPointer<QTableWidget> m_events;
    QPointer<QShortcut> m_load;
};

// The texts the actions put on the clipboard.
QString CopyText(const QTableWidget& view);
QString ColumnText(const QTableWidget& view, int column);

// Writes the whole list (headings first) to `path` as CSV in UTF-8; false
// with the reason in `error` when it could not.
bool ExportCsv(const QTableWidget& view, const QString& path, QString& error);

} // namespace desk

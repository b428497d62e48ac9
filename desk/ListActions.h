// What an operator does with a list's rows: Copy (the selected rows,
// tab-separated, headed by the column names when every row is selected),
// Copy value and Copy OID (one per line), Select all, and Export as CSV… (the
// whole list, through the file dialog). They are in each list's context menu,
// and Ctrl+C and Ctrl+A on a list do the same as the menu. Ctrl+O clicks Load.
#pragma once

#include "desk/Desk.h"

#include <QPointer>

#include <cstdint>

class QShortcut;

namespace history {
class RowHistory;
}
namespace record {
class AlarmTimes;
}

namespace desk {

// What an export writes beyond the list's own columns: for the Data list
// whether each row is stale and when the file was written (a value holding
// a NUL goes in whole, as hex); for the Events list when each alarm was
// raised and how often it was set since the load, as its tooltip says.
struct ExportFacts {
    const history::RowHistory* rows = nullptr;
    const record::AlarmTimes* alarms = nullptr;
    std::int64_t nowMicros = 0;
};

class ListActions final : public Feature {
public:
    explicit ListActions(const history::RowHistory& rows) : m_rows(rows) {}
    // The Events list's times, kept by the trap log's feature.
    void UseAlarmTimes(const record::AlarmTimes* alarms) { m_alarms = alarms; }

    void DialogReady(QWidget* dialog) override;
    void DialogClosing() override;
    void FillMenu(List list, QTableWidget& view, QMenu& menu) override;

private:
    void AddShortcuts(List list, QTableWidget* view);
    ExportFacts Facts() const;

    const history::RowHistory& m_rows;
    const record::AlarmTimes* m_alarms = nullptr;

    QPointer<QTableWidget> m_data;
    QPointer<QTableWidget> m_events;
    QPointer<QShortcut> m_load;
};

// The texts the actions put on the clipboard.
QString CopyText(const QTableWidget& view);
QString ColumnText(const QTableWidget& view, int column);

// Writes the whole list (headings first) to `path` as CSV in UTF-8, with the
// columns `facts` add to `list`; false with the reason in `error` when it
// could not.
bool ExportCsv(const QTableWidget& view, List list, const ExportFacts& facts, const QString& path,
               QString& error);

} // namespace desk

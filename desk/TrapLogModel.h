// The trap log as a table for a view. Rows follow the log only when Sync is
// called (once per tick): what the ring pushed out is removed from the top
// and what came is inserted at the bottom, each as one batch, so a burst of
// messages costs the view one insertion, not one per message.
#pragma once

#include "record/TrapLog.h"

#include <QAbstractTableModel>

#include <cstdint>

namespace desk {

class TrapLogModel final : public QAbstractTableModel {
public:
    // A cell's whole text, for the filter; the display may be cut short.
    static constexpr int kFullTextRole = Qt::UserRole;

    explicit TrapLogModel(const record::TrapLog& log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Brings the rows up to the log. Returns the number of rows inserted.
    int Sync();
    // The entry of a row, or nullptr.
    const record::LogEntry* Entry(int row) const;
    // The log's sequence number of a row (rows are in arrival order).
    std::uint64_t Sequence(int row) const { return m_first + static_cast<std::uint64_t>(row); }

private:
    const record::TrapLog& m_log;
    std::uint64_t m_first = 0; // the log's sequence number of row 0
    int m_rows = 0;
};

} // namespace desk

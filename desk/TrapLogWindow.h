// The trap log window: every message the trap log kept, newest at the bottom
// and followed while the operator is at the bottom; a filter; what the SNMP
// layer refused; Copy of the selected rows as tab-separated text and Save as
// CSV. A window of its own beside the dialog, never part of it.
#pragma once

#include "desk/TrapLogModel.h"

#include <QSortFilterProxyModel>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace desk {

class TrapLogWindow final : public QWidget {
public:
    explicit TrapLogWindow(const record::TrapLog& log);

    // New rows and the layer's counters; a tick's work.
    void Sync();

    // The selected rows (in the order shown) as tab-separated lines.
    QString SelectedText() const;
    void CopySelected();
    // Asks for a file and writes the rows shown (after the filter) as CSV.
    void SaveCsv();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string ShownCsv() const;
    void ShowCounts();

    const record::TrapLog& m_log;
    TrapLogModel m_model;
    QSortFilterProxyModel m_filter;
    QLineEdit* m_filterBox;
    QTableView* m_view;
    QLabel* m_refused;
    QLabel* m_security = nullptr; // the SNMPv3 user and protocols in force; hidden for v1/v2c
    QLabel* m_counts;
    QPushButton* m_copy;
    QPushButton* m_save;
    QPushButton* m_close;
};

} // namespace desk

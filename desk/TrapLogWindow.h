// The trap log window: every message the trap log kept, newest at the bottom;
// columns as wide as the actions and bindings in sight; a filter ("N of M
// shown"); whether traps can arrive and what the SNMP layer
// accepted and refused; Copy of the selected rows as tab-separated text and
// Save as CSV. A window of its own beside the dialog, never part of it.
//
// It follows new messages (the newest row in sight) or is paused, and says
// which; the state is the operator's alone and lasts through filter changes
// and closing and opening the window. Scrolling or moving up pauses, going
// back to the very bottom follows again, and so does the Follow button.
// While paused, the rows in sight stay in place even as the full log drops
// its oldest ones.
#pragma once

#include "desk/TrapLogModel.h"

#include <QSortFilterProxyModel>
#include <QWidget>

#include <cstdint>
#include <optional>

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

    // The agent the dialog connected to, for the title ("" before Connect).
    void SetAgent(const QString& agent);
    bool Following() const { return m_following; }
    void SetFollowing(bool follow);
    // What the list says when it shows no row ("" while it shows some).
    QString EmptyText() const;

    // The selected rows (in the order shown) as tab-separated lines.
    QString SelectedText() const;
    void CopySelected();
    // Asks for a file and writes the rows shown (after the filter) as CSV.
    void SaveCsv();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string ShownCsv() const;
    void ShowCounts();
    void ShowState();
    // The sequence number of the top row in sight, if any.
    std::optional<std::uint64_t> TopInSight() const;
    // The first row shown whose sequence number is `sequence` or later; the
    // number of rows shown when there is none.
    int FirstShownFrom(std::uint64_t sequence) const;
    // After the rows changed: the newest in sight (following), or the row
    // that was at the top back at the top (paused).
    void Place(std::optional<std::uint64_t> top);
    // The operator moved in the list: at the very bottom it follows.
    void Moved();
    // Widens the Action and Bindings columns to what the rows in sight need.
    void FitColumns();

    const record::TrapLog& m_log;
    TrapLogModel m_model;
    QSortFilterProxyModel m_filter;
    QLineEdit* m_filterBox;
    QTableView* m_view;
    QLabel* m_refused;
    QLabel* m_security = nullptr; // the SNMPv3 user and protocols in force; hidden for v1/v2c
    QLabel* m_counts;
    QLabel* m_receiver;
    QLabel* m_state;
    QLabel* m_empty;
    QPushButton* m_follow;
    QPushButton* m_copy;
    QPushButton* m_save;
    QPushButton* m_close;
    QString m_agent;
    bool m_following = true;
    std::uint64_t m_pausedAt = 0; // the log's Total() when paused: what came since is new
};

} // namespace desk

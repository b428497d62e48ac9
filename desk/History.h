// Value history: double-clicking a Data row, "History…" in its menu or
// Ctrl+H on the list opens a window plotting that row's answers
// (HistoryWindow); open windows follow new answers, and an item's window
// follows it to its new row when a file is loaded again (or closes when the
// item is gone).
#pragma once

#include "desk/Desk.h"

#include <QPointer>
#include <vector>

class QTableWidget;

namespace history {
class RowHistory;
}

namespace desk {

class HistoryWindow;

class History final : public Feature {
public:
    explicit History(const history::RowHistory& rows) : m_rows(rows) {}

    void DialogReady(QWidget* dialog) override;
    void DialogClosing() override;
    void MibLoaded(const char* path, std::span<const MibItem> getItems,
                   std::span<const MibItem> trapItems) override;
    void ConnectStarted() override;
    void Connected(const BYTE (&target)[4]) override;
    void AnswerShown(int row, const smiVALUE& value, const char* text) override;
    void TickDone() override;
    void FillMenu(List list, QTableWidget& view, QMenu& menu) override;

    // Opens (or raises) the window of `row`; nullptr when there is no such row.
    HistoryWindow* Open(int row);
    // The open window of `row`, if any.
    HistoryWindow* WindowOf(int row) const;

private:
    void RefreshAll();
    // The row Ctrl+H and the menu mean: the first selected, else the current one.
    int ChosenRow() const;

    const history::RowHistory& m_rows;
    QPointer<QWidget> m_dialog;
    QPointer<QTableWidget> m_view;
    std::vector<QPointer<HistoryWindow>> m_windows;
};

} // namespace desk

/*
 * Opens and maintains the value history windows of the Data rows, at most one per row. A double
 * click, Ctrl+H or the menu entry leads to Open, which reuses the row's window or makes one.
 * Dialog events then refresh the windows they concern, and a new MIB file moves each window to its
 * item's new row. The windows are held by QPointer, so one destroyed elsewhere reads as null and
 * is skipped.
 */
#include "desk/History.h"

#include "desk/HistoryWindow.h"
#include "desk/ListText.h"
#include "desk/WindowPlacement.h"
#include "history/RowHistory.h"
#include "platform/wnd/TextCodec.h"
#include "res/Resource.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>

#include <algorithm>

namespace desk {

namespace {

const QKeySequence kKeys(Qt::CTRL | Qt::Key_H);

} // namespace

void History::DialogReady(QWidget* dialog) {
    m_dialog = dialog;
    m_view = Desk::View<QTableWidget>(dialog, IDC_DATA_LIST);
    if (!m_view) {
        return;
    }
    QObject::connect(m_view, &QAbstractItemView::doubleClicked, m_view,
                     [this](const QModelIndex& index) { Open(index.row()); });
    auto* action = new QAction(m_view);
    action->setShortcut(kKeys);
    // Ctrl+H also works when the focus is on a child of the list.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, m_view, [this] { Open(ChosenRow()); });
    m_view->addAction(action);
}

// The windows are deleted here and now, before the dialog goes. Deleting a null pointer does
// nothing, so windows already gone need no test.
void History::DialogClosing() {
    for (const QPointer<HistoryWindow>& window : m_windows) {
        delete window.data();
    }
    m_windows.clear();
    m_view = nullptr;
    m_dialog = nullptr;
}

// Windows are matched to the new rows by OID text. A row is taken once, so with the same OID in
// rows 2 and 5, the first window gets row 2 and the second row 5.
void History::MibLoaded(const char*, std::span<const MibItem>, std::span<const MibItem>) {
    std::vector<bool> taken(static_cast<std::size_t>(m_rows.Rows()), false);
    std::vector<QPointer<HistoryWindow>> open;
    for (const QPointer<HistoryWindow>& window : m_windows) {
        if (!window) {
            continue;
        }
        int row = -1;
        for (int i = 0; i < m_rows.Rows() && row < 0; ++i) {
            if (!taken[static_cast<std::size_t>(i)] &&
                AfxFromBytes(m_rows.Row(i).item.oid) == window->Oid()) {
                row = i;
            }
        }
        if (row < 0) {
            // The window is left out of the new list too, so later events no longer reach it.
            window->close(); // its item is gone
        } else {
            taken[static_cast<std::size_t>(row)] = true;
            window->Follow(row);
            open.push_back(window);
        }
    }
    m_windows = std::move(open);
}

void History::ConnectStarted() {
    RefreshAll();
}

void History::Connected(const BYTE (&)[4]) {
    // The row history has just started again if this is another agent.
    for (const QPointer<HistoryWindow>& window : m_windows) {
        if (window) {
            window->AgentChanged();
        }
    }
}

void History::AnswerShown(int row, const smiVALUE&, const char*) {
    if (HistoryWindow* window = WindowOf(row)) {
        window->Refresh();
    }
}

void History::TickDone() {
    // A row turns stale without an answer, so AnswerShown would not refresh its window.
    for (const int row : m_rows.TurnedStale()) {
        if (HistoryWindow* window = WindowOf(row)) {
            window->Refresh();
        }
    }
}

void History::FillMenu(List list, QTableWidget& view, QMenu& menu) {
    if (list != List::Data) {
        return;
    }
    menu.addSeparator();
    // The text after the tab is shown in the menu's shortcut column. The working shortcut is the
    // list's own action from DialogReady.
    QAction* action = menu.addAction(QStringLiteral("&History\u2026\t") +
                                     kKeys.toString(QKeySequence::NativeText));
    action->setEnabled(!SelectedRows(view).isEmpty());
    QObject::connect(action, &QAction::triggered, &menu, [this] { Open(ChosenRow()); });
}

// The row must exist in both the history and the list. This also turns away the -1 that ChosenRow
// gives when there is no row.
HistoryWindow* History::Open(int row) {
    if (!m_dialog || !m_view || row < 0 || row >= m_rows.Rows() || row >= m_view->rowCount()) {
        return nullptr;
    }
    HistoryWindow* window = WindowOf(row);
    if (window == nullptr) {
        // Dropping dead entries first makes the size the number of windows still held, which
        // PlaceBeside gets as the new window's position: 0 for the first, 1 for the next.
        m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), nullptr), m_windows.end());
        window = new HistoryWindow(m_rows, row, m_dialog);
        PlaceBeside(*window, *m_dialog, static_cast<int>(m_windows.size()));
        m_windows.emplace_back(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

HistoryWindow* History::WindowOf(int row) const {
    for (const QPointer<HistoryWindow>& window : m_windows) {
        if (window && window->Row() == row) {
            return window;
        }
    }
    return nullptr;
}

void History::RefreshAll() {
    for (const QPointer<HistoryWindow>& window : m_windows) {
        if (window) {
            window->Refresh();
        }
    }
}

int History::ChosenRow() const {
    if (!m_view) {
        return -1;
    }
    const QList<int> rows = SelectedRows(*m_view);
    // Without a selection the current row is used, which Qt gives as -1 when there is none.
    return rows.isEmpty() ? m_view->currentRow() : rows.front();
}

} // namespace desk

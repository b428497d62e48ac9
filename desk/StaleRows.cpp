#include "desk/StaleRows.h"

#include "history/RowHistory.h"

#include <QTableWidget>

namespace desk {

QStyleOptionViewItem StaleDelegate::OptionFor(const QWidget& view, const QModelIndex& index) const {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    initStyleOption(&option, index);
    return option;
}

void StaleDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_rows.Stale(index.row())) {
        const QColor dimmed = option->palette.color(QPalette::Disabled, QPalette::Text);
        option->palette.setColor(QPalette::Active, QPalette::Text, dimmed);
        option->palette.setColor(QPalette::Inactive, QPalette::Text, dimmed);
    }
}

void StaleRows::DialogReady(QWidget* dialog) {
    m_view = dialog->findChild<QTableWidget*>(QStringLiteral("IDC_DATA_LIST"));
    if (m_view) {
        m_view->setItemDelegate(new StaleDelegate(m_rows, m_view));
    }
    m_drawnStale.clear();
}

void StaleRows::DialogClosing() {
    m_view = nullptr;
}

void StaleRows::MibLoaded(const char*, std::span<const MibItem>, std::span<const MibItem>) {
    Sync();
}

void StaleRows::ConnectStarted() {
    Sync();
}

void StaleRows::AnswerShown(int row, const smiVALUE&, const char*) {
    SyncRow(row);
}

void StaleRows::TickDone() {
    for (const int row : m_rows.TurnedStale()) {
        SyncRow(row);
    }
}

void StaleRows::Sync() {
    m_drawnStale.assign(static_cast<std::size_t>(m_rows.Rows()), false);
    for (int row = 0; row < m_rows.Rows(); ++row) {
        m_drawnStale[static_cast<std::size_t>(row)] = m_rows.Stale(row);
    }
    if (m_view) {
        m_view->viewport()->update();
    }
}

void StaleRows::SyncRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_drawnStale.size()) {
        return;
    }
    const bool stale = m_rows.Stale(row);
    if (m_drawnStale[static_cast<std::size_t>(row)] == stale) {
        return;
    }
    m_drawnStale[static_cast<std::size_t>(row)] = stale;
    // That row alone (nothing where it is scrolled out of sight).
    if (m_view) {
        const int top = m_view->rowViewportPosition(row);
        const int height = m_view->rowHeight(row);
        const QRect area(0, top, m_view->viewport()->width(), height);
        if (area.intersects(m_view->viewport()->rect())) {
            m_view->viewport()->update(area);
        }
    }
}

} // namespace desk

#include "desk/StaleRows.h"

#include "history/Record.h"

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
    if (m_record.Stale(index.row())) {
        const QColor dimmed = option->palette.color(QPalette::Disabled, QPalette::Text);
        option->palette.setColor(QPalette::Active, QPalette::Text, dimmed);
        option->palette.setColor(QPalette::Inactive, QPalette::Text, dimmed);
    }
}

void StaleRows::DialogReady(QWidget* dialog) {
    m_view = dialog->findChild<QTableWidget*>(QStringLiteral("IDC_DATA_LIST"));
    if (m_view) {
        m_view->setItemDelegate(new StaleDelegate(m_record, m_view));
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
    for (const int row : m_record.TurnedStale()) {
        SyncRow(row);
    }
    Repaint();
}

void StaleRows::Sync() {
    const std::size_t rows = static_cast<std::size_t>(m_record.Rows());
    m_changed = m_changed || m_drawnStale.size() != rows;
    m_drawnStale.resize(rows, false);
    for (std::size_t row = 0; row < rows; ++row) {
        SyncRow(static_cast<int>(row));
    }
    Repaint();
}

void StaleRows::SyncRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_drawnStale.size()) {
        return;
    }
    const bool stale = m_record.Stale(row);
    if (m_drawnStale[static_cast<std::size_t>(row)] != stale) {
        m_drawnStale[static_cast<std::size_t>(row)] = stale;
        m_changed = true;
    }
}

void StaleRows::Repaint() {
    if (m_changed && m_view) {
        m_view->viewport()->update();
    }
    m_changed = false;
}

} // namespace desk

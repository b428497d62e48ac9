/*
 * Marks stale rows in two ways: StaleDelegate changes how their cells are painted, and StaleRows
 * sets what their cells tell assistive technology and asks for repaints. Both take the staleness
 * from the same RowHistory. m_drawnStale remembers the state each row was last given: Sync
 * rebuilds it for the whole list on Load and Connect, while answers and ticks go through SyncRow,
 * which acts only on a difference.
 */
#include "desk/StaleRows.h"

#include "history/RowHistory.h"
#include "res/Resource.h"

#include <QTableWidget>

namespace desk {

// Runs the same initStyleOption as painting does, so a caller sees the colours and font a cell
// really gets without painting it.
QStyleOptionViewItem StaleDelegate::OptionFor(const QWidget& view, const QModelIndex& index) const {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    initStyleOption(&option, index);
    return option;
}

void StaleDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base class goes first because it fills the option from the model; run later, it could
    // overwrite the changes below.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_rows.Stale(index.row())) {
        return;
    }
    const QColor dimmed = option->palette.color(QPalette::Disabled, QPalette::Text);
    option->palette.setColor(QPalette::Active, QPalette::Text, dimmed);
    option->palette.setColor(QPalette::Inactive, QPalette::Text, dimmed);
    // A selected row is drawn in the selection's text colour: dim that too,
    // towards the selection's background, in both focus states.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        option->palette.setColor(group, QPalette::HighlightedText,
                                 DimmedSelectionText(option->palette, group));
    }
    // Not by colour alone: the stale row is italic too.
    option->font.setItalic(true);
}

// Averages each channel, rounding down: white (255, 255, 255) on (0, 120, 215) gives (127, 187,
// 235).
QColor DimmedSelectionText(const QPalette& palette, QPalette::ColorGroup group) {
    const QColor text = palette.color(group, QPalette::HighlightedText);
    const QColor back = palette.color(group, QPalette::Highlight);
    const auto mix = [](int a, int b) { return (a + b) / 2; };
    return QColor(mix(text.red(), back.red()), mix(text.green(), back.green()),
                  mix(text.blue(), back.blue()));
}

QString StaleAccessibleText(const QString& text) {
    return text + QStringLiteral(" (stale)");
}

void StaleRows::DialogReady(QWidget* dialog) {
    m_view = Desk::View<QTableWidget>(dialog, IDC_DATA_LIST);
    if (m_view) {
        // The view is the delegate's parent and deletes it, as setItemDelegate takes no ownership.
        // The delegate refers to the history, which must outlive the view.
        m_view->setItemDelegate(new StaleDelegate(m_rows, m_view));
    }
    // With an empty record SyncRow ignores every row until the next Sync.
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

// The history must have taken in the answer before this runs, or the row would still count as
// stale.
void StaleRows::AnswerShown(int row, const smiVALUE&, const char*) {
    SyncRow(row);
}

void StaleRows::TickDone() {
    for (const int row : m_rows.TurnedStale()) {
        SyncRow(row);
    }
}

// Describes every row without comparing it with the old record, then asks for one repaint of the
// whole viewport.
void StaleRows::Sync() {
    m_drawnStale.assign(static_cast<std::size_t>(m_rows.Rows()), false);
    for (int row = 0; row < m_rows.Rows(); ++row) {
        const bool stale = m_rows.Stale(row);
        m_drawnStale[static_cast<std::size_t>(row)] = stale;
        Describe(row, stale);
    }
    if (m_view) {
        m_view->viewport()->update();
    }
}

void StaleRows::Describe(int row, bool stale) {
    // The history and the table can differ in length, so a row the table does not have is skipped.
    if (!m_view || row >= m_view->rowCount()) {
        return;
    }
    for (int column = 0; column < m_view->columnCount(); ++column) {
        QTableWidgetItem* cell = m_view->item(row, column);
        if (cell == nullptr) {
            continue;
        }
        if (stale) {
            cell->setData(Qt::AccessibleTextRole, StaleAccessibleText(cell->text()));
            cell->setData(Qt::AccessibleDescriptionRole, QString::fromLatin1(kStaleDescription));
        } else {
            // An invalid QVariant clears the role, so a screen reader falls back to the cell's
            // displayed text.
            cell->setData(Qt::AccessibleTextRole, QVariant());
            cell->setData(Qt::AccessibleDescriptionRole, QVariant());
        }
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
    Describe(row, stale);
    // That row alone (nothing where it is scrolled out of sight).
    if (m_view) {
        // The position is relative to the viewport: a row 20 high at -60 lies wholly above it and
        // is skipped, while one at -10 is half visible and is repainted.
        const int top = m_view->rowViewportPosition(row);
        const int height = m_view->rowHeight(row);
        const QRect area(0, top, m_view->viewport()->width(), height);
        if (area.intersects(m_view->viewport()->rect())) {
            m_view->viewport()->update(area);
        }
    }
}

} // namespace desk

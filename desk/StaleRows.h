// Stale Data rows (no answer for two rounds, or none since Load or Connect)
// are drawn in the list's disabled text colour and in italics, so a value
// that only looks live stands out, selected or not and with or without the
// focus, and for an operator who cannot tell the colours apart; a screen
// reader hears "(stale)" after each of its cells and the reason as their
// description. The next answer draws the row normally again. The cells'
// texts stay what the dialog wrote: only how they are drawn and read changes.
#pragma once

#include "desk/Desk.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <vector>

class QTableWidget;

namespace history {
class RowHistory;
}

namespace desk {

// What a stale row's cells say to assistive technology.
inline constexpr const char* kStaleDescription =
    "Stale: no answer in the last two rounds of polling, or none since Load or Connect";
QString StaleAccessibleText(const QString& text);

// The text colour of a selected stale row: half way from the selection's
// text colour to its background.
QColor DimmedSelectionText(const QPalette& palette, QPalette::ColorGroup group);

// Paints the Data list's cells, a stale row's text in the colour of the
// palette's disabled text (so dark palettes get their own).
class StaleDelegate final : public QStyledItemDelegate {
public:
    StaleDelegate(const history::RowHistory& rows, QObject* parent)
        : QStyledItemDelegate(parent), m_rows(rows) {}

    // The options a cell is painted with.
    QStyleOptionViewItem OptionFor(const QWidget& view, const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const history::RowHistory& m_rows;
};

class StaleRows final : public Feature {
public:
    explicit StaleRows(const history::RowHistory& rows) : m_rows(rows) {}

    void DialogReady(QWidget* dialog) override;
    void DialogClosing() override;
    void MibLoaded(const char* path, std::span<const MibItem> getItems,
                   std::span<const MibItem> trapItems) override;
    void ConnectStarted() override;
    void AnswerShown(int row, const smiVALUE& value, const char* text) override;
    void TickDone() override;

private:
    // Repaints the rows whose staleness changed since they were last drawn:
    // every row (Load, Connect), or one that was answered or turned stale.
    void Sync();
    void SyncRow(int row);
    // What the row's cells tell assistive technology.
    void Describe(int row, bool stale);

    const history::RowHistory& m_rows;
    QPointer<QTableWidget> m_view;
    std::vector<bool> m_drawnStale;
};

} // namespace desk

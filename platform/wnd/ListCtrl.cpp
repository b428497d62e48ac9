/*
 * Puts a report-style list on top of a Qt table widget. The widget's constructor sets the look and
 * switches off sorting, editing and header clicks; the wrapper class turns row and column calls
 * into table items and converts text between bytes and Qt strings. Columns come before rows,
 * because a new row puts its text in column 0. Without a widget the calls return a neutral value
 * such as 0, -1 or FALSE.
 */
#include "platform/wnd/ListCtrl.h"

#include "platform/wnd/TextCodec.h"

#include <QHeaderView>

AfxListViewWidget::AfxListViewWidget(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(0);
    setRowCount(0);
    verticalHeader()->hide();
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    // Tab moves on to the next control, as in any dialog.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A font line of 16 pixels gives rows of 20.
    const int rowHeight = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    // The selection shows only while the list has the focus.
    QPalette colours = palette();
    // Selected cells are painted in the normal background and text colours while inactive, so the
    // selection is kept but not seen.
    colours.setBrush(QPalette::Inactive, QPalette::Highlight,
                     colours.brush(QPalette::Active, QPalette::Base));
    colours.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     colours.brush(QPalette::Active, QPalette::Text));
    setPalette(colours);
}

// The whole value is stored and can be read back, but only the grid and full-row bits change the
// view.
void AfxListViewWidget::setExtendedStyle(DWORD style) {
    m_extendedStyle = style;
    setShowGrid((style & LVS_EX_GRIDLINES) != 0);
    setSelectionBehavior((style & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                        : QAbstractItemView::SelectItems);
}

AfxListViewWidget* CListCtrl::View() const {
    return dynamic_cast<AfxListViewWidget*>(GetSafeWidget());
}

// A position past the end is pulled back to append: with 2 columns, asking for 10 inserts at 2 and
// returns 2. A negative width keeps the header's default width.
int CListCtrl::InsertColumn(int column, const char* heading, int /*format*/, int width,
                            int /*subItem*/) {
    AfxListViewWidget* view = View();
    if (!view || column < 0) {
        return -1;
    }
    column = std::min(column, view->columnCount());
    view->insertColumn(column);
    view->setHorizontalHeaderItem(column, new QTableWidgetItem(AfxFromBytes(heading)));
    if (width >= 0) {
        view->setColumnWidth(column, width);
    }
    return column;
}

int CListCtrl::GetColumnCount() const {
    return View() ? View()->columnCount() : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    AfxListViewWidget* view = View();
    if (!view) {
        return 0;
    }
    const DWORD previous = view->extendedStyle();
    view->setExtendedStyle(style);
    return previous;
}

DWORD CListCtrl::GetExtendedStyle() const {
    return View() ? View()->extendedStyle() : 0;
}

// Only the rows and their cells go; columns and headings stay.
BOOL CListCtrl::DeleteAllItems() {
    AfxListViewWidget* view = View();
    if (!view) {
        return FALSE;
    }
    view->setRowCount(0);
    return TRUE;
}

int CListCtrl::InsertItem(int item, const char* text) {
    AfxListViewWidget* view = View();
    if (!view || item < 0) {
        return -1;
    }
    // As with columns, a row index past the end appends, so callers should use the returned index.
    item = std::min(item, view->rowCount());
    view->insertRow(item);
    auto* cell = new QTableWidgetItem(AfxFromBytes(text));
    // The flags leave out editing, dragging and checking.
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    view->setItem(item, 0, cell);
    return item;
}

// Cells beyond the first do not exist until their text is set, so one is created on first use; the
// table then owns it.
BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
    AfxListViewWidget* view = View();
    if (!view || item < 0 || item >= view->rowCount() || subItem < 0 ||
        subItem >= view->columnCount()) {
        return FALSE;
    }
    if (QTableWidgetItem* cell = view->item(item, subItem)) {
        cell->setText(AfxFromBytes(text));
    } else {
        cell = new QTableWidgetItem(AfxFromBytes(text));
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        view->setItem(item, subItem, cell);
    }
    return TRUE;
}

// A cell that was never set and one outside the table both read as an empty string.
CString CListCtrl::GetItemText(int item, int subItem) const {
    const QTableWidgetItem* cell = View() ? View()->item(item, subItem) : nullptr;
    return cell ? CString(AfxToBytes(cell->text())) : CString();
}

int CListCtrl::GetItemCount() const {
    return View() ? View()->rowCount() : 0;
}

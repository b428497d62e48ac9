// CListCtrl: the list view in report view. Columns have a header and a pixel
// width; rows are addressed by index and cells by row and column. Nothing is
// sorted and a click on a header does nothing.
#pragma once

#include "platform/wnd/Wnd.h"

#include <QTableWidget>

class AfxListViewWidget : public QTableWidget {
public:
    explicit AfxListViewWidget(QWidget* parent = nullptr);

    DWORD extendedStyle() const { return m_extendedStyle; }
    void setExtendedStyle(DWORD style);

private:
    DWORD m_extendedStyle = 0;
};

class CListCtrl : public CWnd {
public:
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    int GetColumnCount() const;

    // Sets exactly these extended styles (an empty mask).
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;

    BOOL DeleteAllItems();
    // Inserts a row whose first cell is text; returns its index or -1.
    int InsertItem(int item, const char* text);
    BOOL SetItemText(int item, int subItem, const char* text);
    CString GetItemText(int item, int subItem) const;
    int GetItemCount() const;

private:
    AfxListViewWidget* View() const;
};

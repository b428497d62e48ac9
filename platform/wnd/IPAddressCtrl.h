// CIPAddressCtrl: four fields of 0 to 255 that behave like the familiar
// control: only digits go in, '.' or a full field moves on to the next field,
// a value above 255 is refused, and the arrows and Backspace cross between
// fields. The control is one tab stop. A dotted address pasted into any field
// (Ctrl+V, Shift+Insert, the context menu's Paste, a middle click where the
// desktop has a selection) fills all four fields; pasted text with a dot that
// is not such an address is refused whole, blanks around it allowed. Other
// text goes into the field as typing would, or not at all.
#pragma once

#include "platform/wnd/Wnd.h"

#include <QFrame>

#include <array>

class QLineEdit;

class AfxIpAddressWidget : public QWidget {
public:
    explicit AfxIpAddressWidget(QWidget* parent = nullptr);

    void setAddress(const std::array<int, 4>& fields); // -1 leaves a field blank
    std::array<int, 4> address() const;                // -1 for a blank field
    void clear();
    QLineEdit* field(int index) const { return m_fields.at(static_cast<std::size_t>(index)); }
    // Names the control and its fields for assistive technology.
    void setLabel(const QString& label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int indexOf(QObject* field) const;
    void focusField(int index, bool atEnd);
    // Pastes `text` into field `index` as described above (or refuses it).
    void paste(int index, const QString& text);
    void showContextMenu(int index, const QPoint& globalPos);

    std::array<QLineEdit*, 4> m_fields{};
};

class CIPAddressCtrl : public CWnd {
public:
    void SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3);
    // Field 0 in the most significant byte.
    void SetAddress(DWORD address);
    // Returns the number of fields that are not blank; blank fields read as 0.
    int GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const;
    int GetAddress(DWORD& address) const;
    void ClearAddress();
    BOOL IsBlank() const;
    void SetFieldFocus(WORD field);

private:
    AfxIpAddressWidget* Control() const;
};

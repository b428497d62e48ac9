/*
 * Builds one edit box out of four line edits and wraps it in a window class that reads and writes
 * the address. Keys, clicks and pastes meant for a field reach the parent widget first through an
 * event filter, which either uses them up to move between fields or lets the line edit handle them
 * under its validator. Values travel as four ints with -1 for a blank field; the wrapper turns
 * them into bytes or one DWORD. The wrapper looks its widget up on each call and copes with there
 * being none.
 */
#include "platform/wnd/IPAddressCtrl.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace {

// Digits only, at most three, value 0 to 255.
class OctetValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& /*pos*/) const override {
        // An empty field has to be Intermediate: a line edit refuses a change that its validator
        // calls Invalid, so the last digit could not be deleted.
        if (input.isEmpty()) {
            return Intermediate;
        }
        if (input.size() > 3) {
            return Invalid;
        }
        for (QChar c : input) {
            if (c < u'0' || c > u'9') {
                return Invalid;
            }
        }
        // With "25" in the field, typing 6 gives 256, which is refused, and the field keeps 25.
        // Leading zeros pass, so "007" is accepted.
        return input.toInt() <= 255 ? Acceptable : Invalid;
    }
};

// Four decimal numbers of 0 to 255, one to three digits each, dots between
// and nothing else: the form every address field and ping takes.
bool ParseDottedAddress(const QString& text, std::array<int, 4>& fields) {
    // The split keeps empty parts, so "1..2.3" has four parts and fails on the empty one, while
    // "1.2.3" fails on the count.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return false;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part.size() > 3) {
            return false;
        }
        // The digits are checked by hand because toInt would also take a sign or blanks, as in
        // "+12".
        for (QChar c : part) {
            if (c < u'0' || c > u'9') {
                return false;
            }
        }
        const int value = part.toInt();
        if (value > 255) {
            return false;
        }
        fields[static_cast<std::size_t>(i)] = value;
    }
    return true;
}

// The Paste entry of a line edit's standard menu, known by its shortcut text
// (Qt gives its entries no names).
QAction* PasteAction(const QMenu& menu) {
    // The tab is part of the match, since Qt puts it between an entry's text and its shortcut.
    // With no match the caller leaves the menu's own Paste as it is.
    const QString shortcut =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu.actions()) {
        if (action->text().endsWith(shortcut)) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

AfxIpAddressWidget::AfxIpAddressWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    // The margins keep the fields clear of the frame that paintEvent draws around all four.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    layout->setContentsMargins(frame + 1, frame, frame + 1, frame);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            dot->setAutoFillBackground(false);
            layout->addWidget(dot);
        }
        auto* edit = new QLineEdit(this);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        // The validator keeps a field to three digits. A longer limit lets a
        // paste reach it whole, to be refused whole, instead of being cut to
        // its first characters (as "127" of "127.0.0.9").
        edit->setMaxLength(64);
        edit->setValidator(new OctetValidator(edit));
        edit->setObjectName(QStringLiteral("field%1").arg(i + 1));
        edit->installEventFilter(this);
        // One tab stop for the control: Tab leaves it from any field.
        edit->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        // textEdited is not sent for setText, so filling the control through setAddress moves no
        // focus. The cursor test leaves someone editing inside a field alone: typing 1 before "23"
        // makes "123" with the cursor at 1, and the focus stays.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // A full field moves on.
            if (text.size() == 3 && i + 1 < m_fields.size() && m_fields[i]->cursorPosition() == 3) {
                focusField(static_cast<int>(i + 1), false);
                m_fields[i + 1]->selectAll();
            }
        });
        layout->addWidget(edit, 1);
        m_fields[i] = edit;
    }
    // Focus given to the control as a whole lands in the first field.
    setFocusProxy(m_fields[0]);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(false);
}

// The field numbers read out start at 1: the label "Address" names the second field "Address,
// field 2 of 4".
void AfxIpAddressWidget::setLabel(const QString& label) {
    setAccessibleName(label);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->setAccessibleName(tr("%1, field %2 of 4").arg(label).arg(i + 1));
    }
}

void AfxIpAddressWidget::paintEvent(QPaintEvent* /*event*/) {
    // Drawn as one edit box holding the four fields.
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    // The keyboard focus sits in one of the fields, so the frame's focus state is gathered from
    // all four.
    bool focused = false;
    for (QLineEdit* edit : m_fields) {
        focused = focused || edit->hasFocus();
    }
    if (focused) {
        option.state |= QStyle::State_HasFocus;
    }
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

int AfxIpAddressWidget::indexOf(QObject* field) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] == field) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Any selection is dropped here, so a caller that wants the field selected calls selectAll
// afterwards. The index must be 0 to 3, or at() throws.
void AfxIpAddressWidget::focusField(int index, bool atEnd) {
    QLineEdit* edit = m_fields.at(static_cast<std::size_t>(index));
    edit->setFocus(Qt::OtherFocusReason);
    edit->deselect();
    edit->setCursorPosition(atEnd ? static_cast<int>(edit->text().size()) : 0);
}

// Returning true uses the event up; returning false passes it on to the line edit. Objects that
// are not one of the four fields go to the base class.
bool AfxIpAddressWidget::eventFilter(QObject* watched, QEvent* event) {
    const int index = indexOf(watched);
    if (index < 0) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        update(); // the frame shows the focus of the whole control
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        showContextMenu(index, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // The line edit would paste the selection itself on this release, into one field only. Taking
    // the event first sends the text through paste(), which can spread an address over all four.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection()) {
        paste(index, QGuiApplication::clipboard()->text(QClipboard::Selection));
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Tested before the single keys, and by meaning, so each paste shortcut of the platform is
    // caught.
    if (key->matches(QKeySequence::Paste)) {
        paste(index, QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        return true;
    }
    QLineEdit* edit = m_fields.at(static_cast<std::size_t>(index));
    const bool last = index == 3;
    const bool first = index == 0;
    const int cursor = edit->cursorPosition();
    const int length = static_cast<int>(edit->text().size());
    switch (key->key()) {
    // The selection test stops a dot from skipping a field. Typing "192" already moves on and
    // selects the next field's old text; the dot typed after it by habit then finds a selection
    // and does nothing.
    case Qt::Key_Period:
        // Moves on when the field holds something; never typed into a field.
        if (!last && length > 0 && !edit->hasSelectedText()) {
            focusField(index + 1, false);
            m_fields.at(static_cast<std::size_t>(index + 1))->selectAll();
        }
        return true;
    // Crosses over only from the end of the text and without modifiers, so Shift+Right still
    // extends the selection inside the field.
    case Qt::Key_Right:
        if (!last && cursor == length && key->modifiers() == Qt::NoModifier) {
            focusField(index + 1, false);
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (!first && cursor == 0 && key->modifiers() == Qt::NoModifier) {
            focusField(index - 1, true);
            return true;
        }
        return false;
    // Crossing deletes nothing: the cursor goes to the end of the previous field, and the next
    // Backspace removes a digit there. With a selection the key stays with the line edit, even at
    // cursor 0, so that the selected text is deleted.
    case Qt::Key_Backspace:
        if (!first && cursor == 0 && !edit->hasSelectedText()) {
            focusField(index - 1, true);
            return true;
        }
        return false;
    // Home and End work on the whole address, going to the start of the first field and the end of
    // the last. With a modifier they stay within the field.
    case Qt::Key_Home:
        if (key->modifiers() == Qt::NoModifier) {
            focusField(0, false);
            return true;
        }
        return false;
    case Qt::Key_End:
        if (key->modifiers() == Qt::NoModifier) {
            focusField(3, true);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void AfxIpAddressWidget::paste(int index, const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.contains(QLatin1Char('.'))) {
        std::array<int, 4> fields{};
        if (ParseDottedAddress(trimmed, fields)) {
            setAddress(fields);
            focusField(3, true);
        }
        return;
    }
    // A part of an address: into this field, where the validator takes it
    // whole or not at all.
    m_fields.at(static_cast<std::size_t>(index))->insert(trimmed);
}

void AfxIpAddressWidget::showContextMenu(int index, const QPoint& globalPos) {
    QLineEdit* edit = m_fields.at(static_cast<std::size_t>(index));
    QMenu* menu = edit->createStandardContextMenu();
    if (QAction* action = PasteAction(*menu)) {
        // The entry's own connection has to go first, or one click would paste twice, once past
        // the address handling.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, index] {
            paste(index, QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        });
    }
    // The menu belongs to the caller, and popup returns while it is still open, so it deletes
    // itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// Any negative value blanks its field, and one above 255 is capped, so 300 shows as 255.
void AfxIpAddressWidget::setAddress(const std::array<int, 4>& fields) {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const int value = fields[i];
        m_fields[i]->setText(value < 0 ? QString() : QString::number(std::min(value, 255)));
    }
}

std::array<int, 4> AfxIpAddressWidget::address() const {
    std::array<int, 4> fields{};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const QString text = m_fields[i]->text();
        fields[i] = text.isEmpty() ? -1 : text.toInt();
    }
    return fields;
}

void AfxIpAddressWidget::clear() {
    setAddress({-1, -1, -1, -1});
}

// Null when there is no widget or it is of another kind, so each caller tests the result.
AfxIpAddressWidget* CIPAddressCtrl::Control() const {
    return dynamic_cast<AfxIpAddressWidget*>(GetSafeWidget());
}

void CIPAddressCtrl::SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3) {
    if (AfxIpAddressWidget* control = Control()) {
        control->setAddress({field0, field1, field2, field3});
    }
}

// The casts keep the low eight bits after each shift: 0xC0A80001 becomes 192, 168, 0 and 1.
void CIPAddressCtrl::SetAddress(DWORD address) {
    SetAddress(static_cast<BYTE>(address >> 24), static_cast<BYTE>(address >> 16),
               static_cast<BYTE>(address >> 8), static_cast<BYTE>(address));
}

// All four outputs are written in every case. Fields of 10, blank, blank and 5 give 10, 0, 0, 5
// and return 2, so only the count tells a blank from a typed 0. Without a control the fields count
// as blank.
int CIPAddressCtrl::GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const {
    std::array<int, 4> fields{-1, -1, -1, -1};
    if (const AfxIpAddressWidget* control = Control()) {
        fields = control->address();
    }
    int filled = 0;
    BYTE* out[4] = {&field0, &field1, &field2, &field3};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        *out[i] = static_cast<BYTE>(fields[i] < 0 ? 0 : fields[i]);
        filled += fields[i] < 0 ? 0 : 1;
    }
    return filled;
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
    BYTE fields[4] = {};
    const int filled = GetAddress(fields[0], fields[1], fields[2], fields[3]);
    // Each byte is widened before the shift; as a plain int, 192 shifted by 24 would not fit.
    address = (static_cast<DWORD>(fields[0]) << 24) | (static_cast<DWORD>(fields[1]) << 16) |
              (static_cast<DWORD>(fields[2]) << 8) | static_cast<DWORD>(fields[3]);
    return filled;
}

void CIPAddressCtrl::ClearAddress() {
    if (AfxIpAddressWidget* control = Control()) {
        control->clear();
    }
}

BOOL CIPAddressCtrl::IsBlank() const {
    BYTE ignored[4] = {};
    return GetAddress(ignored[0], ignored[1], ignored[2], ignored[3]) == 0 ? TRUE : FALSE;
}

// A number above 3 means the last field. The text is selected so that typing replaces it.
void CIPAddressCtrl::SetFieldFocus(WORD field) {
    if (AfxIpAddressWidget* control = Control()) {
        QLineEdit* edit = control->field(std::min<int>(field, 3));
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

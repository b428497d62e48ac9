// Builds a dialog's controls from its template: one widget per control, in
// template order (which is also the tab order and the stacking order), each
// named after its resource name and placed in dialog units.
#include "platform/wnd/Dialog.h"
#include "platform/wnd/DialogUnits.h"
#include "platform/wnd/DialogWidget.h"
#include "platform/wnd/Edit.h"
#include "platform/wnd/IPAddressCtrl.h"
#include "platform/wnd/ListCtrl.h"
#include "platform/wnd/Resources.h"
#include "platform/wnd/TextCodec.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

#include <cstring>

namespace {

bool IsClass(const DialogControlTemplate& control, const char* name) {
    return control.windowClass && std::strcmp(control.windowClass, name) == 0;
}

QWidget* CreateControl(const DialogControlTemplate& control, QWidget* window, CDialog* owner) {
    const QString text = AfxFromBytes(control.text);
    if (IsClass(control, kStaticClass)) {
        auto* label = new QLabel(window);
        // Texts from files are shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        if (control.exStyle & WS_EX_STATICEDGE) {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setLineWidth(1);
            label->setIndent(2);
        }
        // Left-aligned text wraps at words; a field one line high keeps its
        // line centred so that a font taller than the template's is cut evenly.
        const bool oneLine = control.cy < 16;
        label->setWordWrap(!oneLine);
        label->setAlignment(Qt::AlignLeft | (oneLine ? Qt::AlignVCenter : Qt::AlignTop));
        return label;
    }
    if (IsClass(control, kButtonClass)) {
        auto* button = new QPushButton(text, window);
        // Only a default push button takes Enter from elsewhere in the dialog.
        button->setAutoDefault(false);
        button->setDefault((control.style & 0x0Fu) == BS_DEFPUSHBUTTON);
        const WORD id = static_cast<WORD>(control.id);
        QObject::connect(button, &QPushButton::clicked, window, [owner, id] {
            owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED));
        });
        return button;
    }
    if (IsClass(control, kEditClass)) {
        auto* edit = new AfxEditWidget(window);
        edit->setFrame((control.style & WS_BORDER) != 0);
        if (control.style & ES_PASSWORD) {
            // A password shows while it is being edited and is masked otherwise.
            edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
        }
        edit->setTextUnlimited(text);
        return edit;
    }
    QWidget* widget = nullptr;
    if (IsClass(control, kListViewClass)) {
        widget = new AfxListViewWidget(window);
    } else if (IsClass(control, kIpAddressClass)) {
        widget = new AfxIpAddressWidget(window);
    } else {
        widget = new QWidget(window);
    }
    // These controls keep a window text without showing it.
    widget->setProperty("afxWindowText", QByteArray(control.text ? control.text : ""));
    return widget;
}

void ApplyLabel(QLabel* label, QWidget* target) {
    const QString name = label->text();
    label->setBuddy(target);
    if (qobject_cast<QLabel*>(target)) {
        // A text field is read by its current text; the label describes it.
        target->setAccessibleDescription(name);
    } else if (auto* address = dynamic_cast<AfxIpAddressWidget*>(target)) {
        address->setLabel(name);
    } else {
        target->setAccessibleName(name);
    }
}

} // namespace

QFont AfxDialogFont(const DialogTemplate& dialogTemplate) {
    QFont font = QApplication::font();
    const QString family = AfxFromBytes(dialogTemplate.fontName);
    if (!family.isEmpty() && QFontDatabase::families().contains(family)) {
        font.setFamily(family);
    }
    if (dialogTemplate.pointSize > 0) {
        font.setPointSize(dialogTemplate.pointSize);
    }
    font.setWeight(dialogTemplate.weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(dialogTemplate.italic);
    return font;
}

void AfxBuildDialogControls(const DialogTemplate& dialogTemplate, QWidget* window, CDialog* owner) {
    const DialogBaseUnits units = AfxDialogBaseUnits(window->font());
    std::vector<std::pair<const DialogControlTemplate*, QWidget*>> built;
    for (const DialogControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control, window, owner);
        if (control.id != -1) {
            AfxSetControlId(widget, control.id);
        }
        if (control.resourceName) {
            widget->setObjectName(QString::fromLatin1(control.resourceName));
        }
        const CRect rect = AfxMapDialogRect(control.x, control.y, control.cx, control.cy, units);
        widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        if (widget->focusPolicy() != Qt::NoFocus) {
            widget->setFocusPolicy((control.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        }
        if (!(control.style & WS_VISIBLE)) {
            widget->hide();
        }
        built.emplace_back(&control, widget);
    }
    for (const auto& [control, widget] : built) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (!label || control->labelFor == 0) {
            continue;
        }
        for (const auto& [other, target] : built) {
            if (other->id == control->labelFor) {
                ApplyLabel(label, target);
                break;
            }
        }
    }
}

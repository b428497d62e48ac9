/*
 * Runs template dialogs on Qt. Qt's OK, Cancel, Enter and paint events become messages to the
 * owning CDialog, whose message map and DefWindowProc lead to OnOK, OnCancel and OnInitDialog.
 * DoModal builds the window, sends WM_INITDIALOG, runs Qt's loop and destroys the window, then
 * returns the result that EndDialog stored. UpdateData passes one CDataExchange through
 * DoDataExchange, and after a failure the remaining DDX and DDV calls do nothing.
 */
#include "platform/wnd/Dialog.h"

#include "platform/base/AfxMessageBox.h"
#include "platform/wnd/DialogUnits.h"
#include "platform/wnd/DialogWidget.h"
#include "platform/wnd/Edit.h"
#include "platform/wnd/Resources.h"
#include "platform/wnd/TextCodec.h"

#include <QKeyEvent>
#include <QPushButton>

#include <cstdio>

// --- The window ---------------------------------------------------------------

AfxDialogWidget::AfxDialogWidget(CDialog* owner, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_owner(owner) {}

// QDialog::accept is not called, so the window stays open until EndDialog calls finish. That lets
// OnOK refuse to close when validation fails.
void AfxDialogWidget::accept() {
    if (m_owner) {
        m_owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDOK), BN_CLICKED));
    }
}

void AfxDialogWidget::reject() {
    // Escape and the close box arrive here.
    if (m_owner) {
        // As with accept, only the command goes out; the window closes when OnCancel ends the
        // dialog.
        m_owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED));
    }
}

void AfxDialogWidget::paintEvent(QPaintEvent* event) {
    if (!m_owner) {
        QDialog::paintEvent(event);
        return;
    }
    // WM_PAINT is sent synchronously, so its handlers run inside Qt's paint event, between the
    // start and end of the pass.
    m_owner->BeginPaintPass();
    m_owner->SendMessage(WM_PAINT);
    m_owner->EndPaintPass();
}

void AfxDialogWidget::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries KeypadModifier; masking it makes that key equal to
    // Return. Enter with Ctrl, Shift or Alt is left to Qt, as is Escape, which QDialog turns into
    // reject.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!enter || modifiers != Qt::NoModifier || !m_owner) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter clicks the push button that has the focus, else the default
    // push button, else it is the OK command.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
        focused && focused->isEnabled()) {
        // The click handler connected by the control builder sends WM_COMMAND with the button's
        // own id, so a focused Cancel button cancels.
        focused->click();
        return;
    }
    const auto buttons = findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->isDefault() && button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
    m_owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDOK), BN_CLICKED));
}

// --- Data exchange ---------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// The id is stored before the lookup, so Fail and DDV_MaxChars refer to this control. The result
// is null when the dialog, the control or its widget is missing.
QWidget* CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    return control ? control->GetSafeWidget() : nullptr;
}

QWidget* CDataExchange::PrepareEditCtrl(int id) {
    QWidget* widget = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return widget;
}

// A failed load is only marked. A failed save also moves the focus to the last prepared control
// and, for an edit box, selects its text so that typing replaces it.
void CDataExchange::Fail() {
    m_bFailed = true;
    if (!m_bSaveAndValidate || !m_pDlgWnd) {
        return;
    }
    if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        control->SetFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control->GetSafeWidget());
            edit && m_bEditLastControl) {
            edit->selectAll();
        }
    }
}

// An object that already has a widget is skipped, which lets DoDataExchange run this on every load
// and save.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    if (pDX->Failed() || control.GetSafeWidget()) {
        return;
    }
    if (QWidget* widget = pDX->PrepareCtrl(id)) {
        control.Attach(widget);
    }
}

// Saving copies from the control to the member, loading the other way. A missing control leaves
// the member as it was.
void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    if (pDX->Failed()) {
        return;
    }
    // Called for its side effect: the DDV check that follows finds its control through the stored
    // id and edit flag.
    pDX->PrepareEditCtrl(id);
    CWnd* control = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!control) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        control->GetWindowText(value);
    } else {
        control->SetWindowText(value);
    }
}

// Call it right after the DDX_Text of the same field, because it acts on the last prepared
// control. With a count of 8, a save accepts 8 characters and rejects 9.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count) {
    if (pDX->Failed()) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        if (AfxCountCharacters(value) > count) {
            char text[96];
            std::snprintf(text, sizeof text, "Please enter no more than %d characters.", count);
            AfxMessageBox(text, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        return;
    }
    if (pDX->m_bEditLastControl && pDX->m_pDlgWnd) {
        if (CWnd* control = pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl)) {
            AfxLimitEditText(qobject_cast<QLineEdit*>(control->GetSafeWidget()), count);
        }
    }
}

// --- The dialog ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

// The window gets its back pointer cleared, so that its own close, key and paint handlers take
// their branch for a missing owner.
CDialog::~CDialog() {
    if (auto* window = dynamic_cast<AfxDialogWidget*>(GetSafeWidget())) {
        window->detachOwner();
    }
}

// Fails for an unknown template id and also while a window is attached, so one object cannot show
// two windows at once.
BOOL CDialog::CreateDialogWindow() {
    const DialogTemplate* dialogTemplate = AfxFindDialogTemplate(m_templateId);
    if (!dialogTemplate || GetSafeWidget()) {
        return FALSE;
    }
    // CustomizeWindowHint turns off Qt's default title bar buttons; only those the template's
    // style asks for are added below.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // An application window has its own taskbar entry.
    flags |= (dialogTemplate->exStyle & WS_EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
    if (dialogTemplate->style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (dialogTemplate->style & WS_MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (dialogTemplate->style & WS_MAXIMIZEBOX) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    QWidget* parent = m_pParentWnd ? m_pParentWnd->GetSafeWidget() : nullptr;
    auto* window = new AfxDialogWidget(this, parent, flags);
    if (dialogTemplate->resourceName) {
        window->setObjectName(QString::fromLatin1(dialogTemplate->resourceName));
    }
    window->setWindowTitle(AfxFromBytes(dialogTemplate->caption));
    // The font must be set before the units are measured from it. The control builder measures the
    // same window font again, so the frame and the controls share one scale.
    window->setFont(AfxDialogFont(*dialogTemplate));
    const DialogBaseUnits units = AfxDialogBaseUnits(window->font());
    // Only the width and height are used; the template's position is not applied. With a base
    // width of 6, a cx of 200 becomes 200 * 6 / 4 = 300 pixels.
    const CRect frame = AfxMapDialogRect(dialogTemplate->x, dialogTemplate->y, dialogTemplate->cx,
                                         dialogTemplate->cy, units);
    if (dialogTemplate->style & WS_THICKFRAME) {
        window->resize(frame.Width(), frame.Height());
    } else {
        window->setFixedSize(frame.Width(), frame.Height());
    }
    Attach(window);
    AfxBuildDialogControls(*dialogTemplate, window, this);
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    if (!CreateDialogWindow()) {
        return -1;
    }
    // Both are reset so that an earlier run of the same object cannot leak its result into this
    // one.
    m_ended = false;
    m_modalResult = -1;
    auto* window = dynamic_cast<AfxDialogWidget*>(GetSafeWidget());
    // A nonzero answer asks for the default focus; an OnInitDialog that sets the focus itself
    // returns FALSE. The focus chain is a ring, so coming back to the window ends the search.
    if (SendMessage(WM_INITDIALOG) && window) {
        // The focus goes to the first control with a tab stop.
        QWidget* first = window->nextInFocusChain();
        while (first && first != window && !(first->focusPolicy() & Qt::TabFocus)) {
            first = first->nextInFocusChain();
        }
        if (first && first != window) {
            first->setFocus(Qt::TabFocusReason);
        }
    }
    // Looked up again because the WM_INITDIALOG handlers may have destroyed the window. If they
    // called EndDialog, the loop is skipped and the stored result is returned.
    window = dynamic_cast<AfxDialogWidget*>(GetSafeWidget());
    if (!m_ended && window) {
        m_inModalLoop = true;
        window->exec();
        m_inModalLoop = false;
    }
    // Copied before DestroyWindow, so nothing that runs during destruction can alter the returned
    // code.
    const int result = m_modalResult;
    DestroyWindow();
    return result;
}

BOOL CDialog::OnInitDialog() {
    // This first load attaches the DDX_Control members and sets the edit limits. An override must
    // call the base method before it uses those members.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::EndDialog(int result) {
    m_modalResult = result;
    m_ended = true;
    // Before the loop runs there is nothing to leave, and m_ended alone makes DoModal skip it. The
    // window itself is destroyed by DoModal, not here.
    if (auto* window = dynamic_cast<AfxDialogWidget*>(GetSafeWidget()); window && m_inModalLoop) {
        window->finish(result);
    }
}

// A failed save is not rolled back: DDX_Text has already stored the text that DDV_MaxChars then
// rejects.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return exchange.Failed() ? FALSE : TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

// Nothing is saved, so the members keep the values of the last exchange.
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The return value travels back through SendMessage to DoModal, where it decides the
        // default focus.
        return OnInitDialog();
    case WM_CLOSE:
        // Closing goes through the Cancel command, so an OnCancel override handles it too.
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED));
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

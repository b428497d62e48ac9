// CDialog: a dialog built from a template of the resource module, run
// modally. The framework defaults apply: Escape and the close box issue
// Cancel; Enter clicks the focused push button, or else issues OK, which
// saves the data exchange and ends the dialog when that succeeds.
#pragma once

#include "platform/wnd/Wnd.h"

class CDialog;

// The context of one data exchange between a dialog's controls and members.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    // Looks up a control and remembers it as the one to return to on failure.
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);
    // Ends the exchange as failed: the focus goes back to the last control.
    void Fail();
    bool Failed() const { return m_bFailed; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

private:
    bool m_bFailed = false;
};

// Attaches a control object to the dialog's control (first load only).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Load: limits the last edit box to `count` characters. Save: a longer text
// shows the standard warning and fails the exchange.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the window, runs OnInitDialog and the modal loop; returns the
    // code given to EndDialog, or -1 when the dialog could not be created.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateDialogWindow();

    UINT m_templateId;
    CWnd* m_pParentWnd;
    int m_modalResult = -1;
    bool m_ended = false;
    bool m_inModalLoop = false;
};

// CWinApp: the one application object. AfxWinMain starts Qt underneath it,
// runs InitInstance and ends the program when that returns FALSE (or, when
// it returns TRUE, after the main window is gone).
#pragma once

#include "platform/wnd/MessageMap.h"
#include "platform/wnd/Wnd.h"

#include <string>

class CWinApp : public CCmdTarget {
public:
    // Without a name the application title is string AFX_IDS_APP_TITLE of
    // the resource module.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Runs the message loop until the main window is destroyed.
    virtual int Run();

    HICON LoadIcon(UINT id) const;
    const char* GetAppName() const;

    CWnd* m_pMainWnd = nullptr;

protected:
    // The classic 3D look of dialog controls is what Qt draws anyway.
    BOOL Enable3dControlsStatic() { return TRUE; }
    void OnHelp();

    DECLARE_MESSAGE_MAP()

private:
    std::string m_appName;
    bool m_named;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The application title: the caption of every message box.
const char* AfxGetAppName();

// The program's entry: Qt's application object, the Qt message box, then
// the application object's InitInstance. Returns the exit status.
int AfxWinMain(int argc, char** argv);

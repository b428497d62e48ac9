// The application object: runs the one dialog modally and ends the program
// when the dialog closes.
#pragma once

#include "platform/wnd/Afx.h"
#include "ui/StartupOptions.h"

class CAgentMonitorApp : public CWinApp {
public:
    CAgentMonitorApp();
    ~CAgentMonitorApp() override;

    BOOL InitInstance() override;

    // What the command line changes about the dialog's start (set before AfxWinMain).
    void SetStartupOptions(const StartupOptions& options) { m_startup = options; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    StartupOptions m_startup;
};

extern CAgentMonitorApp theApp;

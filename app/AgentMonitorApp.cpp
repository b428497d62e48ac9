#include "app/AgentMonitorApp.h"

#include "ui/AgentMonitorDlg.h"

BEGIN_MESSAGE_MAP(CAgentMonitorApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

// No name: the title comes from the string table, as every box's caption.
CAgentMonitorApp::CAgentMonitorApp() : CWinApp(nullptr) {}

CAgentMonitorApp::~CAgentMonitorApp() = default;

// The one application object.
CAgentMonitorApp theApp;

BOOL CAgentMonitorApp::InitInstance() {
    Enable3dControlsStatic();

    CAgentMonitorDlg dlg;
    dlg.SetStartupOptions(m_startup);
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The dialog has closed: end the program without a message loop of our own.
    return FALSE;
}

#include "platform/wnd/WinApp.h"

#include "platform/wnd/Icon.h"
#include "platform/wnd/QtPresenters.h"
#include "platform/wnd/Resources.h"

#include <QApplication>

namespace {

CWinApp*& TheApp() {
    static CWinApp* app = nullptr;
    return app;
}

} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) : m_appName(appName ? appName : ""), m_named(appName) {
    // Exactly one application object exists; the first one made is it.
    if (!TheApp()) {
        TheApp() = this;
    }
}

CWinApp::~CWinApp() {
    if (TheApp() == this) {
        TheApp() = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

int CWinApp::Run() {
    if (!QCoreApplication::instance()) {
        return ExitInstance();
    }
    QCoreApplication::exec();
    return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT id) const {
    return AfxLoadIconResource(id);
}

const char* CWinApp::GetAppName() const {
    if (m_named) {
        return m_appName.c_str();
    }
    const char* title = AfxLoadString(AFX_IDS_APP_TITLE);
    return title ? title : "";
}

void CWinApp::OnHelp() {
    // There is no help file to open.
}

CWinApp* AfxGetApp() {
    return TheApp();
}

CWnd* AfxGetMainWnd() {
    return TheApp() ? TheApp()->m_pMainWnd : nullptr;
}

const char* AfxGetAppName() {
    return TheApp() ? TheApp()->GetAppName() : "";
}

int AfxWinMain(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program ends when InitInstance returns, not when a window closes:
    // the modal run decides.
    QApplication::setQuitOnLastWindowClosed(false);
    AfxInstallQtMessageBox();
    CWinApp* app = AfxGetApp();
    if (!app) {
        return 1;
    }
    if (!app->InitInstance()) {
        return app->ExitInstance();
    }
    return app->Run();
}

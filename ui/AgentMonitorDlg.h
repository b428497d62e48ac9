// The program's one dialog: it holds every piece of state for the whole run.
#pragma once

#include "mib/MibConfig.h"
#include "platform/Types.h"
#include "platform/winsnmp/WinSnmp.h"
#include "platform/wnd/Afx.h"
#include "ui/StartupOptions.h"

class CAgentMonitorDlg : public CDialog {
public:
    explicit CAgentMonitorDlg(CWnd* pParent = nullptr);
    ~CAgentMonitorDlg() override;

    // What the command line asked for; set before DoModal.
    void SetStartupOptions(const StartupOptions& options) { m_options = options; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Message handlers, routed by the message map.
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnDestroy();
    void OnConnect();
    void OnTimer(UINT_PTR nIDEvent);
    void OnLoad();
    // Steps of Load after the file dialog: also used for the MIB file named
    // on the command line. The field shows `label` (null: `path`), the reader
    // reads `path`.
    void LoadMibFile(const char* path, const char* label = nullptr);
    // The MIB file of the command line, loaded once the dialog is on screen.
    LRESULT OnLoadStartupMib(WPARAM, LPARAM);

    // Error box (printf style, wrapped at 80 columns).
    void ShowError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Session and Connect.
    void ResolveLocalAddress();
    void OpenSnmpSession();
    void CloseSnmpSession();
    // SNMPv3: what the layer learnt from the agent's Reports, one box a
    // Connect (the first tick that finds a failure shows it).
    void ForgetSecurityFailure();
    void ReportSecurityFailure();

    // Poll cycle. ReceiveMessage tells whether it took a message;
    // TakeWaitingMessages takes them for at most a tick's budget, rebuilds the
    // Events list if they changed its table, and tells whether none is left.
    void SendNextRequest();
    BOOL ReceiveMessage();
    BOOL TakeWaitingMessages();
    void HandleResponseVarBind(smiOID* name, smiVALUE* value);

    // Events.
    void RefreshEventList();
    void HandleTrapVarBind(smiOID* name, smiVALUE* value);

    DECLARE_MESSAGE_MAP()

    CListCtrl m_listEvents;
    CListCtrl m_listData;
    CIPAddressCtrl m_ipTarget;
    CString m_strCommunity;
    HICON m_hIcon;
    std::uint32_t m_nErrorColumn;
    std::uint32_t m_nTimer;
    BYTE m_localAddr[4];
    HSNMP_SESSION m_hSession;
    HSNMP_ENTITY m_hLocalEntity;
    HSNMP_ENTITY m_hTargetEntity;
    HSNMP_CONTEXT m_hContext;
    HSNMP_VBL m_hVbl;
    HSNMP_PDU m_hPdu;
    int m_nPollIndex;
    CMibConfig m_config;
    char m_szTrapOid[128];

    // Beyond the dialog's designed members: whether a message was taken since the last request
    // went out (keeps the status at "Connect" while answers flow), whether the
    // active-event table changed since the Events list was last rebuilt (a tick
    // rebuilds it once, however many traps it took), whether this Connect has
    // shown its SNMPv3 box, and the command-line options.
    BOOL m_bMessageSinceRequest;
    BOOL m_bEventListStale;
    BOOL m_bSecurityFailureShown;
    StartupOptions m_options;

    // Who is told what happens here; nullptr when nobody is.
    watch::DialogWatcher* Watcher() const { return m_options.watcher; }

    friend class AgentMonitorDlgTestAccess; // lets tests read the state above
};

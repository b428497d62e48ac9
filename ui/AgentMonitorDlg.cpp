#include "ui/AgentMonitorDlg.h"

#include "res/Resource.h"
#include "ui/DefaultCommunity.h"
#include "ui/IconPlacement.h"
#include "watch/DialogWatcher.h"

#include <chrono>

namespace {

// How long taking messages in may last at a time. A piece of catching up
// (below) can follow a tick or another piece before the event loop turns to
// a click, so a click waits up to two of these: 25 ms keeps that near 50 ms
// and every tick, with the rebuild of the Events list and the request after
// it, under 30 ms. At a few microseconds a message, that is thousands of traps.
constexpr std::chrono::milliseconds kReceiveBudget{25};
// While messages are left waiting after that, the dialog goes on taking them
// in pieces of the same length, each as soon as the events that came in
// meanwhile (clicks, painting) have been handled: a storm is shown as soon
// as the machine can, instead of a budget every 200 ms. These pieces send no
// request, so there is still one a tick.
constexpr UINT_PTR kCatchUpTimer = 2;

constexpr UINT WM_LOAD_STARTUP_MIB = WM_APP + 1;

} // namespace

BEGIN_MESSAGE_MAP(CAgentMonitorDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_CONNECT, OnConnect)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_LOAD, OnLoad)
ON_MESSAGE(WM_LOAD_STARTUP_MIB, OnLoadStartupMib)
END_MESSAGE_MAP()

CAgentMonitorDlg::CAgentMonitorDlg(CWnd* pParent)
    : CDialog(IDD_AGENTMONITOR_DIALOG, pParent), m_strCommunity(DefaultCommunity()),
      m_hIcon(AfxGetApp()->LoadIcon(IDI_MAIN_ICON)), m_nErrorColumn(0),
      m_nTimer(0), m_localAddr{0, 0, 0, 0}, m_hSession(0), m_hLocalEntity(0), m_hTargetEntity(0),
      m_hContext(0), m_hVbl(0), m_hPdu(0), m_nPollIndex(0), m_szTrapOid{},
      m_bMessageSinceRequest(FALSE), m_bEventListStale(FALSE), m_bSecurityFailureShown(FALSE) {}

CAgentMonitorDlg::~CAgentMonitorDlg() = default;

void CAgentMonitorDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EVENT_LIST, m_listEvents);
    DDX_Control(pDX, IDC_DATA_LIST, m_listData);
    DDX_Control(pDX, IDC_TARGET_IP, m_ipTarget);
    DDX_Text(pDX, IDC_COMMUNITY, m_strCommunity);
    DDV_MaxChars(pDX, m_strCommunity, 32);
}

BOOL CAgentMonitorDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_listEvents.InsertColumn(0, "OID", LVCFMT_LEFT, 250);
    m_listEvents.InsertColumn(1, "Name", LVCFMT_LEFT, 200);
    m_listEvents.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    m_listData.InsertColumn(0, "OID", LVCFMT_LEFT, 100);
    m_listData.InsertColumn(1, "Name", LVCFMT_LEFT, 150);
    m_listData.InsertColumn(2, "Value", LVCFMT_LEFT, 200);
    m_listData.InsertColumn(3, "Unit", LVCFMT_LEFT, 50);
    m_listData.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    // 192.168.254.100 unless the command line named another target.
    m_ipTarget.SetAddress(m_options.target[0], m_options.target[1], m_options.target[2],
                          m_options.target[3]);

    ResolveLocalAddress();
    OpenSnmpSession();

    if (watch::DialogWatcher* watcher = Watcher()) {
        watcher->DialogReady(GetSafeWidget());
    }
    // Posted, so that it runs once the dialog is on screen: the reader's
    // boxes then sit over the dialog, as the Load command's do.
    if (!m_options.mibPath.empty()) {
        PostMessage(WM_LOAD_STARTUP_MIB);
    }
    return TRUE;
}

LRESULT CAgentMonitorDlg::OnLoadStartupMib(WPARAM, LPARAM) {
    const std::string& label = m_options.mibLabel;
    LoadMibFile(m_options.mibPath.c_str(), label.empty() ? nullptr : label.c_str());
    return 0;
}

void CAgentMonitorDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        // For example, a client width of 36 with a 32-pixel icon gives (36 - 32 + 1) / 2 = 2.
        const CPoint origin = CenteredIconOrigin(rect.Width(), rect.Height(), cxIcon, cyIcon);
        dc.DrawIcon(origin.x, origin.y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

HCURSOR CAgentMonitorDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CAgentMonitorDlg::OnDestroy() {
    if (watch::DialogWatcher* watcher = Watcher()) {
        watcher->DialogClosing();
    }
    CDialog::OnDestroy();
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
    }
    KillTimer(kCatchUpTimer);
    CloseSnmpSession();
}

BOOL CAgentMonitorDlg::TakeWaitingMessages() {
    // One message at least, whatever it costs; the budget is for the rest.
    BOOL emptied = !ReceiveMessage();
    const auto start = std::chrono::steady_clock::now();
    while (!emptied && std::chrono::steady_clock::now() - start < kReceiveBudget) {
        emptied = !ReceiveMessage();
    }
    if (m_bEventListStale) {
        RefreshEventList();
    }
    return emptied;
}

void CAgentMonitorDlg::OnTimer(UINT_PTR nIDEvent) {
    // Every waiting message, oldest first, traps and answers alike; then, on
    // a tick of the poll timer, one request.
    const BOOL emptied = TakeWaitingMessages();
    if (nIDEvent == kCatchUpTimer) {
        if (emptied) {
            KillTimer(kCatchUpTimer);
        }
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (!emptied) {
        SetTimer(kCatchUpTimer, 0, nullptr);
    }
    SendNextRequest();
    ReportSecurityFailure();
    if (watch::DialogWatcher* watcher = Watcher()) {
        watcher->TickDone();
    }
    CDialog::OnTimer(nIDEvent);
}

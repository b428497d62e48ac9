// The SNMP side of the dialog's life: the workstation's address, the session
// and its timer, Connect, and the release of everything at the end.
#include "platform/net/HostLookup.h"
#include "snmp/Connection.h"
#include "snmp/TrapPortAdvice.h"
#include "ui/AgentMonitorDlg.h"
#include "watch/DialogWatcher.h"

#include <cstdio>

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollPeriodMs = 200;
constexpr smiTIMETICKS kTimeoutHundredths = 100;

} // namespace

// There is no sockets layer to start or release here; the resolver needs neither.
void CAgentMonitorDlg::ResolveLocalAddress() {
    net::Resolver& resolver = net::CurrentResolver();
    char hostName[256];
    const int error = resolver.HostName(hostName, sizeof hostName);
    if (error != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "%d", error);
        ShowError("gethostname failed, Error code: %s\n", code);
        return;
    }
    const std::vector<net::Ipv4Address> addresses = resolver.Ipv4Addresses(hostName);
    if (addresses.empty()) {
        ShowError("No host name!\n");
        return;
    }
    // Each further address replaces the one kept: the last of the list stays,
    // whatever repeats the resolver gives.
    for (const net::Ipv4Address& address : addresses) {
        for (std::size_t i = 0; i < address.size(); ++i) {
            m_localAddr[i] = address[i];
        }
    }
}

void CAgentMonitorDlg::OpenSnmpSession() {
    smiUINT32 major = 0;
    smiUINT32 minor = 0;
    smiUINT32 level = 0;
    smiUINT32 translateMode = 0;
    smiUINT32 retransmitMode = 0;
    if (SnmpStartup(&major, &minor, &level, &translateMode, &retransmitMode) != SNMPAPI_SUCCESS) {
        ShowError("Can not open SNMP service!\n");
        return;
    }
    m_hSession = SnmpOpen(GetSafeWidget(), 0);
    if (m_hSession == 0) {
        ShowError("snmpOpen failure!\n");
        return;
    }
    SnmpSetTranslateMode(SNMPAPI_UNTRANSLATED_V2);
    m_nTimer = static_cast<std::uint32_t>(SetTimer(kPollTimer, kPollPeriodMs, nullptr));
}

void CAgentMonitorDlg::OnConnect() {
    // Every click starts from "not connected", whatever it reaches afterwards.
    ReleaseConnection(m_hPdu, m_hVbl, m_hContext, m_hTargetEntity, m_hLocalEntity);
    ForgetSecurityFailure();
    if (watch::DialogWatcher* watcher = Watcher()) {
        watcher->ConnectStarted();
    }

    if (m_hSession == 0) {
        ShowError("No valid Session!\n");
        return;
    }

    char text[16];
    FormatAddress(m_localAddr, text);
    m_hLocalEntity = SnmpStrToEntity(m_hSession, text);
    if (m_hLocalEntity == 0) {
        return;
    }

    BYTE target[4] = {0, 0, 0, 0};
    m_ipTarget.GetAddress(target[0], target[1], target[2], target[3]);
    FormatAddress(target, text);
    m_hTargetEntity = SnmpStrToEntity(m_hSession, text);
    if (m_hTargetEntity == 0) {
        return;
    }

    if (SnmpSetRetransmitMode(SNMPAPI_OFF) != SNMPAPI_SUCCESS) {
        return;
    }
    if (SnmpSetTimeout(m_hLocalEntity, kTimeoutHundredths) != SNMPAPI_SUCCESS) {
        return;
    }
    if (SnmpSetRetry(m_hLocalEntity, 0) != SNMPAPI_SUCCESS) {
        return;
    }

    UpdateData(TRUE);
    if (m_strCommunity.IsEmpty()) {
        ShowError("Community name invalid!\n");
    }

    smiOCTETS community;
    community.len = static_cast<smiUINT32>(m_strCommunity.GetLength());
    community.ptr = reinterpret_cast<smiBYTE*>(const_cast<char*>(m_strCommunity.GetString()));
    m_hContext = SnmpStrToContext(m_hSession, &community);
    if (m_hContext == 0) {
        return;
    }

    const SNMPAPI_STATUS registered =
        SnmpRegister(m_hSession, m_hLocalEntity, m_hTargetEntity, m_hContext, nullptr, SNMPAPI_ON);
    if (watch::DialogWatcher* watcher = Watcher()) {
        watcher->Connected(target);
    }
    if (registered != SNMPAPI_SUCCESS) {
        // Connected all the same: requests and answers do not need the trap
        // port. The operator has to know that no trap can come in, and how to
        // change that.
        const std::string advice = TrapPortAdvice(m_hSession);
        if (!advice.empty()) {
            // Not through ShowError: its break after column 80 would cut the
            // setcap command of a long program path in two.
            AfxMessageBox(TrapPortBoxText(advice).c_str(), MB_ICONERROR);
        }
    }
}

void CAgentMonitorDlg::CloseSnmpSession() {
    ReleaseConnection(m_hPdu, m_hVbl, m_hContext, m_hTargetEntity, m_hLocalEntity);
    if (m_hSession != 0) {
        SnmpClose(m_hSession);
        m_hSession = 0;
    }
    SnmpCleanup();
}

// The dialog's SNMP steps before the session is wired in: each does nothing,
// except that the session start-up already starts the poll timer, so ticks
// run their three steps. Replaced as a whole by the session code.
#include "ui/AgentMonitorDlg.h"

void CAgentMonitorDlg::ResolveLocalAddress() {}

void CAgentMonitorDlg::OpenSnmpSession() {
    m_nTimer = static_cast<std::uint32_t>(SetTimer(1, 200, nullptr));
}

void CAgentMonitorDlg::OnConnect() {}

void CAgentMonitorDlg::CloseSnmpSession() {}

void CAgentMonitorDlg::SendNextRequest() {}

void CAgentMonitorDlg::ReceiveMessage() {}

void CAgentMonitorDlg::HandleResponseVarBind(smiOID* /*name*/, smiVALUE* /*value*/) {}

void CAgentMonitorDlg::HandleTrapVarBind(smiOID* /*name*/, smiVALUE* /*value*/) {}

// The one box per Connect about SNMPv3 settings the agent did not take (or
// the layer could not use): the user and the cause, as the layer found them
// out from the agent's Reports. Polling goes on, as it does after any
// unanswered request, so a corrected agent or setting shows at once.
#include "platform/winsnmp/SnmpSecurity.h"
#include "ui/AgentMonitorDlg.h"

#include <string>
#include <string_view>

namespace {

// The error box breaks its lines after 80 columns wherever that falls; a
// sentence broken between words first reads better.
constexpr std::size_t kLineLength = 79;

std::string WrapWords(std::string_view text) {
    std::string wrapped;
    std::size_t column = 0;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (column > 0 && column + 1 + word.size() > kLineLength) {
            wrapped += '\n';
            column = 0;
        } else if (column > 0) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
    }
    return wrapped;
}

} // namespace

void CAgentMonitorDlg::ForgetSecurityFailure() {
    if (m_hSession != 0) {
        SnmpClearV3Failure(m_hSession);
    }
    m_bSecurityFailureShown = FALSE;
}

void CAgentMonitorDlg::ReportSecurityFailure() {
    if (m_hSession == 0 || m_bSecurityFailureShown) {
        return;
    }
    SnmpV3Failure failure;
    if (!SnmpGetV3Failure(m_hSession, failure)) {
        return;
    }
    // Before the box: the ticks go on while it is open, and must not open
    // another one.
    m_bSecurityFailureShown = TRUE;
    const std::string text = WrapWords(failure.text);
    ShowError("%s\nPolling goes on; press Connect again once the settings are right.\n",
              text.c_str());
}

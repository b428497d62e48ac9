// What a trap's bindings mean: snmpTrapOID.0 names the notification, and every
// OID-valued binding after it names an event to switch on or off.
#include "snmp/RenderValue.h"
#include "ui/AgentMonitorDlg.h"

#include <cstring>

namespace {

constexpr const char* kSnmpTrapOid = "1.3.6.1.6.3.1.1.4.1.0";
constexpr const char* kSetEvent = "1.3.6.1.4.1.476.1.42.3.3.0.1";
constexpr const char* kClearEvent = "1.3.6.1.4.1.476.1.42.3.3.0.2";

} // namespace

void CAgentMonitorDlg::HandleTrapVarBind(smiOID* name, smiVALUE* value) {
    // A binding whose name or value has no text is passed over, so nothing
    // ever acts on the text of an earlier binding.
    char nameText[kOidTextSize];
    if (SnmpOidToStr(name, kOidTextSize - 1, nameText) == 0) {
        return;
    }
    if (value->syntax != SNMP_SYNTAX_OID) {
        return;
    }
    char valueText[kOidTextSize];
    if (SnmpOidToStr(&value->value.oid, kOidTextSize - 1, valueText) == 0) {
        return;
    }

    if (std::strcmp(nameText, kSnmpTrapOid) == 0) {
        // A value too long for the field can name neither notification: keep nothing.
        const std::size_t length = std::strlen(valueText);
        if (length >= sizeof m_szTrapOid) {
            m_szTrapOid[0] = '\0';
        } else {
            std::memcpy(m_szTrapOid, valueText, length + 1);
        }
        return;
    }
    if (std::strcmp(m_szTrapOid, kSetEvent) == 0) {
        if (m_config.AddEvent(valueText)) {
            RefreshEventList();
        }
    }
    if (std::strcmp(m_szTrapOid, kClearEvent) == 0) {
        if (m_config.RemoveEvent(valueText)) {
            RefreshEventList();
        }
    }
}

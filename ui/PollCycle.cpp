// One tick's work: take waiting messages, hand their bindings on, ask for the
// next GET item; and the rendering of answers into the Data list.
#include "core/RenderValue.h"
#include "res/Resource.h"
#include "ui/AgentMonitorDlg.h"
#include "watch/DialogWatcher.h"

#include <cstring>

namespace {

constexpr smiINT32 kRequestId = 1000;
constexpr int kValueColumn = 2;

} // namespace

void CAgentMonitorDlg::SendNextRequest() {
    if (m_hContext == 0) {
        return;
    }
    const int count = m_config.GetItemCount();
    if (count == 0) {
        return;
    }
    MibItem item;
    const int row = m_nPollIndex;
    const BOOL found = m_config.GetItem(row, item);
    // The index moves on first, so an item that cannot be asked for is skipped.
    m_nPollIndex = (m_nPollIndex + 1) % count;
    if (!found) {
        return;
    }

    smiOID name{0, nullptr};
    if (SnmpStrToOid(item.oid, &name) == 0) {
        return;
    }
    if (m_hVbl != 0) {
        SnmpFreeVbl(m_hVbl);
        m_hVbl = 0;
    }
    smiVALUE null;
    std::memset(&null, 0, sizeof null);
    null.syntax = SNMP_SYNTAX_NULL;
    m_hVbl = SnmpCreateVbl(m_hSession, &name, &null);
    SnmpFreeDescriptor(SNMP_SYNTAX_OID, &name); // the list keeps its own copy
    if (m_hVbl == 0) {
        return;
    }
    if (m_hPdu != 0) {
        SnmpFreePdu(m_hPdu);
        m_hPdu = 0;
    }
    m_hPdu = SnmpCreatePdu(m_hSession, SNMP_PDU_GET, kRequestId, 0, 0, m_hVbl);
    if (m_hPdu == 0) {
        return;
    }
    if (SnmpSendMsg(m_hSession, m_hLocalEntity, m_hTargetEntity, m_hContext, m_hPdu) ==
        SNMPAPI_SUCCESS) {
        // While answers keep coming the field keeps reading "Connect"; it turns
        // only when a whole round went by without one.
        if (!m_bMessageSinceRequest) {
            SetDlgItemText(IDC_STATUS, "Disconnect");
        }
        m_bMessageSinceRequest = FALSE;
        if (watch::DialogWatcher* watcher = Watcher()) {
            watcher->RequestSent(row);
        }
    }
}

BOOL CAgentMonitorDlg::ReceiveMessage() {
    if (m_hSession == 0) {
        return FALSE;
    }
    HSNMP_ENTITY source = 0;
    HSNMP_ENTITY destination = 0;
    HSNMP_CONTEXT context = 0;
    HSNMP_PDU pdu = 0;
    if (SnmpRecvMsg(m_hSession, &source, &destination, &context, &pdu) != SNMPAPI_SUCCESS) {
        return FALSE;
    }
    // Once a message since the last request has set it, the field reads
    // "Connect" already: a storm need not write it thousands of times a tick.
    if (!m_bMessageSinceRequest) {
        SetDlgItemText(IDC_STATUS, "Connect");
    }
    m_bMessageSinceRequest = TRUE;

    smiINT type = 0;
    smiINT32 requestId = 0;
    smiINT errorStatus = 0;
    smiINT errorIndex = 0;
    HSNMP_VBL list = 0;
    if (SnmpGetPduData(pdu, &type, &requestId, &errorStatus, &errorIndex, &list) ==
        SNMPAPI_SUCCESS) {
        const smiUINT32 count = SnmpCountVbl(list);
        watch::DialogWatcher* watcher = Watcher();
        if (watcher != nullptr) {
            watch::MessageInfo info;
            info.type = type;
            info.requestId = requestId;
            info.errorStatus = errorStatus;
            info.errorIndex = errorIndex;
            info.bindingCount = count;
            info.hasOrigin = SnmpGetPduOrigin(pdu, &info.origin) == SNMPAPI_SUCCESS;
            watcher->MessageTaken(info);
        }
        for (smiUINT32 i = 1; i <= count; ++i) {
            smiOID name{0, nullptr};
            smiVALUE value;
            std::memset(&value, 0, sizeof value);
            if (SnmpGetVb(list, i, &name, &value) != SNMPAPI_SUCCESS) {
                break;
            }
            if (watcher != nullptr) {
                watcher->BindingRead(i, name, value);
            }
            // The layer has answered an inform already, so its sender believes
            // it delivered: it counts exactly as a trap with its bindings.
            if (type == SNMP_PDU_V1TRAP || type == SNMP_PDU_TRAP || type == SNMP_PDU_INFORM) {
                HandleTrapVarBind(&name, &value);
            } else if (type == SNMP_PDU_RESPONSE) {
                HandleResponseVarBind(&name, &value);
            }
        }
        if (watcher != nullptr) {
            watcher->MessageDone();
        }
    }

    // Everything the message brought is ours to release, whatever happened above.
    if (list != 0) {
        SnmpFreeVbl(list);
    }
    if (pdu != 0) {
        SnmpFreePdu(pdu);
    }
    if (context != 0) {
        SnmpFreeContext(context);
    }
    if (source != 0) {
        SnmpFreeEntity(source);
    }
    if (destination != 0) {
        SnmpFreeEntity(destination);
    }
    return TRUE;
}

void CAgentMonitorDlg::HandleResponseVarBind(smiOID* name, smiVALUE* value) {
    char oidText[kOidTextSize];
    if (SnmpOidToStr(name, kOidTextSize - 1, oidText) == 0) {
        return; // a name that has no text matches no item
    }
    const int count = m_config.GetItemCount();
    for (int i = 0; i < count; ++i) {
        MibItem item;
        if (!m_config.GetItem(i, item) || std::strcmp(item.oid, oidText) != 0) {
            continue;
        }
        char text[kValueTextSize];
        if (RenderValue(value, item.scale, text)) {
            m_listData.SetItemText(i, kValueColumn, text);
            if (watch::DialogWatcher* watcher = Watcher()) {
                watcher->AnswerShown(i, *value, text);
            }
        }
        return;
    }
}

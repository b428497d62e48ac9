// Drives the real dialog from a test: runs it modally with the test's steps
// inside the modal loop, and reaches the members and controls the steps need.
// Timer ticks are given by the test (Tick), never by the clock.
#pragma once

#include "res/Resource.h"
#include "ui/AgentMonitorDlg.h"

#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class AgentMonitorDlgTestAccess {
public:
    explicit AgentMonitorDlgTestAccess(CAgentMonitorDlg& dialog) : m(dialog) {}

    QWidget* Window() const { return m.GetSafeWidget(); }
    void Tick() { m.OnTimer(1); }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            Tick();
        }
    }
    void Connect() { m.OnConnect(); }
    void Load(const std::string& path) { m.LoadMibFile(path.c_str()); }
    // The poll timer, and the one that goes on taking messages after a full tick.
    void StopClock() {
        m.KillTimer(1);
        m.KillTimer(2);
    }
    void Close() { m.EndDialog(IDCANCEL); }

    void SetTarget(BYTE a, BYTE b, BYTE c, BYTE d) { m.m_ipTarget.SetAddress(a, b, c, d); }
    void SetCommunity(const char* text) { m.SetDlgItemText(IDC_COMMUNITY, text); }

    std::string Status() const {
        CString text;
        m.GetDlgItemText(IDC_STATUS, text);
        return text.str();
    }
    int DataRows() const { return m.m_listData.GetItemCount(); }
    std::string Value(int row) const { return m.m_listData.GetItemText(row, 2).str(); }
    std::vector<std::string> Values() const {
        std::vector<std::string> values;
        for (int row = 0; row < DataRows(); ++row) {
            values.push_back(Value(row));
        }
        return values;
    }
    // The Events list, top row first, as "oid / name".
    std::vector<std::string> Events() const {
        std::vector<std::string> rows;
        for (int row = 0; row < m.m_listEvents.GetItemCount(); ++row) {
            rows.push_back(m.m_listEvents.GetItemText(row, 0).str() + " / " +
                           m.m_listEvents.GetItemText(row, 1).str());
        }
        return rows;
    }

    HSNMP_SESSION Session() const { return m.m_hSession; }
    HSNMP_ENTITY LocalEntity() const { return m.m_hLocalEntity; }
    HSNMP_ENTITY TargetEntity() const { return m.m_hTargetEntity; }
    HSNMP_CONTEXT Context() const { return m.m_hContext; }
    HSNMP_VBL Vbl() const { return m.m_hVbl; }
    HSNMP_PDU Pdu() const { return m.m_hPdu; }
    std::uint32_t Timer() const { return m.m_nTimer; }
    int PollIndex() const { return m.m_nPollIndex; }
    std::string TrapOid() const { return m.m_szTrapOid; }
    bool TrapOidTerminated() const {
        return std::memchr(m.m_szTrapOid, 0, sizeof m.m_szTrapOid) != nullptr;
    }
    void ForgetTrapOid() { m.m_szTrapOid[0] = '\0'; }
    int GetItemCount() const { return m.m_config.GetItemCount(); }
    int EventCount() const { return m.m_config.GetEventCount(); }
    std::string LocalAddress() const {
        return std::to_string(m.m_localAddr[0]) + "." + std::to_string(m.m_localAddr[1]) + "." +
               std::to_string(m.m_localAddr[2]) + "." + std::to_string(m.m_localAddr[3]);
    }

    void SetValueText(int row, const char* text) { m.m_listData.SetItemText(row, 2, text); }
    void SetEventText(int row, int column, const char* text) {
        m.m_listEvents.SetItemText(row, column, text);
    }

    // The error box with `text` as its formatted text.
    void ShowErrorText(const char* text) { m.ShowError("%s", text); }
    std::uint32_t ErrorColumn() const { return m.m_nErrorColumn; }
    void SetErrorColumn(std::uint32_t column) { m.m_nErrorColumn = column; }

    // Hands one binding to the trap interpretation, as a trap's would be.
    void Trap(smiOID* name, smiVALUE* value) { m.HandleTrapVarBind(name, value); }

private:
    CAgentMonitorDlg& m;
};

// Runs a dialog modally; `steps` run inside its modal loop once it is up (its
// poll clock stopped), then the dialog is closed, also when a step failed
// and returned early.
inline void RunDialog(CAgentMonitorDlg& dialog,
                      const std::function<void(AgentMonitorDlgTestAccess&)>& steps,
                      bool stopClock = true) {
    AgentMonitorDlgTestAccess access(dialog);
    bool ran = false;
    QObject alive; // the steps are dropped with it if the dialog never ran
    QTimer::singleShot(0, &alive, [&] {
        ran = true;
        struct Closer {
            AgentMonitorDlgTestAccess& a;
            ~Closer() { a.Close(); }
        } closer{access};
        if (stopClock) {
            access.StopClock();
        }
        steps(access);
    });
    dialog.DoModal();
    QVERIFY2(ran, "the dialog did not come up");
}

// Drives the real dialog from a test: runs it modally with the test's steps
// inside its modal loop, finds its controls by resource name, and reaches
// the members the steps need (the dialog befriends this class and no other).
#pragma once

#include "res/Resource.h"
#include "ui/AgentMonitorDlg.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AgentMonitorDlgTestAccess {
public:
    explicit AgentMonitorDlgTestAccess(CAgentMonitorDlg& dialog) : m(dialog) {}

    QWidget* Window() const { return m.GetSafeWidget(); }

    // A control of the window by its resource name (IDC_...); null when
    // there is none of that type.
    template <typename T> T* Find(const char* name) const {
        // Some of the layer's widgets carry no meta-object of their own.
        return dynamic_cast<T*>(Window()->findChild<QWidget*>(QString::fromLatin1(name)));
    }
    // The rows of a list as "cell|cell|..." texts.
    QStringList Rows(const char* list) const;
    // The text a control shows.
    QString Text(const char* control) const;

    // The message handlers, called as the message map would.
    void Tick() { m.OnTimer(1); }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            Tick();
        }
    }
    void Connect() { m.OnConnect(); }
    // 127.0.0.1 into the address field, then Connect.
    void ConnectToLoopback() {
        SetTarget(127, 0, 0, 1);
        Connect();
    }
    void Load(const std::string& path) { m.LoadMibFile(path.c_str()); }
    void RefreshEventList() { m.RefreshEventList(); }
    // The poll timer, and the one that goes on taking messages after a full tick.
    void StopClock() {
        m.KillTimer(1);
        m.KillTimer(2);
    }
    void Close() { m.EndDialog(IDCANCEL); }

    std::uint32_t ErrorColumn() const { return m.m_nErrorColumn; }
    void SetErrorColumn(std::uint32_t column) { m.m_nErrorColumn = column; }

    void SetTarget(BYTE a, BYTE b, BYTE c, BYTE d) { m.m_ipTarget.SetAddress(a, b, c, d); }
    void SetCommunity(const char* text) { m.SetDlgItemText(IDC_COMMUNITY, text); }
    const CString& Community() const { return m.m_strCommunity; }

    std::string Status() const;
    int DataRows() const { return m.m_listData.GetItemCount(); }
    std::string Value(int row) const { return m.m_listData.GetItemText(row, 2).str(); }
    std::vector<std::string> Values() const;
    void SetValueText(int row, const char* text) { m.m_listData.SetItemText(row, 2, text); }
    // The Events list, top row first, as "oid / name".
    std::vector<std::string> Events() const;
    void SetEventText(int row, int column, const char* text) {
        m.m_listEvents.SetItemText(row, column, text);
    }
    CListCtrl& DataList() const { return m.m_listData; }
    CIPAddressCtrl& TargetIp() const { return m.m_ipTarget; }

    HSNMP_SESSION Session() const { return m.m_hSession; }
    HSNMP_ENTITY LocalEntity() const { return m.m_hLocalEntity; }
    HSNMP_ENTITY TargetEntity() const { return m.m_hTargetEntity; }
    HSNMP_CONTEXT Context() const { return m.m_hContext; }
    HSNMP_VBL Vbl() const { return m.m_hVbl; }
    HSNMP_PDU Pdu() const { return m.m_hPdu; }
    std::string LocalAddress() const;
    std::uint32_t Timer() const { return m.m_nTimer; }
    int PollIndex() const { return m.m_nPollIndex; }
    void SetPollIndex(int index) { m.m_nPollIndex = index; }
    CMibConfig& Config() const { return m.m_config; }
    std::string TrapOid() const { return m.m_szTrapOid; }
    bool TrapOidTerminated() const;
    void ForgetTrapOid() { m.m_szTrapOid[0] = '\0'; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The error box, printf style, exactly as the dialog's own calls make it.
    template <typename... Args> void ShowError(const char* format, Args... args) {
        m.ShowError(format, args...);
    }
#pragma GCC diagnostic pop

private:
    CAgentMonitorDlg& m;
};

// What DoModal returns when the steps left the dialog open.
constexpr INT_PTR kLeftOpen = 99;

enum class PollClock {
    Stopped, // ticks come only from the steps (Tick)
    Running, // the 200 ms timer ticks as it does for an operator
};

using DialogSteps = std::function<void(AgentMonitorDlgTestAccess&)>;

// Runs `dialog` modally: `steps` run inside its modal loop once its window is
// up and active, then a dialog the steps left open (also after a failed
// check) is ended with kLeftOpen. Returns what DoModal returned; the test
// fails when the dialog did not come up.
INT_PTR RunDialog(CAgentMonitorDlg& dialog, PollClock clock, const DialogSteps& steps);
// The same with the clock stopped.
inline INT_PTR RunDialog(CAgentMonitorDlg& dialog, const DialogSteps& steps) {
    return RunDialog(dialog, PollClock::Stopped, steps);
}

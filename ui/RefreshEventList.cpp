#include "ui/AgentMonitorDlg.h"
#include "watch/DialogWatcher.h"

// Rebuilds the Events list from the active-event table, newest event on top.
void CAgentMonitorDlg::RefreshEventList() {
    m_bEventListStale = FALSE;
    const int count = m_config.GetEventCount();
    m_listEvents.DeleteAllItems();
    for (int i = 0; i < count; ++i) {
        EventSlot slot;
        if (!m_config.GetEvent(i, &slot)) {
            break;
        }
        m_listEvents.InsertItem(i, slot.oid);
        m_listEvents.SetItemText(i, 1, slot.name);
    }
    if (watch::DialogWatcher* watcher = Watcher()) {
        watcher->EventsChanged();
    }
}

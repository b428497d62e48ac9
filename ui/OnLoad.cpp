#include "ui/AgentMonitorDlg.h"

#include "res/Resource.h"
#include "watch/DialogWatcher.h"

#include <vector>

// The Load button: pick a MIB file, then read it and rebuild the lists.
void CAgentMonitorDlg::OnLoad() {
    // No flag insists that the file exists: a typed name of a missing file
    // comes back like any other, and the reader reports it.
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "MIB file(*.csv)|*.csv||", this);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    // Held whole: a path may be longer than 255 bytes (PATH_MAX is 4096).
    const CString path = dialog.GetPathName();
    LoadMibFile(path);
}

void CAgentMonitorDlg::LoadMibFile(const char* path, const char* label) {
    if (label == nullptr) {
        label = path;
    }
    // The label shows the path before reading, so also when it cannot be opened.
    SetDlgItemText(IDC_MIB_FILE, label);
    m_config.Load(path);

    const int count = m_config.GetItemCount();
    m_listData.DeleteAllItems();
    for (int i = 0; i < count; ++i) {
        MibItem item;
        if (!m_config.GetItem(i, item)) {
            break;
        }
        m_listData.InsertItem(i, item.oid);
        m_listData.SetItemText(i, 1, item.name);
        m_listData.SetItemText(i, 2, "0");
        m_listData.SetItemText(i, 3, item.unit);
    }
    m_nPollIndex = 0;
    RefreshEventList();

    if (watch::DialogWatcher* watcher = Watcher()) {
        std::vector<MibItem> getItems(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            m_config.GetItem(i, getItems[static_cast<std::size_t>(i)]);
        }
        std::vector<MibItem> trapItems;
        for (int i = 0; i < m_config.GetTrapCount(); ++i) {
            trapItems.push_back(*m_config.GetTrapItemForListing(i));
        }
        watcher->MibLoaded(label, getItems, trapItems);
    }
}

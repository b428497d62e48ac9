/*
 * Starts with no file open and empty tables, closes a file still open at destruction, and copies
 * out GET items by index after a range check.
 */
#include "mib/MibConfig.h"

CMibConfig::CMibConfig()
    : m_nLine(1), m_nColumn(1), m_bFileOpen(FALSE), m_nGetCount(0), m_nTrapCount(0),
      m_nActiveHead(-1), m_nFreeHead(0), m_nEventCount(0), m_pszLoadPath(nullptr) {
    ResetEvents();
}

CMibConfig::~CMibConfig() {
    CloseConfigFile();
}

int CMibConfig::GetItemCount() {
    return m_nGetCount;
}

BOOL CMibConfig::GetItem(int index, MibItem& out) {
    if (index < 0 || index >= m_nGetCount) {
        return FALSE;
    }
    out = m_getItems[index];
    return TRUE;
}

/*
 * Ends each message-map chain with an empty root map and searches a chain from the most derived
 * class to that root.
 */
#include "platform/wnd/MessageMap.h"

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT message, UINT code,
                                              UINT id) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nMessage != 0; ++entry) {
            if (entry->nMessage != message) {
                continue;
            }
            // Commands share one message number, so code and identifier must match too; for other
            // messages the number alone decides.
            if (message == WM_COMMAND && (entry->nCode != code || entry->nID != id)) {
                continue;
            }
            return entry;
        }
    }
    return nullptr;
}

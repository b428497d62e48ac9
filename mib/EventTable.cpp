// The active-event table: two chains (active, free) through one array of slots.
#include "mib/MibConfig.h"

#include <cstring>

namespace {

// Cuts the source to 127 characters; strnlen reads no further than that, even if no terminator has
// come by then.
void CopyText(char (&text)[128], const char* source) {
    const std::size_t n = strnlen(source, sizeof text - 1);
    std::memcpy(text, source, n);
    text[n] = '\0';
}

} // namespace

// Chains all slots into the free list in index order and empties the active chain. The slots keep
// their old texts, which no walk from m_nActiveHead reaches.
void CMibConfig::ResetEvents() {
    for (int i = 0; i < kMaxEvents - 1; ++i) {
        m_events[i].next = i + 1;
    }
    m_events[kMaxEvents - 1].next = -1;
    m_nFreeHead = 0;
    m_nActiveHead = -1;
    m_nEventCount = 0;
}

// Refuses an OID that is already active, so RemoveEvent can stop at its first match.
BOOL CMibConfig::AddEvent(const char* oid) {
    if (oid == nullptr) {
        return FALSE;
    }
    if (FindActiveEvent(oid) != nullptr || m_nFreeHead == -1) {
        return FALSE;
    }
    const MibItem* item = FindTrapItem(oid);
    if (item == nullptr) {
        return FALSE;
    }
    const int s = m_nFreeHead;
    CopyText(m_events[s].oid, item->oid);
    CopyText(m_events[s].name, item->name);
    ++m_nEventCount;
    // The slot's next still names the following free slot, so it must be read before the line
    // below overwrites it. The new event becomes the active head: after adding A, then B,
    // GetEvent(0) gives B.
    m_nFreeHead = m_events[s].next;
    m_events[s].next = m_nActiveHead;
    m_nActiveHead = s;
    return TRUE;
}

BOOL CMibConfig::RemoveEvent(const char* oid) {
    if (oid == nullptr) {
        return FALSE;
    }
    int previous = -1;
    for (int s = m_nActiveHead; s != -1; previous = s, s = m_events[s].next) {
        if (std::strcmp(m_events[s].oid, oid) != 0) {
            continue;
        }
        // The chain links one way only, so the slot before s has to be remembered to unlink s; -1
        // means s is the head.
        if (previous == -1) {
            m_nActiveHead = m_events[s].next;
        } else {
            m_events[previous].next = m_events[s].next;
        }
        // The freed slot goes to the front of the free chain, so the next AddEvent takes it first.
        m_events[s].next = m_nFreeHead;
        m_nFreeHead = s;
        if (m_nEventCount != 0) {
            --m_nEventCount;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL CMibConfig::GetEvent(int n, EventSlot* out) {
    if (n < 0 || out == nullptr) {
        return FALSE;
    }
    int position = 0;
    for (int s = m_nActiveHead; s != -1; s = m_events[s].next, ++position) {
        if (position == n) {
            *out = m_events[s];
            return TRUE;
        }
    }
    return FALSE;
}

const MibItem* CMibConfig::FindTrapItem(const char* oid) const {
    if (oid == nullptr) {
        return nullptr;
    }
    // Load clears the index to -1, which no count equals, so lookups during a load take the scan
    // below; both ways find the first item of an OID.
    if (m_trapIndex.BuiltFor() == m_nTrapCount) {
        const int i = m_trapIndex.Find(m_trapItems, oid);
        return i >= 0 ? &m_trapItems[i] : nullptr;
    }
    for (int i = 0; i < m_nTrapCount; ++i) {
        if (std::strcmp(m_trapItems[i].oid, oid) == 0) {
            return &m_trapItems[i];
        }
    }
    return nullptr;
}

const EventSlot* CMibConfig::FindActiveEvent(const char* oid) const {
    if (oid == nullptr) {
        return nullptr;
    }
    for (int s = m_nActiveHead; s != -1; s = m_events[s].next) {
        if (std::strcmp(m_events[s].oid, oid) == 0) {
            return &m_events[s];
        }
    }
    return nullptr;
}

int CMibConfig::GetEventCount() {
    return m_nEventCount;
}

// The loaded MIB file: the GET and TRAP item tables, the reader's state and the
// table of active events. One fixed-size object, nothing on the heap.
#pragma once

#include "core/EventSlot.h"
#include "core/MibItem.h"
#include "mib/TrapIndex.h"
#include "platform/Types.h"
#include "platform/base/File.h"

#include <cstddef>
#include <span>

class CMibConfig {
public:
    static constexpr int kMaxItems = 100;
    static constexpr int kMaxEvents = 100;

    CMibConfig();
    virtual ~CMibConfig();

    CMibConfig(const CMibConfig&) = delete;
    CMibConfig& operator=(const CMibConfig&) = delete;

    // Reads the file into both tables; shows its own error boxes.
    void Load(const char* path);

    int GetItemCount();
    // Copies GET item `index` into `out`; FALSE (out untouched) when out of range.
    BOOL GetItem(int index, MibItem& out);

    // The active-event table.
    void ResetEvents();
    BOOL AddEvent(const char* oid);
    BOOL RemoveEvent(const char* oid);
    BOOL GetEvent(int n, EventSlot* out);
    int GetEventCount();

    // Read-only views for tools, tests and watchers (the --check listing, the
    // trap interpretation's report); never written through.
    int GetTrapCount() const { return m_nTrapCount; }
    const MibItem* GetTrapItemForListing(int index) const {
        return index >= 0 && index < m_nTrapCount ? &m_trapItems[index] : nullptr;
    }
    // The first TRAP item whose OID is `oid`, or nullptr.
    const MibItem* FindTrapItem(const char* oid) const;
    // The active event for `oid`, or nullptr: one pass over the active chain,
    // nothing copied (GetEvent(n) walks the chain from its head each time).
    const EventSlot* FindActiveEvent(const char* oid) const;

private:
    BOOL OpenConfigFile(const char* path);
    void CloseConfigFile();
    BOOL AtEnd();
    int ReadField(char* buffer, int size);
    void SkipLine();
    // The bytes that can be read without reading the file again: the rest of
    // the current block, or the next block once AtEnd has read it. Empty at
    // the end of the file (or at a read error, after its box).
    std::span<const BYTE> Available();
    // Takes `count` of the available bytes, counting them as columns.
    void Consume(std::size_t count);
    // After an LF has been consumed.
    void StartLine();

    CFile m_file;
    // Line and column of the next byte to read, from 1. Both stop at INT_MAX
    // rather than overflow on a file with more than 2^31 lines or bytes.
    int m_nLine;
    int m_nColumn;
    BOOL m_bFileOpen;
    int m_nGetCount;
    int m_nTrapCount;
    MibItem m_getItems[kMaxItems];
    MibItem m_trapItems[kMaxItems];
    // Built when a load ends; while one runs (its message boxes let the
    // dialog's timer in) the items are scanned instead.
    TrapIndex m_trapIndex;

    int m_nActiveHead;
    int m_nFreeHead;
    int m_nEventCount;
    EventSlot m_events[kMaxEvents];

    const char* m_pszLoadPath; // the path Load was given, while it runs

    friend class CMibConfigTestAccess; // tests: the counters near their limit
};

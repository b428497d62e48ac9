// The loaded MIB file: the GET and TRAP item tables, the reader's state and the
// table of active events. One fixed-size object, nothing on the heap.
#pragma once

#include "platform/Types.h"
#include "platform/base/File.h"

// One configured item of the MIB file.
struct MibItem {
    char oid[128];  // dotted-decimal text exactly as written in the file
    char name[128]; // display name
    WORD scale;     // divisor for integer answers; 0 and 1 mean "as is"
    char unit[128]; // unit text for the Data list
};

// One slot of the active-event table; slots are chained by index, -1 ends a list.
struct EventSlot {
    char oid[128];
    char name[128];
    int next;
};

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

    // Read-only views for tools and tests (the --check listing); never written through.
    int GetTrapCount() const { return m_nTrapCount; }
    const MibItem* GetTrapItemForListing(int index) const;

private:
    BOOL OpenConfigFile(const char* path);
    void CloseConfigFile();
    BOOL AtEnd();
    int ReadField(char* buffer, int size);
    void SkipLine();
    // The byte that AtEnd has just promised.
    BOOL ReadByte(BYTE& byte);

    CFile m_file;
    int m_nLine;
    int m_nColumn;
    BOOL m_bFileOpen;
    int m_nGetCount;
    int m_nTrapCount;
    MibItem m_getItems[kMaxItems];
    MibItem m_trapItems[kMaxItems];

    int m_nActiveHead;
    int m_nFreeHead;
    int m_nEventCount;
    EventSlot m_events[kMaxEvents];

    const char* m_pszLoadPath; // the path Load was given, while it runs
};

// The TRAP items by their OID text, so that a trap's alarm is found with a
// hash and about one comparison instead of one comparison per item: the
// dialog looks an alarm up for every set it reads, and a file may list a
// hundred of them. The first item of an OID is the one found, as a scan in
// file order finds it.
#pragma once

#include "core/MibItem.h"

#include <cstdint>

class TrapIndex {
public:
    // Over items[0, count); the items must stay as they are while it is used.
    void Build(const MibItem* items, int count);
    // Built for nothing: Find is not to be asked until the next Build.
    void Clear() { m_count = -1; }
    // The item count it was built for, -1 when cleared.
    int BuiltFor() const { return m_count; }
    // The index of the first item whose OID is `oid`, or -1.
    int Find(const MibItem* items, const char* oid) const;

private:
    static constexpr int kSlots = 256; // a power of two, over twice the most items
    static std::uint32_t Hash(const char* text);

    std::int16_t m_slots[kSlots] = {};
    int m_count = -1;
};

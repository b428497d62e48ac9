/*
 * An open-addressing hash table from OID text to item index: Build fills the slots, and Find walks
 * the same probe sequence, comparing texts in the caller's array, so both must be given the same
 * items.
 */
#include "mib/TrapIndex.h"

#include "mib/MibConfig.h"

#include <cstring>

// Neither probe loop counts its steps; each ends because an empty slot is sure to turn up.
static_assert(CMibConfig::kMaxItems * 2 <= 256, "the slots stay at most half full");

std::uint32_t TrapIndex::Hash(const char* text) {
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (; *text != '\0'; ++text) {
        hash = (hash ^ static_cast<unsigned char>(*text)) * 16777619u;
    }
    return hash;
}

void TrapIndex::Build(const MibItem* items, int count) {
    for (std::int16_t& slot : m_slots) {
        slot = -1;
    }
    for (int i = 0; i < count; ++i) {
        for (std::uint32_t s = Hash(items[i].oid);; ++s) {
            std::int16_t& slot = m_slots[s % kSlots];
            if (slot == -1) {
                slot = static_cast<std::int16_t>(i);
                break;
            }
            if (std::strcmp(items[slot].oid, items[i].oid) == 0) {
                break; // a later item with the same OID: the first one stays
            }
        }
    }
    m_count = count;
}

int TrapIndex::Find(const MibItem* items, const char* oid) const {
    for (std::uint32_t s = Hash(oid);; ++s) {
        const std::int16_t slot = m_slots[s % kSlots];
        // The test for -1 comes first, so items is not indexed with it; it doubles as the
        // not-found result.
        if (slot == -1 || std::strcmp(items[slot].oid, oid) == 0) {
            return slot;
        }
    }
}

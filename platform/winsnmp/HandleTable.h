// Objects behind 32-bit handles. A handle carries its kind, the slot and the
// slot's generation, so a freed, foreign or made-up handle is refused rather
// than dereferenced. Freed slots are reused in order and only once a pool of
// them has built up, so that a stale handle meets the same slot and
// generation again only after millions of allocations.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace winsnmp {

enum class HandleKind : std::uint32_t { Session = 1, Entity, Context, Vbl, Pdu };

template <typename T> class HandleTable {
public:
    static constexpr std::uint32_t kIndexBits = 12;
    static constexpr std::uint32_t kGenerationBits = 17;
    static constexpr std::uint32_t kMaxSlots = 1u << kIndexBits;
    static constexpr std::size_t kReuseAfter = 64;

    explicit HandleTable(HandleKind kind) : m_kind(static_cast<std::uint32_t>(kind)) {}

    // 0 when the table is full.
    std::uint32_t Add(T value) {
        std::uint32_t index = 0;
        if (!m_free.empty() && (m_free.size() >= kReuseAfter || m_slots.size() >= kMaxSlots)) {
            index = m_free.front();
            m_free.pop_front();
        } else if (m_slots.size() < kMaxSlots) {
            index = static_cast<std::uint32_t>(m_slots.size());
            m_slots.emplace_back();
        } else {
            return 0;
        }
        Slot& slot = m_slots[index];
        slot.value.emplace(std::move(value));
        ++m_live;
        return HandleOf(index);
    }

    T* Find(std::uint32_t handle) {
        const std::uint32_t index = handle & (kMaxSlots - 1);
        const std::uint32_t generation = (handle >> kIndexBits) & ((1u << kGenerationBits) - 1);
        if ((handle >> (kIndexBits + kGenerationBits)) != m_kind || index >= m_slots.size()) {
            return nullptr;
        }
        Slot& slot = m_slots[index];
        if (slot.generation != generation || !slot.value) {
            return nullptr;
        }
        return &*slot.value;
    }

    bool Remove(std::uint32_t handle) {
        if (Find(handle) == nullptr) {
            return false;
        }
        Release(handle & (kMaxSlots - 1));
        return true;
    }

    // Removes every object for which pred(handle, object) holds.
    template <typename Pred> void RemoveIf(Pred pred) {
        for (std::uint32_t index = 0; index < m_slots.size(); ++index) {
            Slot& slot = m_slots[index];
            if (slot.value && pred(HandleOf(index), *slot.value)) {
                Release(index);
            }
        }
    }

    template <typename Fn> void ForEach(Fn fn) {
        for (std::uint32_t index = 0; index < m_slots.size(); ++index) {
            Slot& slot = m_slots[index];
            if (slot.value) {
                fn(HandleOf(index), *slot.value);
            }
        }
    }

    void Clear() {
        RemoveIf([](std::uint32_t, const T&) { return true; });
    }

    std::size_t Size() const { return m_live; }

private:
    struct Slot {
        std::optional<T> value;
        std::uint32_t generation = 1;
    };

    std::uint32_t HandleOf(std::uint32_t index) const {
        return (m_kind << (kIndexBits + kGenerationBits)) |
               (m_slots[index].generation << kIndexBits) | index;
    }

    void Release(std::uint32_t index) {
        Slot& slot = m_slots[index];
        slot.value.reset();
        slot.generation = slot.generation + 1 == (1u << kGenerationBits) ? 1 : slot.generation + 1;
        m_free.push_back(index);
        --m_live;
    }

    std::uint32_t m_kind;
    std::vector<Slot> m_slots;
    std::deque<std::uint32_t> m_free;
    std::size_t m_live = 0;
};

} // namespace winsnmp

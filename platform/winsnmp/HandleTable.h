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

    explicit HandleTable(HandleKind kind) : kind_(static_cast<std::uint32_t>(kind)) {}

    // 0 when the table is full.
    std::uint32_t add(T value) {
        std::uint32_t index = 0;
        if (!free_.empty() && (free_.size() >= kReuseAfter || slots_.size() >= kMaxSlots)) {
            index = free_.front();
            free_.pop_front();
        } else if (slots_.size() < kMaxSlots) {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        } else {
            return 0;
        }
        Slot& slot = slots_[index];
        slot.value.emplace(std::move(value));
        ++live_;
        return handleOf(index);
    }

    T* find(std::uint32_t handle) {
        const std::uint32_t index = handle & (kMaxSlots - 1);
        const std::uint32_t generation = (handle >> kIndexBits) & ((1u << kGenerationBits) - 1);
        if ((handle >> (kIndexBits + kGenerationBits)) != kind_ || index >= slots_.size()) {
            return nullptr;
        }
        Slot& slot = slots_[index];
        if (slot.generation != generation || !slot.value) {
            return nullptr;
        }
        return &*slot.value;
    }

    bool remove(std::uint32_t handle) {
        if (find(handle) == nullptr) {
            return false;
        }
        release(handle & (kMaxSlots - 1));
        return true;
    }

    // Removes every object for which pred(handle, object) holds.
    template <typename Pred> void removeIf(Pred pred) {
        for (std::uint32_t index = 0; index < slots_.size(); ++index) {
            Slot& slot = slots_[index];
            if (slot.value && pred(handleOf(index), *slot.value)) {
                release(index);
            }
        }
    }

    template <typename Fn> void forEach(Fn fn) {
        for (std::uint32_t index = 0; index < slots_.size(); ++index) {
            Slot& slot = slots_[index];
            if (slot.value) {
                fn(handleOf(index), *slot.value);
            }
        }
    }

    void clear() {
        removeIf([](std::uint32_t, const T&) { return true; });
    }

    std::size_t size() const { return live_; }

private:
    struct Slot {
        std::optional<T> value;
        std::uint32_t generation = 1;
    };

    std::uint32_t handleOf(std::uint32_t index) const {
        return (kind_ << (kIndexBits + kGenerationBits)) |
               (slots_[index].generation << kIndexBits) | index;
    }

    void release(std::uint32_t index) {
        Slot& slot = slots_[index];
        slot.value.reset();
        slot.generation = slot.generation + 1 == (1u << kGenerationBits) ? 1 : slot.generation + 1;
        free_.push_back(index);
        --live_;
    }

    std::uint32_t kind_;
    std::vector<Slot> slots_;
    std::deque<std::uint32_t> free_;
    std::size_t live_ = 0;
};

} // namespace winsnmp

// A row's answers, oldest first, in a buffer of fixed capacity: once it is
// full each new sample takes the place of the oldest. Memory grows with the
// samples held, never past the capacity.
#pragma once

#include "history/Sample.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace history {

class Ring {
public:
    explicit Ring(std::size_t capacity = 0) : m_capacity(capacity) {}

    void Push(const Sample& sample);
    // Keeps the newest samples that fit.
    void SetCapacity(std::size_t capacity);
    // Drops every sample; Pushed() goes on counting from where it was.
    void Clear();

    std::size_t Size() const { return m_samples.size(); }
    std::size_t Capacity() const { return m_capacity; }
    bool Empty() const { return m_samples.empty(); }
    // 0 is the oldest sample held.
    const Sample& operator[](std::size_t i) const {
        return m_samples[m_samples.size() < m_capacity ? i : (m_oldest + i) % m_samples.size()];
    }
    const Sample& Newest() const { return (*this)[Size() - 1]; }
    // Samples pushed since the ring was made, those dropped since included: a
    // reader that remembers it can tell which samples are new to it.
    std::uint64_t Pushed() const { return m_pushed; }
    // Heap memory the ring holds.
    std::size_t Bytes() const { return m_samples.capacity() * sizeof(Sample); }

private:
    std::vector<Sample> m_samples;
    std::size_t m_capacity;
    std::size_t m_oldest = 0; // where the oldest sample is once the ring is full
    std::uint64_t m_pushed = 0;
};

} // namespace history

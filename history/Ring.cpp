/*
 * Stores samples in a vector that grows up to the capacity and is then overwritten in a circle.
 * While it grows, m_oldest stays 0 and index order is age order; once full, m_oldest marks both
 * the oldest sample and the next one to replace.
 */
#include "history/Ring.h"

#include <algorithm>

namespace history {

void Ring::Push(const Sample& sample) {
    ++m_pushed;
    if (m_capacity == 0) {
        return;
    }
    if (m_samples.size() < m_capacity) {
        // Grow by doubling, but never reserve past the capacity.
        if (m_samples.size() == m_samples.capacity()) {
            // For a capacity of 360 the steps are 16, 32, 64, 128, 256 and then 360.
            m_samples.reserve(
                std::min(m_capacity, std::max<std::size_t>(16, 2 * m_samples.size())));
        }
        m_samples.push_back(sample);
        return;
    }
    m_samples[m_oldest] = sample;
    m_oldest = (m_oldest + 1) % m_capacity;
}

void Ring::Clear() {
    m_samples.clear();
    m_oldest = 0;
}

void Ring::SetCapacity(std::size_t capacity) {
    const std::size_t keep = std::min(Size(), capacity);
    std::vector<Sample> kept;
    kept.reserve(keep);
    // Reading by age needs the old m_capacity and m_oldest, so both change only after the copy.
    // With 10 samples and a new capacity of 4, samples 6 to 9 are kept.
    for (std::size_t i = Size() - keep; i < Size(); ++i) {
        kept.push_back((*this)[i]);
    }
    m_samples = std::move(kept);
    m_capacity = capacity;
    m_oldest = 0;
}

} // namespace history

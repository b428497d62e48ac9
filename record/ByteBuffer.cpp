/*
 * Growing, trimming and freeing of the bytes; a pointer from Room or Data goes stale once a later
 * Room call has to grow.
 */
#include "record/ByteBuffer.h"

#include <algorithm>
#include <cstring>

namespace record {

char* ByteBuffer::Room(std::size_t bytes) {
    if (m_capacity - m_size < bytes) {
        // With 90 of 100 bytes used, a request for 20 gives 200, one for 300 gives 390.
        const std::size_t capacity = std::max(m_size + bytes, 2 * m_capacity);
        // Not filled: what is written next fills it.
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size > 0) {
            std::memcpy(grown.get(), m_bytes.get(), m_size);
        }
        m_bytes = std::move(grown);
        m_capacity = capacity;
    }
    return m_bytes.get() + m_size;
}

void ByteBuffer::Erase(std::size_t count) {
    count = std::min(count, m_size);
    if (count < m_size) {
        std::memmove(m_bytes.get(), m_bytes.get() + count, m_size - count);
    }
    m_size -= count;
}

void ByteBuffer::Release() {
    m_bytes.reset();
    m_size = 0;
    m_capacity = 0;
}

} // namespace record

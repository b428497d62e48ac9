// Bytes that grow at the end through a pointer into room asked for first,
// and go from the front once written. Unlike std::string's resize, the room
// is not filled before it is written, and a writer checks nothing per byte.
#pragma once

#include <cstddef>
#include <memory>

namespace record {

class ByteBuffer {
public:
    const char* Data() const { return m_bytes.get(); }
    std::size_t Size() const { return m_size; }
    std::size_t Capacity() const { return m_capacity; }

    // Where `bytes` may be written after the end; they count once Commit
    // is told where the writing ended. The room grows by doubling, so that
    // bytes appended one piece after another are moved a few times at most.
    char* Room(std::size_t bytes);
    void Commit(const char* end) { m_size = static_cast<std::size_t>(end - m_bytes.get()); }
    void Append(char byte) {
        *Room(1) = byte;
        ++m_size;
    }

    // The first `count` bytes go; the rest moves to the front.
    void Erase(std::size_t count);
    void Clear() { m_size = 0; }
    // Empty, and its memory given back.
    void Release();

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace record

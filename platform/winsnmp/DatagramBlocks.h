// Where the session's queue keeps a storm of traps: their entries and
// datagrams are written one after the other into large blocks, so that
// queuing a trap costs a copy and no allocation, and the dialog's thread
// frees nothing that the receive thread allocated. A block lives while
// anything written in it is held, and then goes to a few spares or back to
// the system at once (it is mapped memory, not the allocator's heap, so no
// trim is needed after a storm).
// Not locked by itself: the queue's owner guards it.
#pragma once

#include <cstddef>

namespace winsnmp {

class DatagramBlocks {
public:
    struct Block;

    // About a thousand traps of the usual size.
    static constexpr std::size_t kBlockSize = 128u << 10;
    // Empty blocks kept for the next ones, so that a steady storm maps none.
    static constexpr std::size_t kSpares = 2;
    // The most that Room hands out at once, and how its start is aligned.
    static constexpr std::size_t kLargestRoom = 4096;
    static constexpr std::size_t kAlignment = 8;

    DatagramBlocks() = default;
    ~DatagramBlocks();
    DatagramBlocks(const DatagramBlocks&) = delete;
    DatagramBlocks& operator=(const DatagramBlocks&) = delete;

    // `size` bytes (at most kLargestRoom), aligned to kAlignment, in the open
    // block after what was written before; held by `owner` until Release(owner).
    void* Room(std::size_t size, Block*& owner);
    void Release(Block* owner);

    // The blocks that hold something, and the memory they take.
    std::size_t BlocksInUse() const { return m_inUse; }
    std::size_t BytesInUse() const { return m_inUse * kBlockSize; }
    std::size_t SpareBlocks() const { return m_spareCount; }

private:
    Block* NewBlock();

    Block* m_open = nullptr; // where the next room is cut
    Block* m_spares = nullptr;
    std::size_t m_spareCount = 0;
    std::size_t m_inUse = 0;
};

} // namespace winsnmp

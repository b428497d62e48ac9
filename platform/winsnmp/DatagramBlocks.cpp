#include "platform/winsnmp/DatagramBlocks.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace winsnmp {

struct DatagramBlocks::Block {
    std::size_t used = 0;  // bytes after the header
    std::size_t held = 0;  // rooms handed out and not released
    Block* next = nullptr; // among the spares

    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

namespace {

constexpr std::size_t kCapacity = DatagramBlocks::kBlockSize - sizeof(DatagramBlocks::Block);
constexpr std::size_t kAlign = DatagramBlocks::kAlignment;
static_assert(DatagramBlocks::kLargestRoom <= kCapacity);
static_assert(sizeof(DatagramBlocks::Block) % kAlign == 0, "rooms start aligned");

// Under AddressSanitizer a read past what was written into the block's
// unused room is reported, as it would be past memory allocated alone.
void Seal(DatagramBlocks::Block& block) {
    ASAN_POISON_MEMORY_REGION(block.Data(), kCapacity);
}

void Unmap(DatagramBlocks::Block* block) {
    ASAN_UNPOISON_MEMORY_REGION(block->Data(), kCapacity);
    block->~Block();
    munmap(block, DatagramBlocks::kBlockSize);
}

} // namespace

DatagramBlocks::~DatagramBlocks() {
    // The queue releases all it holds first, so the open block has gone too.
    while (m_spares != nullptr) {
        Block* next = m_spares->next;
        Unmap(m_spares);
        m_spares = next;
    }
}

DatagramBlocks::Block* DatagramBlocks::NewBlock() {
    if (m_spares != nullptr) {
        Block* block = m_spares;
        m_spares = block->next;
        --m_spareCount;
        block->next = nullptr;
        return block;
    }
    void* memory =
        mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
    Block* block = new (memory) Block;
    Seal(*block);
    return block;
}

void* DatagramBlocks::Room(std::size_t size, Block*& owner) {
    const std::size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
    if (m_open == nullptr || kCapacity - m_open->used < rounded) {
        m_open = NewBlock(); // the one before stays while anything in it is held
    }
    Block* block = m_open;
    if (block->held++ == 0) {
        ++m_inUse;
    }
    std::uint8_t* at = block->Data() + block->used;
    block->used += rounded;
    ASAN_UNPOISON_MEMORY_REGION(at, size);
    owner = block;
    return at;
}

void DatagramBlocks::Release(Block* owner) {
    if (--owner->held != 0) {
        return;
    }
    --m_inUse;
    if (owner == m_open) {
        m_open = nullptr;
    }
    if (m_spareCount == kSpares) {
        Unmap(owner);
        return;
    }
    owner->used = 0;
    Seal(*owner);
    owner->next = m_spares;
    m_spares = owner;
    ++m_spareCount;
}

} // namespace winsnmp

/*
 * Holds messages in three linked lanes and merges them by one sequence number, so the oldest of
 * any lane leaves first. Push weighs a newcomer, drops older entries if needed and copies the
 * datagram behind a new Entry. PopFront moves entries from their lanes onto m_taken, where their
 * bytes live until the next PopFront or Pop, and PutBack can relink them from there. Each lane's
 * bytes and m_bytes change together by WeightOf, so the total stays the sum of the lanes.
 */
#include "platform/winsnmp/MessageQueue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace winsnmp {

struct MessageQueue::Entry {
    Queued message;
    Entry* next = nullptr;
    DatagramBlocks::Block* block = nullptr; // nullptr: allocated alone
    // The datagram follows the entry.
    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

void MessageQueue::Lane::PushBack(Entry* entry) {
    entry->next = nullptr;
    (tail == nullptr ? head : tail->next) = entry;
    tail = entry;
    ++count;
}

void MessageQueue::Lane::PushFront(Entry* entry) {
    entry->next = head;
    head = entry;
    if (tail == nullptr) {
        tail = entry;
    }
    ++count;
}

MessageQueue::Entry* MessageQueue::Lane::PopFront() {
    Entry* entry = head;
    head = entry->next;
    if (head == nullptr) {
        // A stale tail would make the next PushBack link its entry to one already taken out.
        tail = nullptr;
    }
    --count;
    return entry;
}

MessageQueue::~MessageQueue() {
    // Taken entries are in no lane, so they are freed apart.
    FreeTaken();
    for (Lane* lane : {&m_answers, &m_traps, &m_informs}) {
        while (lane->head != nullptr) {
            Free(lane->PopFront());
        }
    }
}

// Run again when a message leaves, so channel and pduType must not be changed through the pointer
// Front returns, or the wrong lane would be popped.
MessageQueue::Lane& MessageQueue::LaneOf(const Queued& message) {
    if (message.channel == Channel::Answer) {
        return m_answers;
    }
    return message.pduType == SNMP_PDU_INFORM ? m_informs : m_traps;
}

MessageQueue::Entry* MessageQueue::NewEntry(const Queued& message, bool packed) {
    static_assert(std::is_trivially_destructible_v<Entry>,
                  "entries are let go with the memory they are written in");
    static_assert(alignof(Entry) <= DatagramBlocks::kAlignment);
    static_assert(sizeof(Entry) + kPackedLimit <= DatagramBlocks::kLargestRoom);
    // With 8-byte pointers an Entry is a Queued plus 16 bytes, so kAlignment may be at most 8: 16
    // + 7 + 17 = 40, the whole allowance.
    static_assert(sizeof(Entry) + DatagramBlocks::kAlignment - 1 + 17 <= kEntryOverhead,
                  "a full block's unused end is covered by its entries' weight (kPackedLimit)");
    // Allocated alone: glibc's header and rounding take up to 23 bytes more.
    static_assert(sizeof(Entry) + 23 <= kEntryOverhead);
    const std::size_t size = message.datagram.size();
    const std::size_t room = sizeof(Entry) + size;
    DatagramBlocks::Block* block = nullptr;
    void* memory =
        packed && size <= kPackedLimit ? m_blocks.Room(room, block) : ::operator new(room);
    Entry* entry = new (memory) Entry{message, nullptr, block};
    if (size != 0) {
        std::memcpy(entry->Data(), message.datagram.data(), size);
    }
    // The copied message still points at the caller's bytes until this line turns it to the
    // entry's own.
    entry->message.datagram = {entry->Data(), size};
    return entry;
}

void MessageQueue::Free(Entry* entry) {
    if (entry == nullptr) {
        return;
    }
    if (entry->block != nullptr) {
        m_blocks.Release(entry->block);
    } else {
        ::operator delete(entry);
    }
}

void MessageQueue::FreeTaken() {
    while (m_taken != nullptr) {
        Entry* next = m_taken->next;
        Free(m_taken);
        m_taken = next;
    }
}

void MessageQueue::DropFront(Lane& lane) {
    Free(TakeFront(lane));
}

MessageQueue::Entry* MessageQueue::TakeFront(Lane& lane) {
    Entry* entry = lane.PopFront();
    // Worked out anew, not stored: the datagram's size and responseBytes must be what they were
    // when the entry was added, or the totals drift.
    const std::size_t weight = WeightOf(entry->message);
    lane.bytes -= weight;
    m_bytes -= weight;
    return entry;
}

MessageQueue::PushResult MessageQueue::Push(Queued&& message) {
    PushResult result;
    const std::size_t weight = WeightOf(message);
    Lane& lane = LaneOf(message);
    const bool trap = &lane == &m_traps;
    // Nothing is put out for a newcomer that would not fit even then.
    const std::size_t room = m_byteBudget - m_bytes + m_answers.bytes + (trap ? m_traps.bytes : 0);
    if (weight > room) {
        return result;
    }
    while (weight > m_byteBudget - m_bytes) {
        DropFront(m_answers.head != nullptr ? m_answers
                                            : m_traps); // traps only for a trap: see room
        ++result.putOut;
    }
    message.sequence = m_nextSequence++;
    Entry* entry = NewEntry(message, trap);
    // Added only after NewEntry, so a failed allocation leaves the totals and the lane without the
    // newcomer.
    m_bytes += weight;
    m_peakBytes = std::max(m_peakBytes, m_bytes);
    lane.bytes += weight;
    lane.PushBack(entry);
    result.kept = true;
    return result;
}

Queued* MessageQueue::Front() {
    Queued* oldest = nullptr;
    // With sequences 5, 3 and 4 at the three heads, the trap, 3, is returned.
    for (Lane* lane : {&m_answers, &m_traps, &m_informs}) {
        if (lane->head != nullptr &&
            (oldest == nullptr || lane->head->message.sequence < oldest->sequence)) {
            oldest = &lane->head->message;
        }
    }
    return oldest;
}

bool MessageQueue::PopFront(Queued& out) {
    return PopFront(&out, 1) == 1;
}

std::size_t MessageQueue::PopFront(Queued* out, std::size_t most) {
    FreeTaken();
    Entry** last = &m_taken;
    std::size_t taken = 0;
    for (; taken < most; ++taken) {
        Queued* oldest = Front();
        if (oldest == nullptr) {
            break;
        }
        Entry* entry = TakeFront(LaneOf(*oldest));
        // It still points into the lane; left so on the last entry taken, FreeTaken would go on to
        // free queued ones.
        entry->next = nullptr;
        *last = entry;
        last = &entry->next;
        out[taken] = entry->message;
    }
    return taken;
}

void MessageQueue::PutBack(Queued&& message) {
    Entry** link = &m_taken;
    // The datagram's address identifies the entry, as each has its own bytes.
    while (*link != nullptr && (*link)->Data() != message.datagram.data()) {
        link = &(*link)->next;
    }
    Entry* entry = *link;
    if (entry != nullptr) {
        *link = entry->next;
        // The sequence comes back with the message, so Front ranks it as before.
        entry->message = message;
    } else {
        // Not one taken last: its bytes are the caller's.
        entry = NewEntry(message, false);
    }
    Lane& lane = LaneOf(message);
    const std::size_t weight = WeightOf(message);
    lane.bytes += weight;
    m_bytes += weight;
    lane.PushFront(entry);
}

void MessageQueue::Pop() {
    FreeTaken();
    Queued* oldest = Front();
    if (oldest != nullptr) {
        DropFront(LaneOf(*oldest));
    }
}

} // namespace winsnmp

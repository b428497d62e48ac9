// The queue of accepted messages of one session, bounded by the memory its
// entries take rather than by their number, so that a storm of small traps
// from the registered agent is held in full. Each entry keeps its datagram as
// it arrived (a few dozen bytes for a trap); it is decoded again when taken.
// Not locked by itself: the session's transport guards it.
//
// A trap's entry and datagram are written into shared blocks, one after the
// other (DatagramBlocks.h); an answer, an inform or a large trap is
// allocated alone. The traps' lane is first in, first out whatever is put
// out, so a block is let go soon after its traps: only its oldest block
// (partly taken) and the open one (partly written) hold room that no entry
// is weighed for, and an entry of a full block takes less than its weight
// there. So what the queue holds is at most its budget, two blocks and the
// messages taken last (and, empty, the blocks kept as spares). An answer or
// an inform among the traps could hold their block long after they have
// gone, which is why they stay apart.
//
// When a newcomer does not fit, room is made by this rule, and every message
// dropped on the way is reported to the caller, who counts it:
//   - the oldest answers go first: the poll asks for every item again within
//     a round, so an old answer is the least worth keeping;
//   - a trap then puts out the oldest traps: a later trap about an alarm
//     supersedes an earlier one, so the newest traps are what tells the state;
//   - an inform is never put out once queued (it is answered when taken, and
//     its sender waits for that); a newcomer inform or answer that still does
//     not fit is refused, and an inform gets no Response, so its sender retries.
#pragma once

#include "platform/winsnmp/BerReader.h"
#include "platform/winsnmp/DatagramBlocks.h"
#include "platform/winsnmp/Intake.h"

#include <cstddef>
#include <cstdint>

namespace winsnmp {

// Kept small: a storm of small traps is held in the same budget, so every
// byte here is some hundreds of traps fewer at 16 MiB. What only informs
// need (their Response) is kept beside the queue, in the InformLedger.
struct Queued {
    Channel channel = Channel::Answer;
    // The datagram is an SNMPv3 message's verified plaintext, kept in the
    // SNMPv2c form with the user name as its community (V3Engine.h).
    bool secured = false;
    // An SNMPv3 notification as it arrived (its PDU type unknown, so in the
    // traps' lane): the USM checks and decrypts it when it is taken, on the
    // caller's side, so that a storm of them does not outrun the receive
    // thread and the socket's buffer.
    bool sealed = false;
    std::int16_t pduType = 0;   // as judged; tells traps, informs and answers apart
    std::int32_t requestId = 0; // an inform's, by which its ledger entry is found
    // The size of an inform's Response, kept in the ledger until the inform
    // is taken: weighed with the entry, so the budget bounds it too.
    std::uint32_t responseBytes = 0;
    Endpoint from;
    // Handed to Push: bytes the caller keeps until Push returns, which the
    // queue copies. From PopFront: the queue's own, which it keeps until its
    // next PopFront, Pop or PutBack.
    Bytes datagram;
    std::int64_t arrivalMicros = 0; // system clock, when the receive thread judged it
    std::uint64_t sequence = 0;     // arrival order over the lanes; set by Push
};

static_assert(sizeof(Queued) <= 64, "every byte of an entry is paid for by each queued trap");

class MessageQueue {
public:
    // About 80,000 queued traps of the usual size, or 250 of the largest datagrams.
    static constexpr std::size_t kByteBudget = 16u << 20;
    // What one entry costs beside its datagram: the entry with its links and
    // the allocator's share (or its alignment in a block).
    static constexpr std::size_t kEntryOverhead = sizeof(Queued) + 40;
    // A trap's datagram up to this size is written into the shared blocks;
    // a larger one is allocated alone. So what a full block leaves unused at
    // its end (less than one entry, under 600 bytes) is covered by the 17 or
    // more bytes that each of its 200 or more entries is weighed above what
    // it takes there.
    static constexpr std::size_t kPackedLimit = 512;

    explicit MessageQueue(std::size_t byteBudget = kByteBudget) : m_byteBudget(byteBudget) {}
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    struct PushResult {
        bool kept = false;      // false: the newcomer was refused, and nothing put out
        std::size_t putOut = 0; // older messages dropped to make room for it
    };
    PushResult Push(Queued&& message);

    // The oldest message of any lane; nullptr when empty.
    Queued* Front();
    void Pop();
    // Takes the oldest message out; false when empty. Its datagram stays
    // where it is until the next call of PopFront or Pop, so that the owner
    // can read it outside its lock.
    bool PopFront(Queued& out);
    // The same for up to `most` messages, oldest first, into out[0..]; how
    // many were taken. Their datagrams stay until the next call too.
    std::size_t PopFront(Queued* out, std::size_t most);
    // Puts a message PopFront took last back at the front of its lane (for
    // a moment the budget may be exceeded by it). Put back the newest of a
    // batch first, so that they keep their order.
    void PutBack(Queued&& message);
    std::size_t Size() const { return m_answers.count + m_traps.count + m_informs.count; }
    std::size_t Bytes() const { return m_bytes; }
    // The most the queue held since the last call, which starts the count again.
    std::size_t TakePeakBytes() {
        const std::size_t peak = m_peakBytes;
        m_peakBytes = m_bytes;
        return peak;
    }

    static std::size_t WeightOf(const Queued& message) {
        return message.datagram.size() + message.responseBytes + kEntryOverhead;
    }

    // Where the traps are written, for the tests.
    const DatagramBlocks& Blocks() const { return m_blocks; }

private:
    struct Entry;
    // First in, first out, linked through the entries.
    struct Lane {
        Entry* head = nullptr;
        Entry* tail = nullptr;
        std::size_t count = 0;
        std::size_t bytes = 0;

        void PushBack(Entry* entry);
        void PushFront(Entry* entry);
        Entry* PopFront();
    };
    Lane& LaneOf(const Queued& message);
    Entry* NewEntry(const Queued& message, bool packed);
    void Free(Entry* entry);
    void DropFront(Lane& lane);
    Entry* TakeFront(Lane& lane);
    void FreeTaken();

    DatagramBlocks m_blocks;  // outlives the entries written in it
    Entry* m_taken = nullptr; // what PopFront handed out last, linked
    std::size_t m_byteBudget;
    std::size_t m_bytes = 0;
    std::size_t m_peakBytes = 0;
    std::uint64_t m_nextSequence = 0;
    Lane m_answers;
    Lane m_traps;   // SNMPv1 and SNMPv2 traps
    Lane m_informs; // never put out
};

} // namespace winsnmp

// The session's queue: bounded by the memory of its entries, arrival order
// over answers, traps and informs, and which messages make room when it is
// full (old answers first, then old traps; informs never, once queued). The
// traps are written into shared blocks: each block goes when its last trap
// does, however they leave, and the datagrams come out as they went in.
#include "platform/winsnmp/MessageQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace winsnmp::test {
namespace {

constexpr std::size_t kDatagram = 100;

// The queue copies what it is handed; these bytes only have to outlive the push.
Bytes Filler(std::size_t size) {
    static const Octets bytes(kMaxDatagram, 0x30);
    return Bytes(bytes.data(), size);
}

// "a7": answer 7, "t7": trap 7, "i7": inform 7; "A7", "T7": the same, taking
// the room of three. The id travels in the arrival time.
Queued Entry(const std::string& word) {
    Queued q;
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    q.channel = kind == 'a' ? Channel::Answer : Channel::Trap;
    q.pduType = kind == 'a' ? SNMP_PDU_RESPONSE : kind == 't' ? SNMP_PDU_TRAP : SNMP_PDU_INFORM;
    const bool large = std::isupper(static_cast<unsigned char>(word[0])) != 0;
    q.datagram = Filler(large ? 3 * kDatagram + 2 * MessageQueue::kEntryOverhead : kDatagram);
    q.arrivalMicros = std::stoll(word.substr(1));
    return q;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

TEST(Queue, RoomIsMadeByOldAnswersThenOldTrapsNeverInforms) {
    const struct {
        const char* name;
        const char* pushed;
        const char* outcomes; // per push: "+" kept, "+N" kept after N were put out, "-" refused
        const char* taken;    // ids in the order they come out
    } rows[] = {
        {"within the budget, arrival order over every kind", "a1 t2 i3 a4", "+ + + +", "1 2 3 4"},
        {"an answer puts out the oldest answer", "a1 a2 t3 a4 a5", "+ + + + +1", "2 3 4 5"},
        {"a trap puts out the oldest answers first", "a1 t2 a3 t4 t5 t6", "+ + + + +1 +1",
         "2 4 5 6"},
        {"a trap puts out the oldest trap once no answer is left", "t1 t2 t3 t4 t5 t6",
         "+ + + + +1 +1", "3 4 5 6"},
        {"an answer never puts out a trap", "t1 t2 i3 t4 a5", "+ + + + -", "1 2 3 4"},
        {"an inform never puts out a trap, nor is put out", "i1 i2 t3 t4 i5 t6 t7",
         "+ + + + - +1 +1", "1 2 6 7"},
        {"informs alone refuse a trap", "i1 i2 i3 i4 t5 a6", "+ + + + - -", "1 2 3 4"},
        {"a large trap puts out as many as it needs", "a1 a2 t3 a4 T5", "+ + + + +3", "3 5"},
        {"a large answer is refused when answers cannot make room", "t1 t2 a3 A4", "+ + + -",
         "1 2 3"},
    };
    const std::size_t budget = 4 * (kDatagram + MessageQueue::kEntryOverhead);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MessageQueue queue(budget);
        std::string outcomes;
        for (const std::string& word : Words(row.pushed)) {
            const MessageQueue::PushResult r = queue.Push(Entry(word));
            outcomes += outcomes.empty() ? "" : " ";
            outcomes += !r.kept ? "-" : (r.putOut == 0 ? "+" : "+" + std::to_string(r.putOut));
            EXPECT_LE(queue.Bytes(), budget);
        }
        EXPECT_EQ(outcomes, row.outcomes);
        std::string taken;
        for (Queued* q = queue.Front(); q != nullptr; q = queue.Front()) {
            taken += (taken.empty() ? "" : " ") + std::to_string(q->arrivalMicros);
            queue.Pop();
        }
        EXPECT_EQ(taken, row.taken);
        EXPECT_EQ(queue.Bytes(), 0u);
        EXPECT_EQ(queue.Size(), 0u);
    }
}

TEST(Queue, AMessageTakenOutAndPutBackKeepsItsPlace) {
    MessageQueue queue;
    for (const char* word : {"t1", "a2", "t3"}) {
        queue.Push(Entry(word));
    }
    const std::size_t bytes = queue.Bytes();
    Queued out;
    ASSERT_TRUE(queue.PopFront(out));
    EXPECT_EQ(out.arrivalMicros, 1);
    EXPECT_EQ(queue.Bytes(), bytes - MessageQueue::WeightOf(out));
    queue.PutBack(std::move(out));
    EXPECT_EQ(queue.Bytes(), bytes);
    std::string taken;
    while (queue.PopFront(out)) {
        taken += std::to_string(out.arrivalMicros);
    }
    EXPECT_EQ(taken, "123");
    EXPECT_EQ(queue.Bytes(), 0u);
}

TEST(Queue, TheBudgetIsMemoryNotACount) {
    // The default budget holds a burst of small traps far beyond the 1,024
    // messages of a count, and grows with the datagrams' own size.
    MessageQueue queue;
    constexpr std::size_t kTraps = 50000;
    for (std::size_t i = 0; i < kTraps; ++i) {
        Queued q = Entry("t" + std::to_string(i));
        ASSERT_TRUE(queue.Push(std::move(q)).kept) << i;
    }
    EXPECT_EQ(queue.Size(), kTraps);
    EXPECT_EQ(queue.Bytes(), kTraps * (kDatagram + MessageQueue::kEntryOverhead));
    const std::size_t largest =
        MessageQueue::kByteBudget / (kMaxDatagram + MessageQueue::kEntryOverhead);
    MessageQueue big;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < 2 * largest; ++i) {
        Queued q = Entry("a" + std::to_string(i));
        q.datagram = Filler(kMaxDatagram);
        const MessageQueue::PushResult r = big.Push(std::move(q));
        kept += r.kept ? 1 : 0;
        EXPECT_EQ(r.putOut, i < largest ? 0u : 1u) << i;
    }
    EXPECT_EQ(kept, 2 * largest);
    EXPECT_EQ(big.Size(), largest);
    EXPECT_EQ(big.Front()->arrivalMicros, static_cast<std::int64_t>(largest));
}

// The most the queue held since it was last asked, the informs' Responses
// included, so that the memory a storm left free can be given back once.
TEST(Queue, ThePeakIsTheMostHeldSinceLastAsked) {
    MessageQueue queue;
    const std::size_t one = kDatagram + MessageQueue::kEntryOverhead;
    Queued inform = Entry("i1");
    inform.responseBytes = 40;
    queue.Push(std::move(inform));
    queue.Push(Entry("t2"));
    queue.Push(Entry("t3"));
    Queued out;
    ASSERT_TRUE(queue.PopFront(out));
    ASSERT_TRUE(queue.PopFront(out));
    EXPECT_EQ(queue.TakePeakBytes(), 3 * one + 40);
    EXPECT_EQ(queue.TakePeakBytes(), one) << "counted again from what is held now";
    ASSERT_TRUE(queue.PopFront(out));
    queue.Push(Entry("t4"));
    EXPECT_EQ(queue.TakePeakBytes(), one);
    ASSERT_TRUE(queue.PopFront(out));
    EXPECT_EQ(queue.TakePeakBytes(), one);
    EXPECT_EQ(queue.TakePeakBytes(), 0u);
}

// A datagram that tells which it is: its number, then a filler that
// depends on it, of a size that varies from one to the next.
Octets Numbered(std::uint32_t number) {
    Octets bytes(40 + number % 200);
    std::memcpy(bytes.data(), &number, sizeof number);
    for (std::size_t i = sizeof number; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(number * 31 + i);
    }
    return bytes;
}

Queued NumberedTrap(std::uint32_t number, const Octets& bytes) {
    Queued q;
    q.channel = Channel::Trap;
    q.pduType = SNMP_PDU_TRAP;
    q.datagram = bytes;
    q.arrivalMicros = number;
    return q;
}

bool CameOutWhole(const Queued& q) {
    const Octets expected = Numbered(static_cast<std::uint32_t>(q.arrivalMicros));
    return std::equal(q.datagram.begin(), q.datagram.end(), expected.begin(), expected.end());
}

TEST(Queue, ATrapsBlockGoesWhenItsLastTrapIsTaken) {
    MessageQueue queue;
    // Which block each trap went into: blocks are only added while pushing.
    std::vector<std::size_t> blockOf;
    for (std::uint32_t i = 0; queue.Blocks().BlocksInUse() < 4; ++i) {
        ASSERT_TRUE(queue.Push(NumberedTrap(i, Numbered(i))).kept);
        blockOf.push_back(queue.Blocks().BlocksInUse());
    }
    const std::size_t last = blockOf.back();
    Queued out;
    for (std::size_t i = 0; i < blockOf.size(); ++i) {
        ASSERT_TRUE(queue.PopFront(out));
        ASSERT_EQ(out.arrivalMicros, static_cast<std::int64_t>(i));
        ASSERT_TRUE(CameOutWhole(out)) << i;
        // The one taken holds its block until the next call.
        ASSERT_EQ(queue.Blocks().BlocksInUse(), last - blockOf[i] + 1) << i;
    }
    EXPECT_FALSE(queue.PopFront(out));
    EXPECT_EQ(queue.Blocks().BlocksInUse(), 0u);
    EXPECT_EQ(queue.Blocks().SpareBlocks(), DatagramBlocks::kSpares);
    EXPECT_EQ(queue.Bytes(), 0u);
}

// Old traps put out while informs and answers of their time stay: the
// traps' blocks go all the same, and what the queue holds stays within its
// budget and the two blocks partly used.
TEST(Queue, TrapsPutOutLetTheirBlocksGoWhatEverElseStays) {
    const std::size_t budget = 3 * DatagramBlocks::kBlockSize;
    MessageQueue queue(budget);
    std::size_t informs = 0;
    std::size_t mostBlocks = 0;
    for (std::uint32_t i = 0; i < 12000; ++i) {
        const Octets bytes = Numbered(i);
        Queued q = NumberedTrap(i, bytes);
        // Spread over the blocks that the first traps fill, before the budget is reached.
        if (i < 1500 && i % 100 == 0) {
            q.pduType = SNMP_PDU_INFORM;
            ++informs;
        } else if (i < 1500 && i % 100 == 50) {
            q.channel = Channel::Answer;
            q.pduType = SNMP_PDU_RESPONSE;
        }
        ASSERT_TRUE(queue.Push(std::move(q)).kept) << i;
        ASSERT_LE(queue.Bytes(), budget);
        ASSERT_LE(queue.Blocks().BytesInUse(), queue.Bytes() + 2 * DatagramBlocks::kBlockSize) << i;
        mostBlocks = std::max(mostBlocks, queue.Blocks().BlocksInUse());
    }
    EXPECT_GE(mostBlocks, 3u) << "the traps filled more than the blocks the budget holds";
    std::size_t informsOut = 0;
    std::int64_t previous = -1;
    for (Queued out; queue.PopFront(out);) {
        EXPECT_TRUE(CameOutWhole(out)) << out.arrivalMicros;
        EXPECT_GT(out.arrivalMicros, previous);
        previous = out.arrivalMicros;
        informsOut += out.pduType == SNMP_PDU_INFORM ? 1 : 0;
    }
    EXPECT_EQ(informsOut, informs);
    EXPECT_EQ(queue.Blocks().BlocksInUse(), 0u);
}

// The caller takes a trap, the receive thread meanwhile fills blocks with
// new ones, and the caller puts it back: it comes out again whole, first.
TEST(Queue, ATrapPutBackKeepsItsBytesWhileOthersArrive) {
    MessageQueue queue;
    std::uint32_t next = 0;
    for (; next < 10; ++next) {
        queue.Push(NumberedTrap(next, Numbered(next)));
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Queued out;
        ASSERT_TRUE(queue.PopFront(out));
        const std::int64_t taken = out.arrivalMicros;
        const std::size_t blocks = queue.Blocks().BlocksInUse();
        for (const std::uint32_t end = next + 1500; next < end; ++next) {
            ASSERT_TRUE(queue.Push(NumberedTrap(next, Numbered(next))).kept);
        }
        EXPECT_GT(queue.Blocks().BlocksInUse(), blocks);
        ASSERT_TRUE(CameOutWhole(out));
        queue.PutBack(std::move(out));
        ASSERT_TRUE(queue.PopFront(out));
        EXPECT_EQ(out.arrivalMicros, taken);
        EXPECT_TRUE(CameOutWhole(out));
        queue.PutBack(std::move(out));
    }
    std::size_t taken = 0;
    for (Queued out; queue.PopFront(out); ++taken) {
        ASSERT_EQ(out.arrivalMicros, static_cast<std::int64_t>(taken));
        ASSERT_TRUE(CameOutWhole(out)) << taken;
    }
    EXPECT_EQ(taken, next);
    EXPECT_EQ(queue.Blocks().BlocksInUse(), 0u);
}

// The caller takes a batch at once, the receive thread meanwhile fills new
// blocks, and the caller, having handed out the first few, puts the rest
// back newest first: they come out again whole and in order.
TEST(Queue, ABatchTakenStaysWholeAndPutBackKeepsItsOrder) {
    MessageQueue queue;
    std::uint32_t next = 0;
    for (; next < 100; ++next) {
        queue.Push(NumberedTrap(next, Numbered(next)));
    }
    Queued batch[32];
    ASSERT_EQ(queue.PopFront(batch, 32), 32u);
    for (const std::uint32_t end = next + 1500; next < end; ++next) {
        ASSERT_TRUE(queue.Push(NumberedTrap(next, Numbered(next))).kept);
    }
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(batch[i].arrivalMicros, i);
        ASSERT_TRUE(CameOutWhole(batch[i])) << i;
    }
    for (int i = 31; i >= 10; --i) {
        queue.PutBack(std::move(batch[i]));
    }
    std::int64_t expected = 10;
    for (Queued out; queue.PopFront(out); ++expected) {
        ASSERT_EQ(out.arrivalMicros, expected);
        ASSERT_TRUE(CameOutWhole(out)) << expected;
    }
    EXPECT_EQ(expected, static_cast<std::int64_t>(next));
    EXPECT_EQ(queue.Bytes(), 0u);
    EXPECT_EQ(queue.Blocks().BlocksInUse(), 0u);
}

} // namespace
} // namespace winsnmp::test

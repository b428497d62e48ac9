// The session's queue: bounded by the memory of its entries, arrival order
// over answers, traps and informs, and which messages make room when it is
// full (old answers first, then old traps; informs never, once queued).
#include "platform/winsnmp/MessageQueue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace winsnmp::test {
namespace {

constexpr std::size_t kDatagram = 100;

// "a7": answer 7, "t7": trap 7, "i7": inform 7; "A7", "T7": the same, taking
// the room of three. The id travels in the arrival time.
Queued Entry(const std::string& word) {
    Queued q;
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    q.channel = kind == 'a' ? Channel::Answer : Channel::Trap;
    q.pduType = kind == 'a' ? SNMP_PDU_RESPONSE : kind == 't' ? SNMP_PDU_TRAP : SNMP_PDU_INFORM;
    const bool large = std::isupper(static_cast<unsigned char>(word[0])) != 0;
    q.datagram.assign(large ? 3 * kDatagram + 2 * MessageQueue::kEntryOverhead : kDatagram, 0x30);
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
        q.datagram.assign(kMaxDatagram, 0x30);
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

} // namespace
} // namespace winsnmp::test

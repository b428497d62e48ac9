// A row's ring of answers: oldest first, the newest kept once it is full,
// memory never past the capacity.
#include "history/Ring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using history::Ring;
using history::Sample;

// Pushes numbered samples into a ring and reads back which ones survive. The time stamp made here
// serves as the sample's identity, so Held can list a ring's content as plain numbers. One test
// checks content across capacity changes, the other how memory grows.
Sample At(std::int64_t micros) {
    Sample sample;
    sample.micros = micros;
    sample.kind = history::Kind::Unsigned;
    return sample;
}

std::vector<std::int64_t> Held(const Ring& ring) {
    std::vector<std::int64_t> held;
    for (std::size_t i = 0; i < ring.Size(); ++i) {
        held.push_back(ring[i].micros);
    }
    return held;
}

struct RingCase {
    const char* name;
    std::size_t capacity;
    int pushes;              // samples 1, 2, ... pushed
    std::size_t newCapacity; // then SetCapacity; 0 keeps it
    int morePushes;          // then pushed on
    std::vector<std::int64_t> held;
};

// In "shrunk, then wrapped", 7 pushes into 5 places leave 3 to 7, the cut to 2 leaves 6 and 7, and
// pushing 8, 9 and 10 leaves 9 and 10.
TEST(RingTest, KeepsTheNewestWithinItsCapacity) {
    const std::vector<RingCase> cases = {
        {"empty", 4, 0, 0, 0, {}},
        {"under capacity", 4, 3, 0, 0, {1, 2, 3}},
        {"exactly full", 4, 4, 0, 0, {1, 2, 3, 4}},
        {"one over", 4, 5, 0, 0, {2, 3, 4, 5}},
        {"wrapped more than twice", 3, 10, 0, 0, {8, 9, 10}},
        {"capacity 0 holds nothing", 0, 5, 0, 0, {}},
        {"shrunk: the newest stay", 5, 7, 2, 0, {6, 7}},
        {"shrunk, then wrapped", 5, 7, 2, 3, {9, 10}},
        {"grown: all stay, and it fills up", 3, 5, 5, 3, {4, 5, 6, 7, 8}},
        {"grown past what was ever held", 3, 2, 6, 1, {1, 2, 3}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ring ring(c.capacity);
        int next = 1;
        for (int i = 0; i < c.pushes; ++i) {
            ring.Push(At(next++));
        }
        if (c.newCapacity != 0) {
            ring.SetCapacity(c.newCapacity);
        }
        for (int i = 0; i < c.morePushes; ++i) {
            ring.Push(At(next++));
        }
        EXPECT_EQ(Held(ring), c.held);
        // Overwritten samples count too, and so do those a ring of capacity 0 never held.
        EXPECT_EQ(ring.Pushed(), static_cast<std::uint64_t>(c.pushes + c.morePushes));
        EXPECT_LE(ring.Bytes(), ring.Capacity() * sizeof(Sample));
        if (!c.held.empty()) {
            EXPECT_EQ(ring.Newest().micros, c.held.back());
        }
    }
}

TEST(RingTest, MemoryFollowsTheSamplesHeldUpToTheCapacity) {
    Ring ring(36'000);
    EXPECT_EQ(ring.Bytes(), 0u);
    for (int i = 0; i < 100; ++i) {
        ring.Push(At(i));
    }
    EXPECT_LE(ring.Bytes(), 2 * 100 * sizeof(Sample)); // grows by doubling
    for (int i = 0; i < 100'000; ++i) {
        ring.Push(At(i));
    }
    EXPECT_EQ(ring.Size(), 36'000u);
    // Growth by doubling has to stop at the capacity exactly, not at the next doubled size.
    EXPECT_EQ(ring.Bytes(), 36'000 * sizeof(Sample));
    // The last 36,000 pushes carry the stamps 64,000 to 99,999, so the oldest one held is 64,000.
    EXPECT_EQ(ring[0].micros, 100'000 - 36'000);
}

} // namespace

// The ring: bounded in messages and in bytes, oldest out first, the newest
// always kept whole, every message counted, and a sequence number that finds
// exactly the entries still kept.
#include "record/TrapLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The time serves as an identity: tests append entries numbered 0, 1, 2 and so on, and later read
// from timeMicros which ones survived.
record::LogEntry Numbered(std::int64_t n) {
    record::LogEntry entry;
    entry.timeMicros = n;
    return entry;
}

// The numbers of the kept entries, oldest first.
std::vector<std::int64_t> Kept(const record::TrapLog& log) {
    std::vector<std::int64_t> numbers;
    for (std::size_t i = 0; i < log.Size(); ++i) {
        numbers.push_back(log.At(i).timeMicros);
    }
    return numbers;
}

// With room for 3 and 7 appended, entries 4, 5 and 6 stay and 4 are dropped. A capacity of 0
// behaves like 1.
TEST(TrapLog, KeepsTheLastMessagesAndCountsTheOthers) {
    const struct {
        std::size_t capacity;
        int appended;
        std::vector<std::int64_t> kept;
    } cases[] = {
        {3, 0, {}},  {3, 1, {0}},          {3, 3, {0, 1, 2}}, {3, 4, {1, 2, 3}}, {3, 7, {4, 5, 6}},
        {1, 5, {4}}, {4, 9, {5, 6, 7, 8}}, {0, 2, {1}}, // no capacity still keeps the newest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " / " << c.appended);
        record::TrapLog log(c.capacity);
        for (int i = 0; i < c.appended; ++i) {
            // Append gives back the entry as stored, so its number can be read at once, even when
            // an older one had to go.
            EXPECT_EQ(log.Append(Numbered(i)).timeMicros, i);
        }
        EXPECT_EQ(Kept(log), c.kept);
        EXPECT_EQ(log.Total(), static_cast<std::uint64_t>(c.appended));
        // Dropped is also the sequence number of the oldest entry kept, which the range check
        // below relies on.
        EXPECT_EQ(log.Dropped(), log.Total() - c.kept.size());
        // Every sequence number finds its own entry while it is kept, and
        // nothing once it was pushed out or before it came.
        for (std::uint64_t s = 0; s < log.Total() + 2; ++s) {
            // Sequence numbers start at 0 and go up by one for each append, so here they equal the
            // entry's own number. The loop runs two past the total to ask for entries that have
            // not come yet.
            const record::LogEntry* entry = log.BySequence(s);
            if (s >= log.Dropped() && s < log.Total()) {
                ASSERT_NE(entry, nullptr) << s;
                EXPECT_EQ(entry->timeMicros, static_cast<std::int64_t>(s));
            } else {
                EXPECT_EQ(entry, nullptr) << s;
            }
        }
    }
}

// An entry whose one binding holds `size` bytes, numbered n.
record::LogEntry Sized(std::int64_t n, std::size_t size) {
    record::LogEntry entry = Numbered(n);
    entry.AddBinding("1.3.6.1.4.1.9.9", std::string(size, 'v'));
    return entry;
}

TEST(TrapLog, KeepsNoMoreBytesThanItsBudgetButTheNewestWhole) {
    // Measured rather than written as a constant, so the budgets below follow what an entry really
    // costs, its overhead included.
    const std::size_t unit = Sized(0, 1000).Bytes();
    const struct {
        const char* what;
        std::size_t capacity;
        std::size_t budget;
        std::vector<std::size_t> sizes; // of the entries appended, in order
        // The 2000-byte row: three small entries fill the budget, and the larger one costs more
        // than one unit but less than two. Dropping only entry 0 would still be too much, so 1
        // goes as well and {2, 3} stay. The 10000-byte entry exceeds the budget by itself, so it
        // stays alone until the next one arrives.
        std::vector<std::int64_t> kept;
    } cases[] = {
        {"room for three", 100, 3 * unit, {1000, 1000, 1000, 1000, 1000}, {2, 3, 4}},
        {"just under three", 100, 3 * unit - 1, {1000, 1000, 1000, 1000}, {2, 3}},
        {"one larger than the budget", 100, 3 * unit, {1000, 1000, 10000}, {2}},
        {"and the next pushes it out", 100, 3 * unit, {1000, 10000, 1000}, {2}},
        {"a large one pushes out what it needs", 100, 3 * unit, {1000, 1000, 1000, 2000}, {2, 3}},
        {"the count binds first", 2, 3 * unit, {1000, 1000, 1000}, {1, 2}},
        {"no budget keeps the newest", 100, 0, {1000, 1000}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record::TrapLog log(c.capacity, c.budget);
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            log.Append(Sized(static_cast<std::int64_t>(i), c.sizes[i]));
        }
        EXPECT_EQ(Kept(log), c.kept);
        EXPECT_EQ(log.Dropped(), c.sizes.size() - c.kept.size());
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < log.Size(); ++i) {
            bytes += log.At(i).Bytes();
            // Whole: the binding has every byte it came with.
            log.At(i).ForEachBinding([&](const record::BindingView& binding) {
                // The position in the log shifts once entries are dropped, so the size is looked
                // up by the entry's own number, which is its index in sizes.
                EXPECT_EQ(binding.value.size(),
                          c.sizes[static_cast<std::size_t>(log.At(i).timeMicros)]);
            });
        }
        // The log's total must equal the sum over the kept entries; a dropped entry whose bytes
        // were not taken off would show here.
        EXPECT_EQ(log.Bytes(), bytes);
        // Going over the budget is allowed only for a single entry, the newest.
        EXPECT_TRUE(log.Size() == 1 || log.Bytes() <= c.budget);
    }
}

// The byte budget is 32 MiB, 33,554,432 bytes. These entries hold no texts, so the count is the
// limit that acts: of 10,005 the first five go, and the oldest left is number 5.
TEST(TrapLog, TheDefaultKeepsTenThousand) {
    record::TrapLog log;
    EXPECT_EQ(log.Capacity(), 10000u);
    EXPECT_EQ(log.Budget(), 32u << 20);
    for (int i = 0; i < 10005; ++i) {
        log.Append(Numbered(i));
    }
    EXPECT_EQ(log.Size(), 10000u);
    EXPECT_EQ(log.Dropped(), 5u);
    EXPECT_EQ(log.At(0).timeMicros, 5);
    EXPECT_EQ(log.At(9999).timeMicros, 10004);
}

} // namespace

namespace {

// The calls are mixed on purpose: bindings and actions must each come back in their own order,
// whatever was added between them, and a second SetNotification replaces the first. Empty values
// and names are kept as empty texts, not skipped.
TEST(LogEntry, KeepsBindingsActionsAndTheLastNotificationInOrder) {
    record::LogEntry entry;
    EXPECT_EQ(entry.Notification(), "");
    entry.AddBinding("1.3.6.1.2.1.1.3.0", "4200");
    entry.SetNotification("1.3.6.1.6.3.1.1.5.3");
    entry.AddAction(watch::TrapStep::Cleared, "1.9.1", "Door");
    entry.AddBinding("1.9.1", "");
    entry.SetNotification("1.3.6.1.6.3.1.1.5.4");
    entry.AddAction(watch::TrapStep::TableFull, "1.9.2", "");
    // The explicit length 8 puts the NUL and "here" into the argument; a plain literal would
    // already end at "cut" and test nothing.
    entry.AddBinding("1.9.3", std::string("cut\0here", 8)); // a NUL ends a text
    std::vector<std::string> seen;
    entry.ForEachBinding([&](const record::BindingView& b) {
        seen.push_back(std::string(b.oid) + "=" + std::string(b.value));
    });
    entry.ForEachAction([&](const record::ActionView& a) {
        // The kind is printed as its number, so the expected 2 for Cleared and 4 for TableFull
        // depend on the order of the enum.
        seen.push_back(std::to_string(static_cast<int>(a.kind)) + " " + std::string(a.oid) + " " +
                       std::string(a.name));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1.3.6.1.2.1.1.3.0=4200", "1.9.1=", "1.9.3=cut",
                                              "2 1.9.1 Door", "4 1.9.2 "}));
    EXPECT_EQ(entry.Notification(), "1.3.6.1.6.3.1.1.5.4");
    EXPECT_EQ(entry.BindingCount(), 3u);
    EXPECT_EQ(entry.ActionCount(), 2u);

    // Copied before the Clear to show that the copy has its own contents: it still has its three
    // bindings when the original is empty.
    const record::LogEntry copy = entry;
    entry.Clear();
    EXPECT_EQ(entry.Notification(), "");
    EXPECT_EQ(entry.BindingCount(), 0u);
    entry.ForEachBinding([](const record::BindingView&) { ADD_FAILURE() << "a binding left"; });
    EXPECT_EQ(copy.Notification(), "1.3.6.1.6.3.1.1.5.4");
    EXPECT_EQ(copy.BindingCount(), 3u);
}

// An entry gives back each text it was given whole and in order, whatever its
// length (the largest values of a datagram, in hex, are over 100 KB), and a
// text with a NUL up to the NUL.
TEST(LogEntry, GivesBackEveryTextWholeWhateverItsLength) {
    // 127 and 128, and 16383 and 16384, lie on either side of 2^7 and 2^14; 0 and 140000 cover the
    // empty and the very long text.
    const std::vector<std::size_t> lengths = {0, 1, 127, 128, 255, 16383, 16384, 140000};
    record::LogEntry entry;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // Each text has its own letter, a to h, so a text returned in another's place would not
        // pass, even where only the start was compared.
        std::string text(lengths[i], static_cast<char>('a' + i));
        texts.push_back(text);
        // The value lengths run the other way, from 8 down to 1, and syntax and hex flag change
        // with i, so fields mixed up within a binding or between neighbours would be noticed.
        entry.AddBinding(text, std::string(lengths.size() - i, 'v'), static_cast<smiUINT32>(i),
                         i % 2 == 1);
        entry.AddAction(watch::TrapStep::Cleared, "1.9", text);
        // Set again in every round, so a replaced notification of any of these lengths must leave
        // the bindings and actions around it intact.
        entry.SetNotification(text);
    }
    entry.AddBinding(std::string("cut\0here", 8), "x");
    entry.SetNotification(std::string("1.3\0.6", 6));
    std::size_t i = 0;
    entry.ForEachBinding([&](const record::BindingView& binding) {
        // Index 8 is the ninth binding, added after the loop; it has no counterpart in texts and
        // must end at its NUL.
        if (i < texts.size()) {
            EXPECT_EQ(binding.oid, texts[i]) << i;
            EXPECT_EQ(binding.value, std::string(lengths.size() - i, 'v')) << i;
            EXPECT_EQ(binding.syntax, i);
            EXPECT_EQ(binding.hex, i % 2 == 1);
        } else {
            EXPECT_EQ(binding.oid, "cut");
        }
        ++i;
    });
    // Without this count the checks inside the callback would pass even if it had never been
    // called.
    EXPECT_EQ(i, texts.size() + 1);
    EXPECT_EQ(entry.BindingCount(), texts.size() + 1);
    i = 0;
    entry.ForEachAction([&](const record::ActionView& action) {
        // Guards texts[i] below. A failed ASSERT returns only from the lambda, not from the test,
        // so the remaining actions are still visited.
        ASSERT_LT(i, texts.size());
        EXPECT_EQ(action.kind, watch::TrapStep::Cleared);
        EXPECT_EQ(action.oid, "1.9");
        EXPECT_EQ(action.name, texts[i]) << i;
        ++i;
    });
    EXPECT_EQ(i, texts.size());
    EXPECT_EQ(entry.Notification(), "1.3");
}

} // namespace

// The history of the Data rows: every row keeps at least its last hour of
// answers within a bound for all rows together, the last answer's facts,
// what Connect and Load start over, and the breaks a plot needs.
#include "history/RowHistory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using history::Kind;
using history::RowHistory;

// Drives a row history through loads, connects, requests, answers and ticks, and checks what each
// row then holds. The history takes its time from a function handed to it, so a test moves the
// clock by changing a variable and hours of polling pass at once. Each test calls Loaded first,
// since that creates the rows the other calls refer to by index. Polled plays the dialog's timer
// for the long runs; the other tests make the calls themselves.
constexpr std::int64_t kTick = 200'000; // microseconds
constexpr std::int64_t kHour = 3'600'000'000;

MibItem Item(const std::string& oid, WORD scale = 0) {
    MibItem item{};
    std::snprintf(item.oid, sizeof item.oid, "%s", oid.c_str());
    std::snprintf(item.name, sizeof item.name, "item %s", oid.c_str());
    item.scale = scale;
    return item;
}

// The OIDs differ in their last number. They have to, because loading matches old history to new
// rows by OID.
std::vector<MibItem> Items(int count) {
    std::vector<MibItem> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(Item("1.3.6.1.4.1.99." + std::to_string(i)));
    }
    return items;
}

smiVALUE Counter(std::uint32_t n) {
    smiVALUE value{};
    value.syntax = SNMP_SYNTAX_CNTR32;
    value.value.uNumber = n;
    return value;
}

// The value only points at the caller's bytes, so the string must outlive each use of it. The
// const_cast merely satisfies the pointer type of the field.
smiVALUE Octets(const std::string& bytes) {
    smiVALUE value{};
    value.syntax = SNMP_SYNTAX_OCTETS;
    value.value.string.len = static_cast<smiUINT32>(bytes.size());
    value.value.string.ptr = reinterpret_cast<smiBYTE*>(const_cast<char*>(bytes.data()));
    return value;
}

// A row history on a clock of its own, ticking as the dialog's poll timer does:
// one request per tick, round robin, each answered in the next tick.
struct Polled {
    // The clock function captures this, so a copied or moved object would go on reading the old
    // one's time. Since now is declared before rowHistory, it is already set when the history is
    // built.
    explicit Polled(int rows) : rowHistory([this] { return now; }) {
        const std::vector<MibItem> items = Items(rows);
        rowHistory.Loaded("/tmp/items.csv", items);
        rowHistory.ConnectStarted();
    }
    // State carries over between calls, so a second call goes on where the first stopped. With 7
    // rows, tick 0 only asks row 0, tick 1 takes row 0's answer and asks row 1, and tick 7 asks
    // row 0 again.
    void Ticks(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            const int rows = rowHistory.Rows();
            if (last >= 0) {
                rowHistory.ResponseTaken();
                // The counter is the clock in milliseconds cut to 32 bits, so it rises by 200 per
                // tick and wraps by itself.
                rowHistory.Answered(last, Counter(static_cast<std::uint32_t>(now / 1000)));
            }
            last = static_cast<int>(tick % rows);
            rowHistory.RequestSent(last);
            rowHistory.TickDone();
            ++tick;
            now += kTick;
        }
    }

    std::int64_t now = 1'700'000'000'000'000;
    std::int64_t tick = 0;
    int last = -1;
    RowHistory rowHistory;
};

TEST(RowHistoryTest, CapacityPerRowSharesOneBound) {
    struct Case {
        int rows;
        std::size_t perRow;
    };
    // No rows must give 0 rather than divide by zero. Otherwise the division rounds down: 36,000 /
    // 99 gives 363, which leaves 63 places unused.
    for (const Case& c :
         std::vector<Case>{{0, 0}, {1, 36'000}, {2, 18'000}, {99, 363}, {100, 360}}) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(RowHistory::CapacityPerRow(c.rows), c.perRow);
    }
    // Rounding down loses fewer places than there are rows, so at most 99, which is why the lower
    // bound can be 36,000 - 100.
    for (int rows = 1; rows <= 100; ++rows) {
        SCOPED_TRACE(rows);
        EXPECT_LE(RowHistory::CapacityPerRow(rows) * static_cast<std::size_t>(rows), 36'000u);
        // One hour at one answer per tick, shared by the rows.
        EXPECT_GE(RowHistory::CapacityPerRow(rows) * static_cast<std::size_t>(rows),
                  18'000u * 2 - 100);
    }
}

TEST(RowHistoryTest, EveryRowKeepsAtLeastItsLastHourWithinTheBound) {
    for (const int rows : {1, 7, 100}) {
        SCOPED_TRACE(rows);
        Polled p(rows);
        // Two hours of polling: the rings are full and have wrapped.
        p.Ticks(2 * kHour / kTick);
        std::size_t samples = 0;
        for (int row = 0; row < rows; ++row) {
            const history::Ring& ring = p.rowHistory.History(row);
            // An assertion, not an expectation, because the next line reads the ring's first
            // element.
            ASSERT_FALSE(ring.Empty());
            // The oldest sample must be at least an hour old. With 100 rows each is answered every
            // 20 s, so an hour takes 180 of its 360 places.
            EXPECT_LE(ring[0].micros, p.now - kHour) << "row " << row;
            EXPECT_LE(ring.Size(), RowHistory::CapacityPerRow(rows));
            samples += ring.Size();
        }
        EXPECT_LE(samples, 36'000u);
        // The 100 KiB on top are an allowance for whatever the history counts besides samples.
        EXPECT_LE(p.rowHistory.Bytes(), 36'000 * sizeof(history::Sample) + 100 * 1024);
    }
}

TEST(RowHistoryTest, AFloodOfAnswersStaysWithinTheBound) {
    std::int64_t now = 0;
    RowHistory rowHistory([&] { return now; });
    const std::vector<MibItem> items = Items(100);
    rowHistory.Loaded("x.csv", items);
    // Each row gets 2,000 answers for its 360 places, only a microsecond apart and with no ticks
    // between them. The bound must therefore rest on the number of samples, not on their age.
    for (int i = 0; i < 200'000; ++i) {
        rowHistory.Answered(i % 100, Counter(static_cast<std::uint32_t>(i)));
        ++now;
    }
    EXPECT_EQ(rowHistory.History(0).Size(), RowHistory::CapacityPerRow(100));
    EXPECT_LE(rowHistory.Bytes(), 36'000 * sizeof(history::Sample) + 100 * 1024);
}

TEST(RowHistoryTest, LastAnswerFactsAndCountsSinceConnect) {
    std::int64_t now = 5'000'000;
    RowHistory rowHistory([&] { return now; });
    const std::vector<MibItem> items = {Item("1.3.6.1.2.1.1.5.0"), Item("1.3.6.1.2.1.1.3.0", 100)};
    rowHistory.Loaded("/tmp/a.csv", items);
    EXPECT_TRUE(rowHistory.HasFile());
    EXPECT_EQ(rowHistory.Path(), "/tmp/a.csv");
    EXPECT_FALSE(rowHistory.Row(0).answer.has_value());
    EXPECT_EQ(rowHistory.Row(1).item.scale, 100);

    rowHistory.ConnectStarted();
    rowHistory.RequestSent(0);
    rowHistory.RequestSent(1);
    now = 6'000'000;
    rowHistory.ResponseTaken();
    const std::string long600(600, 'x');
    rowHistory.Answered(0, Octets(long600));
    ASSERT_TRUE(rowHistory.Row(0).answer.has_value());
    // The stamp is the clock's time when the answer was recorded, not the 5,000,000 at which the
    // request went out.
    EXPECT_EQ(rowHistory.Row(0).answer->micros, 6'000'000);
    EXPECT_EQ(rowHistory.Row(0).answer->syntax, SNMP_SYNTAX_OCTETS);
    EXPECT_EQ(rowHistory.Row(0).answer->byteCount, 600u);
    EXPECT_EQ(rowHistory.Row(0).answer->bytes, long600); // whole, for the export
    EXPECT_EQ(rowHistory.RequestsSinceConnect(), 2u);
    EXPECT_EQ(rowHistory.AnswersSinceConnect(), 1u);
    EXPECT_EQ(rowHistory.LastAnswerMicros(), std::optional<std::int64_t>(6'000'000));
    // Text still enters the ring, as a sample without a number, so that a plot breaks there.
    EXPECT_EQ(rowHistory.History(0).Newest().kind, Kind::NotNumber);

    // Connect counts again and makes every row stale; the last answer's facts
    // describe the value still shown.
    rowHistory.ConnectStarted();
    EXPECT_EQ(rowHistory.RequestsSinceConnect(), 0u);
    EXPECT_EQ(rowHistory.AnswersSinceConnect(), 0u);
    EXPECT_FALSE(rowHistory.LastAnswerMicros().has_value());
    EXPECT_TRUE(rowHistory.Stale(0));
    EXPECT_TRUE(rowHistory.Row(0).answer.has_value());
    EXPECT_EQ(rowHistory.History(0).Newest().kind, Kind::Break);
    // Row 1 was never answered, yet it holds a break as well.
    EXPECT_EQ(rowHistory.History(1).Newest().kind, Kind::Break);
}

TEST(RowHistoryTest, ARowGoneStaleBreaksItsLine) {
    std::int64_t now = 0;
    RowHistory rowHistory([&] { return now; });
    const std::vector<MibItem> items = Items(2);
    rowHistory.Loaded("x.csv", items);
    rowHistory.Answered(0, Counter(1));
    // The clock stays at 0 throughout, so staleness is counted in ticks. With two rows, four ticks
    // without an answer leave row 0 fresh and the fifth turns it stale.
    for (int tick = 1; tick <= 4; ++tick) {
        rowHistory.TickDone();
        EXPECT_TRUE(rowHistory.TurnedStale().empty()) << "tick " << tick;
    }
    EXPECT_FALSE(rowHistory.Stale(0));
    rowHistory.TickDone();
    // Only rows that turned stale in this very tick are listed. Row 1, which never had an answer,
    // is not among them.
    EXPECT_EQ(std::vector<int>(rowHistory.TurnedStale().begin(), rowHistory.TurnedStale().end()),
              std::vector<int>{0});
    EXPECT_TRUE(rowHistory.Stale(0));
    EXPECT_EQ(rowHistory.History(0).Newest().kind, Kind::Break);
    EXPECT_EQ(rowHistory.History(0).Size(), 2u);
    rowHistory.TickDone(); // stays stale: no second break
    EXPECT_EQ(rowHistory.History(0).Size(), 2u);
}

TEST(RowHistoryTest, LoadingAgainKeepsTheHistoryOfTheSameOid) {
    std::int64_t now = 0;
    RowHistory rowHistory([&] { return now; });
    const std::vector<MibItem> first = {Item("1.1"), Item("1.2"), Item("1.3")};
    rowHistory.Loaded("a.csv", first);
    // The rows get the raw values 10, 20 and 30, which show below whose history ended up where.
    for (int i = 0; i < 3; ++i) {
        rowHistory.Answered(i, Counter(static_cast<std::uint32_t>(10 * (i + 1))));
    }
    // 1.2 moves to row 0 and keeps its answer, 1.3 comes twice (the first
    // takes its history), 1.9 is new.
    const std::vector<MibItem> second = {Item("1.2"), Item("1.3", 10), Item("1.3"), Item("1.9")};
    rowHistory.Loaded("b.csv", second);
    ASSERT_EQ(rowHistory.Rows(), 4);
    EXPECT_EQ(rowHistory.Path(), "b.csv");
    // The two samples are the old answer of 20 and the break that loading adds after it.
    EXPECT_EQ(rowHistory.History(0).Size(), 2u);
    EXPECT_EQ(rowHistory.History(0)[0].raw, 20u);
    EXPECT_EQ(rowHistory.History(0)[1].kind, Kind::Break);
    EXPECT_EQ(rowHistory.History(1)[0].raw, 30u);
    // The OID alone decides the match: the row takes over the history although its scale changed,
    // and the new scale applies.
    EXPECT_EQ(rowHistory.Row(1).item.scale, 10);
    EXPECT_TRUE(rowHistory.History(2).Empty());
    EXPECT_TRUE(rowHistory.History(3).Empty());
    // Going from three rows to four cuts each ring from 12,000 places to 9,000.
    EXPECT_EQ(rowHistory.History(0).Capacity(), RowHistory::CapacityPerRow(4));
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(rowHistory.Stale(row)) << row; // the "0" of Load is no answer
        EXPECT_FALSE(rowHistory.Row(row).answer.has_value()) << row;
    }
}

TEST(RowHistoryTest, RowsOutOfRangeReadAsEmpty) {
    RowHistory rowHistory([] { return 0; });
    const std::vector<MibItem> items = Items(1);
    rowHistory.Loaded("x.csv", items);
    // With one row loaded, 1 is the first index past the end. Both answers must be dropped without
    // reaching row 0.
    rowHistory.Answered(1, Counter(1));
    rowHistory.Answered(-1, Counter(1));
    EXPECT_TRUE(rowHistory.History(0).Empty());
    EXPECT_TRUE(rowHistory.History(5).Empty());
    EXPECT_STREQ(rowHistory.Row(-1).item.oid, "");
    EXPECT_TRUE(rowHistory.Stale(7));
}

} // namespace

// A row's samples as a plot: numbers as they are or divided by the scale,
// counters as rates per second across their wrap, and a new line wherever the
// row had no number, went stale, or a counter went backwards.
#include "history/Curve.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using history::Kind;
using history::Sample;

// Runs a table of cases through a plotting curve and compares the lines of points that come out.
// Plot builds a fresh curve for each case, turns the table's seconds into microsecond samples,
// feeds them in order and gathers the returned steps into lines. Order matters, because a counter
// reading is judged against an earlier one; a new curve per case keeps one case's state out of the
// next.
constexpr std::uint64_t k2to32 = 1ULL << 32;

// The raw value defaults to 0 so that breaks and answers that are no number can leave it out.
struct In {
    Kind kind;
    double seconds;
    std::uint64_t raw = 0;
};

// Equality has no tolerance. That works because the expected values, such as 42.5 or -2.5, have
// exact binary forms; a rate of one third would need more care.
struct Out {
    double seconds;
    double value;
    bool operator==(const Out& other) const {
        return seconds == other.seconds && value == other.value;
    }
};
using Lines = std::vector<std::vector<Out>>;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Out. A
// failing case then prints points such as 10s:100.
std::ostream& operator<<(std::ostream& out, const Out& point) {
    return out << point.seconds << "s:" << point.value;
}

Lines Plot(std::uint16_t scale, const std::vector<In>& samples) {
    history::Curve curve(scale);
    Lines lines;
    for (const In& in : samples) {
        Sample sample;
        sample.kind = in.kind;
        sample.micros = static_cast<std::int64_t>(in.seconds * 1e6);
        sample.raw = in.raw;
        const history::Curve::Step step = curve.Add(sample);
        if (!step.point) {
            continue;
        }
        // The emptiness test keeps back() off an empty vector when the curve fails to flag its
        // first point: the expectation reports it and the case still runs to its end.
        if (step.newLine || lines.empty()) {
            EXPECT_TRUE(step.newLine) << "the first point starts a line";
            lines.emplace_back();
        }
        lines.back().push_back({static_cast<double>(step.point->micros) / 1e6, step.point->value});
    }
    return lines;
}

// The conversion is modulo 2^64, so -5 travels as 2^64 - 5 and must be read back as signed before
// a scale of 2 makes it -2.5.
std::uint64_t Signed(std::int64_t n) {
    return static_cast<std::uint64_t>(n);
}

struct CurveCase {
    const char* name;
    std::uint16_t scale;
    std::vector<In> samples;
    Lines lines;
};

TEST(CurveTest, NumbersRatesAndBreaks) {
    // From 2^32 - 300 to 700 a Counter32 advances 300 + 700 = 1000, or 100 a second over 10 s.
    // From 2^31 + 10 to 9 is 2^31 - 1, still a wrap; from 1,000,000,000 to 10 would be
    // 3,294,967,306, over half the range, so a reset. At 2^60 doubles lie 256 apart, so the step
    // of 5000 must be taken in integers before dividing. For the repeated moment the first reading
    // stays the base: (300 - 100) / 10 = 20.
    const std::vector<CurveCase> cases = {
        {"a gauge as it is",
         1,
         {{Kind::Unsigned, 0, 10}, {Kind::Unsigned, 5, 20}, {Kind::Unsigned, 10, 4294967295}},
         {{{0, 10}, {5, 20}, {10, 4294967295.0}}}},
        {"scale 0 is as it is too", 0, {{Kind::Signed, 0, Signed(-42)}}, {{{0, -42}}}},
        {"a negative INTEGER divided by the scale",
         2,
         {{Kind::Signed, 0, Signed(-5)}, {Kind::Signed, 1, Signed(1234)}},
         {{{0, -2.5}, {1, 617}}}},
        {"TimeTicks in hundredths read in seconds",
         100,
         {{Kind::Unsigned, 0, 4250}, {Kind::Unsigned, 20, 6250}},
         {{{0, 42.5}, {20, 62.5}}}},
        {"a Counter32's rate per second",
         1,
         {{Kind::Counter32, 0, 1000}, {Kind::Counter32, 10, 2000}, {Kind::Counter32, 20, 4000}},
         {{{10, 100}, {20, 200}}}},
        {"an unchanged counter is a rate of 0",
         1,
         {{Kind::Counter32, 0, 7}, {Kind::Counter32, 4, 7}},
         {{{4, 0}}}},
        {"a Counter32 wraps at 2^32",
         1,
         {{Kind::Counter32, 0, k2to32 - 300}, {Kind::Counter32, 10, 700}},
         {{{10, 100}}}},
        {"a Counter32 from its top to 0",
         1,
         {{Kind::Counter32, 0, k2to32 - 1}, {Kind::Counter32, 1, 0}},
         {{{1, 1}}}},
        {"a Counter32 reset starts a new line, no spike",
         1,
         {{Kind::Counter32, 0, 5000},
          {Kind::Counter32, 10, 6000},
          {Kind::Counter32, 20, 100},
          {Kind::Counter32, 30, 1100}},
         {{{10, 100}}, {{30, 100}}}},
        {"a wrap of more than half the range is a reset",
         1,
         {{Kind::Counter32, 0, 1'000'000'000},
          {Kind::Counter32, 10, 10},
          {Kind::Counter32, 20, 20}},
         {{{20, 1}}}},
        {"a wrap of just under half the range is a wrap",
         1,
         {{Kind::Counter32, 0, (1ULL << 31) + 10}, {Kind::Counter32, 1, 9}},
         {{{1, 2147483647.0}}}},
        {"a Counter64 beyond 2^53 keeps its exact steps",
         1,
         {{Kind::Counter64, 0, 1ULL << 60}, {Kind::Counter64, 10, (1ULL << 60) + 5000}},
         {{{10, 500}}}},
        {"a Counter64 wraps at 2^64",
         1,
         {{Kind::Counter64, 0, ~0ULL - 99}, {Kind::Counter64, 10, 900}},
         {{{10, 100}}}},
        {"a Counter64 going backwards starts a new line",
         1,
         {{Kind::Counter64, 0, 1'000'000'000'000},
          {Kind::Counter64, 10, 1'000'000'000'100},
          {Kind::Counter64, 20, 1'000'000},
          {Kind::Counter64, 30, 1'000'500}},
         {{{10, 10}}, {{30, 50}}}},
        {"the scale divides the rate",
         1000,
         {{Kind::Counter64, 0, 0}, {Kind::Counter64, 10, 50'000}},
         {{{10, 5}}}},
        {"the same moment twice says nothing",
         1,
         {{Kind::Counter32, 10, 100}, {Kind::Counter32, 10, 200}, {Kind::Counter32, 20, 300}},
         {{{20, 20}}}},
        {"rates over uneven intervals",
         1,
         {{Kind::Counter32, 0, 0}, {Kind::Counter32, 0.5, 100}, {Kind::Counter32, 2.5, 200}},
         {{{0.5, 200}, {2.5, 50}}}},
        {"an answer that is no number breaks the line",
         1,
         {{Kind::Unsigned, 0, 1},
          {Kind::NotNumber, 1},
          {Kind::Unsigned, 2, 2},
          {Kind::Unsigned, 3, 3}},
         {{{0, 1}}, {{2, 2}, {3, 3}}}},
        {"a counter needs two numbers after a break",
         1,
         {{Kind::Counter32, 0, 0},
          {Kind::Counter32, 10, 100},
          {Kind::Break, 15},
          {Kind::Counter32, 20, 200},
          {Kind::Counter32, 30, 300}},
         {{{10, 10}}, {{30, 10}}}},
        {"a gauge that turns into a counter",
         1,
         {{Kind::Unsigned, 0, 5}, {Kind::Counter32, 10, 100}, {Kind::Counter32, 20, 200}},
         {{{0, 5}}, {{20, 10}}}},
        {"a Counter32 that turns into a Counter64",
         1,
         {{Kind::Counter32, 0, 100}, {Kind::Counter64, 10, 200}, {Kind::Counter64, 20, 300}},
         {{{20, 10}}}},
        {"only breaks: nothing to plot", 1, {{Kind::Break, 0}, {Kind::NotNumber, 1}}, {}},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Plot(c.scale, c.samples), c.lines);
    }
}

} // namespace

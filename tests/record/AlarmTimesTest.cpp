// The alarms' times: raised, how often set since the load, last set and
// clear, as the Events rows' tooltips show them.
#include "record/AlarmTimes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using K = watch::TrapStep;

// Seconds past 2023-11-14 22:13:20 UTC, in microseconds.
std::int64_t At(int seconds) {
    // Widened before multiplying: an int product would overflow from 2148 seconds on.
    return 1700000000000000 + std::int64_t{seconds} * 1000000;
}

// The expected texts are UTC clock times, so the zone is pinned first, and tzset makes the C
// library take up the new TZ. The setting stays for the rest of the process.
TEST(AlarmTimes, SetsAndClearsAreCountedAndTimed) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // AlreadyActive and TableFull both count as sets, but neither starts a raise. Sets at 1, 5 and
    // 7 give a count of 3, raised at :21 and last set at :27. A clear drops the Raised line and
    // keeps the count.
    const struct {
        const char* what;
        std::vector<std::pair<K, int>> notes; // what happened to alarm "a", when
        const char* text;                     // "" for none kept
    } cases[] = {
        {"never named", {}, ""},
        {"named by no alarm", {{K::NoSuchAlarm, 1}}, ""},
        {"set once",
         {{K::Set, 1}},
         "Raised 2023-11-14 22:13:21.000\nSet 1 time since the MIB file was loaded\n"
         "Last set 2023-11-14 22:13:21.000\nLast clear never"},
        {"set, set again, set again",
         {{K::Set, 1}, {K::AlreadyActive, 5}, {K::AlreadyActive, 7}},
         "Raised 2023-11-14 22:13:21.000\nSet 3 times since the MIB file was loaded\n"
         "Last set 2023-11-14 22:13:27.000\nLast clear never"},
        {"set, cleared",
         {{K::Set, 1}, {K::Cleared, 2}},
         "Set 1 time since the MIB file was loaded\nLast set 2023-11-14 22:13:21.000\n"
         "Last clear 2023-11-14 22:13:22.000"},
        {"set, cleared, raised again",
         {{K::Set, 1}, {K::Cleared, 2}, {K::Set, 9}},
         "Raised 2023-11-14 22:13:29.000\nSet 2 times since the MIB file was loaded\n"
         "Last set 2023-11-14 22:13:29.000\nLast clear 2023-11-14 22:13:22.000"},
        {"a clear while not active",
         {{K::NotActive, 3}},
         "Set 0 times since the MIB file was loaded\nLast set never\n"
         "Last clear 2023-11-14 22:13:23.000"},
        {"a set refused for want of a slot",
         {{K::TableFull, 4}},
         "Set 1 time since the MIB file was loaded\nLast set 2023-11-14 22:13:24.000\n"
         "Last clear never"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record::AlarmTimes times;
        for (const auto& [kind, seconds] : c.notes) {
            times.Note({kind, "a", "A"}, At(seconds));
        }
        // Noted last, at 22:15:00, so a time or count leaking between alarms would show in the
        // text of "a".
        times.Note({K::Set, "b", "B"}, At(100)); // another alarm changes nothing of a's
        const record::AlarmTime* time = times.Find("a");
        // A missing entry becomes the empty text that the first two cases expect. The pointer is
        // not used again after the reset.
        EXPECT_EQ(time != nullptr ? record::AlarmTimeText(*time) : std::string(), c.text);
        times.Reset();
        EXPECT_EQ(times.Find("a"), nullptr);
        // In the cases that keep nothing for "a", only "b" proves that the reset removed
        // something.
        EXPECT_EQ(times.Find("b"), nullptr);
    }
}

} // namespace

// The layer's drop counters as an array, so tests can take differences,
// sum them and name them in tables.
#pragma once

#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/SnmpSettings.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace winsnmp::test {

// Shared by the name table, Counts and the index constants. A new counter has to take the same
// position in kCounterNames, readCounts() and counterOf(), because nothing but that position ties
// a name to its value.
constexpr std::size_t kCounters = 15;
constexpr std::array<const char*, kCounters> kCounterNames = {"accepted",
                                                              "malformed",
                                                              "unsupported",
                                                              "strangers",
                                                              "badCommunity",
                                                              "unexpected",
                                                              "queueFull",
                                                              "usmUnknownUser",
                                                              "usmWrongDigest",
                                                              "usmNotInTimeWindow",
                                                              "usmDecryptionError",
                                                              "usmUnknownEngine",
                                                              "usmUnsupportedLevel",
                                                              "wrongVersion",
                                                              "informRetries"};
constexpr std::size_t kAcceptedCounter = 0;
constexpr std::size_t kQueueFullCounter = 6;
constexpr std::size_t kInformRetriesCounter = 14;
// Pins the last name to index 14, so a name inserted or removed further up without adjusting the
// constants stops the build instead of shifting labels in test tables.
static_assert(std::string_view(kCounterNames[kInformRetriesCounter]) == "informRetries");
using Counts = std::array<std::uint64_t, kCounters>;

// Takes one snapshot and copies it in kCounterNames order, so the values all come from the same
// call. queueFull, for example, is the seventh entry and so lands on index 6, kQueueFullCounter.
inline Counts readCounts() {
    const SnmpDropCounters c = SnmpGetDropCounters();
    return {c.accepted,
            c.malformed,
            c.unsupported,
            c.strangers,
            c.badCommunity,
            c.unexpected,
            c.queueFull,
            c.usmUnknownUser,
            c.usmWrongDigest,
            c.usmNotInTimeWindow,
            c.usmDecryptionError,
            c.usmUnknownEngine,
            c.usmUnsupportedLevel,
            c.wrongVersion,
            c.informRetries};
}

// Sums the whole array, accepted and informRetries included, so it is not a count of drops alone.
// Applied to a difference() it tells how many steps the counters made in between.
inline std::uint64_t total(const Counts& c) {
    std::uint64_t sum = 0;
    for (const std::uint64_t n : c) {
        sum += n;
    }
    return sum;
}

inline Counts difference(const Counts& after, const Counts& before) {
    Counts d{};
    for (std::size_t i = 0; i < kCounters; ++i) {
        // The subtraction is unsigned, so the later snapshot must come first: 5 - 3 gives 2, but
        // swapped arguments wrap round to 2^64 - 2.
        d[i] = after[i] - before[i];
    }
    return d;
}

// The counter that a verdict of the intake moves.
inline std::size_t counterOf(Verdict v) {
    switch (v) {
    case Verdict::Accepted:
        return kAcceptedCounter;
    case Verdict::Malformed:
        return 1;
    case Verdict::Unsupported:
        return 2;
    case Verdict::Stranger:
        return 3;
    case Verdict::BadCommunity:
        return 4;
    case Verdict::Unexpected:
        return 5;
    // Index 6 is passed over because it belongs to queueFull, for which no case stands here, so
    // the USM verdicts start at 7.
    case Verdict::UnknownUser:
        return 7;
    case Verdict::WrongDigest:
        return 8;
    case Verdict::NotInTimeWindow:
        return 9;
    case Verdict::DecryptionError:
        return 10;
    case Verdict::UnknownEngine:
        return 11;
    case Verdict::UnsupportedLevel:
        return 12;
    case Verdict::WrongVersion:
        return 13;
    }
    // Reached by a verdict without a case above; it is counted under index 6.
    return kQueueFullCounter;
}

} // namespace winsnmp::test

// The layer's drop counters as an array, so tests can take differences,
// sum them and name them in tables.
#pragma once

#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/SnmpSettings.h"

#include <array>
#include <cstdint>

namespace winsnmp::test {

constexpr std::size_t kCounters = 7;
constexpr std::array<const char*, kCounters> kCounterNames = {
    "accepted", "malformed", "unsupported", "strangers", "badCommunity", "unexpected", "queueFull"};
constexpr std::size_t kAcceptedCounter = 0;
constexpr std::size_t kQueueFullCounter = 6;
using Counts = std::array<std::uint64_t, kCounters>;

inline Counts readCounts() {
    const SnmpDropCounters c = SnmpGetDropCounters();
    return {c.accepted,     c.malformed,  c.unsupported, c.strangers,
            c.badCommunity, c.unexpected, c.queueFull};
}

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
    }
    return kQueueFullCounter;
}

} // namespace winsnmp::test

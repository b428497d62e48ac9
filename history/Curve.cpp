#include "history/Curve.h"

namespace history {

namespace {

// How far a counter moved from `from` to `to`, modulo its width; empty when
// it went backwards: a reset, or a wrap that would mean more than half the
// range went by, which no counter does between two polls.
std::optional<std::uint64_t> Forward(const Sample& from, const Sample& to) {
    const std::uint64_t half = to.kind == Kind::Counter32 ? 1ULL << 31 : 1ULL << 63;
    std::uint64_t delta = to.raw - from.raw;
    if (to.kind == Kind::Counter32) {
        delta &= 0xFFFFFFFFULL;
    }
    if (delta >= half) {
        return std::nullopt;
    }
    return delta;
}

} // namespace

Curve::Step Curve::Add(const Sample& sample) {
    Step step;
    if (!IsNumber(sample.kind)) {
        m_base.reset();
        m_broken = true;
        return step;
    }
    if (!IsCounter(sample.kind)) {
        m_base.reset();
        const double number = sample.kind == Kind::Signed
                                  ? static_cast<double>(static_cast<std::int64_t>(sample.raw))
                                  : static_cast<double>(sample.raw);
        step.point = Point{sample.micros, Scaled(number)};
    } else if (!m_base || m_base->kind != sample.kind) {
        m_base = sample; // a rate needs two answers
        m_broken = true;
        return step;
    } else {
        const std::int64_t elapsed = sample.micros - m_base->micros;
        if (elapsed <= 0) {
            return step; // the same moment twice says nothing of the rate
        }
        const std::optional<std::uint64_t> delta = Forward(*m_base, sample);
        m_base = sample;
        if (!delta) {
            m_broken = true;
            return step;
        }
        step.point = Point{sample.micros, Scaled(static_cast<double>(*delta) * 1e6 /
                                                 static_cast<double>(elapsed))};
    }
    step.newLine = m_broken;
    m_broken = false;
    return step;
}

} // namespace history

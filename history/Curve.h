// What a row's samples look like as a plot: the number itself, or for a
// counter its rate per second, divided by the item's scale as the Data list
// divides (scale 0 and 1: as it is), in lines that break where the row had no
// number, went stale, or a counter went backwards.
#pragma once

#include "history/Sample.h"

#include <cstdint>
#include <optional>

namespace history {

struct Point {
    std::int64_t micros = 0;
    double value = 0;
};

// Turns samples, oldest first, into points one at a time, so a plot can
// follow new answers without going over the old ones again.
class Curve {
public:
    explicit Curve(std::uint16_t scale) : m_scale(scale) {}

    struct Step {
        std::optional<Point> point;
        bool newLine = false; // the point starts a line of its own
    };
    Step Add(const Sample& sample);

private:
    double Scaled(double number) const {
        return m_scale > 1 ? number / static_cast<double>(m_scale) : number;
    }

    std::uint16_t m_scale;
    std::optional<Sample> m_base; // a counter's previous sample
    bool m_broken = true;         // the next point starts a line
};

} // namespace history

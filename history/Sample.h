// One answer of a Data row as its history keeps it: when it came and the
// number it carried, or that it carried none.
#pragma once

#include "platform/winsnmp/WinSnmp.h"

#include <cstdint>

namespace history {

enum class Kind : std::uint8_t {
    Signed,    // INTEGER
    Unsigned,  // Gauge32, TimeTicks, UInteger32
    Counter32, // plotted as a rate
    Counter64, // plotted as a rate
    NotNumber, // any other syntax
    Break,     // Load, Connect, or the row went stale: the line stops here
};

struct Sample {
    std::int64_t micros = 0; // wall clock, microseconds since the epoch
    std::uint64_t raw = 0;   // the number; an INTEGER as its two's complement
    Kind kind = Kind::Break;
};

// How an answer of this syntax is plotted.
Kind KindOf(smiUINT32 syntax);

// The sample of an answer: the number as the Data list reads it (unsigned for
// the 32-bit kinds, a Counter64 in full).
Sample SampleOf(const smiVALUE& value, std::int64_t micros);

inline bool IsNumber(Kind kind) {
    return kind != Kind::NotNumber && kind != Kind::Break;
}
inline bool IsCounter(Kind kind) {
    return kind == Kind::Counter32 || kind == Kind::Counter64;
}

} // namespace history

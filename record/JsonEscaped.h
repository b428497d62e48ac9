// The bytes a JSON string cannot hold as they are: quotes, backslashes and
// control characters (NUL among them). The log's texts are valid UTF-8
// already, so nothing else needs escaping in them.
#pragma once

#include <array>
#include <cstddef>

namespace record {

inline constexpr auto kJsonEscaped = [] {
    std::array<bool, 256> escaped{};
    for (std::size_t c = 0; c < 0x20; ++c) {
        escaped[c] = true;
    }
    escaped['"'] = true;
    escaped['\\'] = true;
    return escaped;
}();

} // namespace record

// Texts that say what a value really is, beside the Data list's rendering.
#pragma once

#include "platform/winsnmp/WinSnmp.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace history {

// The SMI name of a syntax code ("Counter32"); "syntax 0x2A" for a code no SMI has.
std::string SyntaxName(smiUINT32 syntax);

// Hundredths of a second as "N days, h:mm:ss.cc" ("1 day, ...", or just
// "h:mm:ss.cc" under a day).
std::string TimeTicksText(std::uint32_t ticks);

// Bytes as upper-case hex pairs separated by blanks.
std::string HexText(std::string_view bytes);

} // namespace history

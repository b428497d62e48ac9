// Bytes from the agent or the MIB file, made safe to show and to write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace record {

// True when the bytes are valid UTF-8 holding no control character (C0, DEL
// or C1): text that reads the same in a cell, a JSON string and a CSV field.
bool IsPrintableText(std::string_view bytes);
// The same, with tabs and line breaks (TAB, LF, CR) allowed: text of several
// lines, which a JSON string escapes and a cell shows on one line.
bool IsLogText(std::string_view bytes);

// The bytes with every one that is not part of valid UTF-8 replaced by
// U+FFFD, as the dialog shows them.
std::string ValidUtf8(std::string_view bytes);
// The same into `out`, reusing its room; ASCII (nearly every text) is
// copied as it is.
void AssignValidUtf8(std::string& out, std::string_view bytes);

// "0x" and two upper-case hex digits per byte, at most `maxBytes` of them,
// then "..." when there were more.
std::string HexText(const unsigned char* bytes, std::size_t count, std::size_t maxBytes);

} // namespace record

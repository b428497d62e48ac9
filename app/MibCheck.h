// agentmon --check FILE: the MIB reader run without a window, its boxes and
// the loaded records written as lines a shell script can rely on.
#pragma once

#include <cstdio>
#include <string>

constexpr int kCheckClean = 0;       // the file loaded without a box
constexpr int kCheckBoxes = 1;       // at least one box was shown
constexpr int kCheckWriteFailed = 3; // the listing could not be written

// Loads `path` and writes to `out`: one "box: TEXT" line per box in the order
// shown, then "GET\tindex\toid\tname\tscale\tunit" per GET record and
// "TRAP\tindex\toid\tname" per TRAP record, in table order.
int RunMibCheck(const char* path, std::FILE* out);

// Backslash as "\\", bytes below 0x20, 0x7F and 0x80 up as "\xHH", so that
// neither a tab nor a line end can come from the file's text.
std::string EscapeForListing(const char* text);

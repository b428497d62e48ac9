// agentmon --check FILE: the MIB reader run without a window, its boxes and
// the loaded records written as lines a shell script can rely on.
#pragma once

#include "app/MibScan.h"

#include <cstdio>
#include <string>
#include <vector>

constexpr int kCheckClean = 0;       // the file loaded without a box
constexpr int kCheckBoxes = 1;       // at least one box was shown
constexpr int kCheckWriteFailed = 3; // the listing could not be written

// Loads `path` and writes to `out`: one "box: TEXT" line per box in the order
// shown, then "GET\tindex\toid\tname\tscale\tunit" per GET record and
// "TRAP\tindex\toid\tname" per TRAP record, in table order. Then, to
// `warnings` when given, one line per thing the reader accepts that cannot
// work (MibWarnings); with `strict` a warning makes the result kCheckBoxes.
int RunMibCheck(const char* path, std::FILE* out, std::FILE* warnings = nullptr,
                bool strict = false);

// What a file the reader accepts gets wrong, one line each, naming the line
// and the field: OIDs with blanks or tabs, OIDs the SNMP layer cannot make
// into an OID (the poll skips them, no answer or trap matches them), OIDs
// that repeat an earlier one of the same kind (that record's row or name
// never shows), records after the 100-record limit that are never read, and
// what hand edits leave: a UTF-8 byte order mark, a scale that is not a
// number, a quoted field split at its comma, a line short of a field.
std::vector<std::string> MibWarnings(const MibScan& scan);

// Backslash as "\\", bytes below 0x20, 0x7F and 0x80 up as "\xHH", so that
// neither a tab nor a line end can come from the file's text.
std::string EscapeForListing(const char* text);

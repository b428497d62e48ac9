// One logged message as a JSON object on one line, in a fixed field order:
// what the trap log file holds for every message. The line is written in
// one pass through a pointer into room asked for once, since a storm writes
// one for every trap.
#pragma once

#include "record/LogEntry.h"

#include <cstddef>
#include <string>

namespace record {

// At least the bytes WriteJsonLine writes for the entry.
std::size_t JsonLineBound(const LogEntry& entry);
// Writes the entry's JSON object, without a line end, at `out`, which has
// room for JsonLineBound(entry) bytes; returns the end of what it wrote.
char* WriteJsonLine(const LogEntry& entry, char* out);
// The same appended to `out`.
void AppendJsonLine(const LogEntry& entry, std::string& out);

} // namespace record

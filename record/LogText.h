// The texts of a logged message, the same for the window, the copies and the
// files: one function per column, and the value of a binding as the record
// shows it.
#pragma once

#include "record/LogEntry.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace record {

// What the program did comes before the bindings, which are long.
enum Column { kTime, kSource, kVersion, kPdu, kNotification, kDid, kBindings, kColumnCount };

// The heading of a column in the window and the first line of a CSV file.
const char* ColumnTitle(int column);
std::string CellText(const LogEntry& entry, int column);
std::array<std::string, kColumnCount> RowTexts(const LogEntry& entry);

// "2026-12-22 10:11:12.345", in the local time zone.
std::string LocalTime(std::int64_t micros);
// "2026-12-22T09:11:12.345Z": RFC 3339, UTC, milliseconds.
std::string UtcTime(std::int64_t micros);
std::string AddressText(std::uint32_t address);
const char* VersionText(std::int32_t version);
const char* PduText(smiINT pdu);

// The usual name of a notification: the six generic traps in their SNMPv2
// form and this program's two enterprise notifications; nullptr for others.
const char* NotificationName(std::string_view oid);

// What the program did, in words: `set "Fan failure"; cleared "Door open"`,
// "matched no alarm", "inform answered".
std::string ActionText(const ActionView& action);
std::string DidText(const LogEntry& entry);
// The key of an action in a JSON line.
const char* ActionKey(watch::TrapStep kind);

// A binding's value as the record keeps it: as the Data list renders it
// (scale 0), but whole, however long; bytes that are not text (see
// IsLogText) in hex, "0x" and two digits a byte.
// The OID as dotted text, however long; "" when the layer cannot render it.
std::string OidText(const smiOID& oid);

struct LogValue {
    std::string text;
    bool hex = false;
};
LogValue MakeLogValue(const smiVALUE& value);
std::string LogValueText(const smiVALUE& value);

// The SMI name of a syntax: "INTEGER", "OCTET STRING", "TimeTicks", ...
const char* SyntaxName(smiUINT32 syntax);
// Hundredths of a second as "d h:mm:ss.cc": "3d 4:05:06.07".
std::string TimeTicksText(std::uint32_t ticks);

} // namespace record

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
// The same into `text`, which has room for kUtcTimeSize characters. A storm
// brings many messages within one second, so the date and time of the last
// second are kept and reused.
inline constexpr std::size_t kUtcTimeSize = 24;
std::size_t FormatUtcTime(std::int64_t micros, char* text);
std::string AddressText(std::uint32_t address);
// The address as AddressText into `text`, which has room for 15 characters;
// returns how many it wrote (no NUL).
std::size_t FormatAddress(std::uint32_t address, char* text);
std::string_view VersionText(std::int32_t version);
std::string_view PduText(smiINT pdu);

// The usual name of a notification: the six generic traps in their SNMPv2
// form and this program's two enterprise notifications; nullptr for others.
const char* NotificationName(std::string_view oid);

// What the program did, in words: `set "Fan failure"; cleared "Door open"`,
// "matched no alarm", "inform answered".
std::string ActionText(const ActionView& action);
std::string DidText(const LogEntry& entry);
// Calls `piece` with each part of DidText in order, as string_views, and
// whether the part is plain (nothing in it that a JSON string escapes); the
// parts make DidText when put together. For writers that escape as they go.
template <typename F> void ForEachDidPiece(const LogEntry& entry, F&& piece);
// The same for the actions `forEachAction(f)` calls f with, of a message of
// this PDU type.
template <typename Actions, typename F>
void ForEachDidPieceOf(Actions&& forEachAction, smiINT pdu, F&& piece);
// The words before an action's quoted alarm name ("set ", "cleared ", ...);
// "" for the kinds that DidText leaves out.
std::string_view DidWords(watch::TrapStep kind);
// The key of an action in a JSON line.
std::string_view ActionKey(watch::TrapStep kind);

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
// The same into `text`, reusing its room; returns `hex`.
bool MakeLogValue(const smiVALUE& value, std::string& text);
std::string LogValueText(const smiVALUE& value);

// The SMI name of a syntax: "INTEGER", "OCTET STRING", "TimeTicks", ...
std::string_view SyntaxName(smiUINT32 syntax);
// Hundredths of a second as "d h:mm:ss.cc": "3d 4:05:06.07".
std::string TimeTicksText(std::uint32_t ticks);
// The same into `text`, which has room for kTimeTicksTextSize characters;
// returns how many it wrote (no NUL).
inline constexpr std::size_t kTimeTicksTextSize = 16;
std::size_t FormatTimeTicks(std::uint32_t ticks, char* text);

template <typename F> void ForEachDidPiece(const LogEntry& entry, F&& piece) {
    ForEachDidPieceOf([&entry](auto&& action) { entry.ForEachAction(action); }, entry.pdu, piece);
}

template <typename Actions, typename F>
void ForEachDidPieceOf(Actions&& forEachAction, smiINT pdu, F&& piece) {
    bool any = false;
    forEachAction([&](const ActionView& action) {
        const std::string_view words = DidWords(action.kind);
        if (words.empty()) {
            return;
        }
        if (any) {
            piece(std::string_view("; "), true);
        }
        any = true;
        piece(words, true);
        piece(std::string_view("\""), false);
        piece(action.name, action.namePlain);
        piece(std::string_view("\""), false);
    });
    if (!any) {
        piece(std::string_view("matched no alarm"), true);
    }
    if (pdu == SNMP_PDU_INFORM) {
        piece(std::string_view("; inform answered"), true);
    }
}

} // namespace record

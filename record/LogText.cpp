/*
 * Turns logged messages and SNMP values into the words and digits shown to the user. CellText
 * picks the text for one column and RowTexts collects a whole row, while times, addresses and time
 * ticks have a Format function that writes into the caller's buffer and a wrapper that returns a
 * string. MakeLogValue is the path for a binding's value: text, hex, dotted OID or rendered
 * number, depending on its syntax. The wording of actions comes from DidWords, which ActionText
 * and the piecewise writers share. The only state kept between calls is the last UTC second of
 * each thread and the table of syntax names.
 */
#include "record/LogText.h"

#include "core/RenderValue.h"
#include "core/SyntaxName.h"
#include "core/TrapOids.h"
#include "platform/winsnmp/Decimal.h"
#include "record/Utf8.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace record {

namespace {

// A time cut at the second at or before it, so millis is 0 to 999 even for times before 1970.
struct Split {
    std::time_t seconds;
    int millis;
};

Split SplitMicros(std::int64_t micros) {
    std::int64_t seconds = micros / 1'000'000;
    std::int64_t rest = micros % 1'000'000;
    // Division truncates toward zero, so a negative time leaves a negative rest. Borrowing one
    // second repairs it: -1 micros gives 0 and -1, then second -1 with 999 ms.
    if (rest < 0) {
        --seconds;
        rest += 1'000'000;
    }
    return {static_cast<std::time_t>(seconds), static_cast<int>(rest / 1000)};
}

// Fills exactly `width` characters from the right, with leading zeros: 7 in width 3 gives "007".
// Digits that do not fit are lost, and a negative value would give characters below '0', so
// callers pass values in range. No NUL is written.
void Digits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// "YYYY-MM-DD?hh:mm:ss" with `between` for ?, into text[19]; by hand, as a
// time is written for every message logged.
constexpr std::size_t kSecondsText = 19;
void FormatSeconds(const std::tm& t, char between, char* text) {
    // Lays down the dashes and colons; the calls below overwrite only the zeros and the blank at
    // index 10.
    std::memcpy(text, "0000-00-00 00:00:00", kSecondsText);
    // Keeps the year to four digits without a sign, as Digits needs: year 12000 is written as
    // 9999.
    Digits(text, std::clamp(t.tm_year + 1900, 0, 9999), 4);
    // tm_mon counts from 0, tm_mday from 1.
    Digits(text + 5, t.tm_mon + 1, 2);
    Digits(text + 8, t.tm_mday, 2);
    text[10] = between;
    Digits(text + 11, t.tm_hour, 2);
    Digits(text + 14, t.tm_min, 2);
    Digits(text + 17, t.tm_sec, 2);
}

// The syntaxes whose value lies in the `string` member of the value union; MakeLogValue relies on
// this before it reads that member.
bool IsOctets(smiUINT32 syntax) {
    return syntax == SNMP_SYNTAX_OCTETS || syntax == SNMP_SYNTAX_BITS ||
           syntax == SNMP_SYNTAX_OPAQUE || syntax == SNMP_SYNTAX_NSAPADDR;
}

} // namespace

const char* ColumnTitle(int column) {
    switch (column) {
    case kTime:
        return "Time";
    case kSource:
        return "Source";
    case kVersion:
        return "Version";
    case kPdu:
        return "PDU";
    case kNotification:
        return "Notification";
    case kBindings:
        return "Bindings";
    case kDid:
        return "Action";
    default:
        return "";
    }
}

// A column outside the enum gives an empty cell, as does the source of an entry that has none.
std::string CellText(const LogEntry& entry, int column) {
    switch (column) {
    case kTime:
        return LocalTime(entry.timeMicros);
    case kSource:
        return entry.hasSource ? AddressText(entry.address) + ":" + std::to_string(entry.port)
                               : std::string();
    case kVersion:
        return std::string(VersionText(entry.version));
    case kPdu:
        return std::string(PduText(entry.pdu));
    case kNotification: {
        const std::string_view oid = entry.Notification();
        const char* name = NotificationName(oid);
        // A known name keeps its OID beside it, as in "linkDown (1.3.6.1.6.3.1.1.5.3)"; otherwise
        // the OID stands alone.
        return name != nullptr ? std::string(name) + " (" + std::string(oid) + ")"
                               : std::string(oid);
    }
    case kBindings: {
        std::string text;
        entry.ForEachBinding([&](const BindingView& binding) {
            // Empty only before the first binding, since " = " is added even when the value is
            // empty.
            if (!text.empty()) {
                text += "; ";
            }
            text += binding.oid;
            text += " = ";
            text += binding.value;
        });
        return text;
    }
    case kDid:
        return DidText(entry);
    default:
        return {};
    }
}

std::array<std::string, kColumnCount> RowTexts(const LogEntry& entry) {
    std::array<std::string, kColumnCount> texts;
    for (int column = 0; column < kColumnCount; ++column) {
        // The index is the Column value, so the texts stand in the order of the enum.
        texts[static_cast<std::size_t>(column)] = CellText(entry, column);
    }
    return texts;
}

std::string LocalTime(std::int64_t micros) {
    const Split split = SplitMicros(micros);
    std::tm t{};
    localtime_r(&split.seconds, &t);
    // 19 characters, the point and three digits: 23 in all with no NUL, so the string below is
    // made with an explicit length.
    char text[kSecondsText + 4];
    FormatSeconds(t, ' ', text);
    text[kSecondsText] = '.';
    Digits(text + kSecondsText + 1, split.millis, 3);
    return std::string(text, sizeof text);
}

std::string UtcTime(std::int64_t micros) {
    char text[kUtcTimeSize];
    return std::string(text, FormatUtcTime(micros, text));
}

std::size_t FormatUtcTime(std::int64_t micros, char* text) {
    // Per thread, so that no caller waits for another.
    thread_local struct {
        std::time_t seconds = 0;
        // Second 0 is a real time, so a fresh cache cannot be told by `seconds` alone.
        bool valid = false;
        char text[kSecondsText];
    } last;
    const Split split = SplitMicros(micros);
    // Only a change of second costs a calendar conversion: 12.345 and 12.900 share the stored
    // text, and a time that goes back simply replaces it.
    if (!last.valid || last.seconds != split.seconds) {
        std::tm t{};
        gmtime_r(&split.seconds, &t);
        FormatSeconds(t, 'T', last.text);
        last.seconds = split.seconds;
        last.valid = true;
    }
    std::memcpy(text, last.text, kSecondsText);
    text[kSecondsText] = '.';
    // The milliseconds differ within a second, so they are written at each call and stay out of
    // the cache.
    Digits(text + kSecondsText + 1, split.millis, 3);
    text[kSecondsText + 4] = 'Z';
    return kUtcTimeSize;
}

std::string AddressText(std::uint32_t address) {
    char text[15];
    return std::string(text, FormatAddress(address, text));
}

std::size_t FormatAddress(std::uint32_t address, char* text) {
    char* at = text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        at = winsnmp::WriteDecimal(at, (address >> shift) & 0xFFu);
        if (shift > 0) {
            *at++ = '.';
        }
    }
    return static_cast<std::size_t>(at - text);
}

std::string_view VersionText(std::int32_t version) {
    // The message's own version field: 0, 1 and 3 (RFC 3411 section 6.1).
    return version == 0 ? "SNMPv1" : version == 1 ? "SNMPv2c" : version == 3 ? "SNMPv3" : "?";
}

std::string_view PduText(smiINT pdu) {
    switch (pdu) {
    case SNMP_PDU_V1TRAP:
        return "SNMPv1 Trap";
    case SNMP_PDU_TRAP:
        return "SNMPv2-Trap";
    case SNMP_PDU_INFORM:
        return "Inform";
    default:
        return "?";
    }
}

const char* NotificationName(std::string_view oid) {
    // RFC 3584 section 3.1: generic trap n becomes snmpTraps.(n + 1).
    static constexpr std::string_view kSnmpTraps = "1.3.6.1.6.3.1.1.5.";
    static constexpr const char* kGeneric[] = {
        "coldStart", "warmStart", "linkDown", "linkUp", "authenticationFailure", "egpNeighborLoss"};
    // The length must match as well as the prefix, so "1.3.6.1.6.3.1.1.5.10" is not taken for
    // coldStart.
    if (oid.size() == kSnmpTraps.size() + 1 && oid.substr(0, kSnmpTraps.size()) == kSnmpTraps) {
        const char last = oid.back();
        if (last >= '1' && last <= '6') {
            // '1' is index 0, coldStart, and '6' is index 5, egpNeighborLoss.
            return kGeneric[last - '1'];
        }
    }
    if (oid == kSetEventOid) {
        return "setEvent";
    }
    if (oid == kClearEventOid) {
        return "clearEvent";
    }
    return nullptr;
}

// The trailing blank leads up to the quoted name. An empty result tells ActionText and
// ForEachDidPieceOf to leave the action out.
std::string_view DidWords(watch::TrapStep kind) {
    switch (kind) {
    case watch::TrapStep::Set:
        return "set ";
    case watch::TrapStep::AlreadyActive:
        return "already active ";
    case watch::TrapStep::Cleared:
        return "cleared ";
    case watch::TrapStep::NotActive:
        return "not active ";
    case watch::TrapStep::TableFull:
        return "no free slot for ";
    case watch::TrapStep::NoSuchAlarm: // said by the alarm's absence
    case watch::TrapStep::Notification:
    case watch::TrapStep::NotAnAlarm:
        break; // never kept as an action
    }
    return {};
}

std::string ActionText(const ActionView& action) {
    // Must come before DidWords, which returns nothing for this kind; with no alarm found, the OID
    // is shown in place of a name.
    if (action.kind == watch::TrapStep::NoSuchAlarm) {
        return "no alarm " + std::string(action.oid);
    }
    const std::string_view words = DidWords(action.kind);
    if (words.empty()) {
        return {};
    }
    std::string text(words);
    text += '"';
    text.append(action.name);
    text += '"';
    return text;
}

std::string DidText(const LogEntry& entry) {
    std::string text;
    // The flag for plain pieces is ignored, as nothing is escaped here.
    ForEachDidPiece(entry, [&text](std::string_view piece, bool) { text.append(piece); });
    return text;
}

std::string_view ActionKey(watch::TrapStep kind) {
    switch (kind) {
    case watch::TrapStep::Set:
        return "set";
    case watch::TrapStep::AlreadyActive:
        return "alreadyActive";
    case watch::TrapStep::Cleared:
        return "cleared";
    case watch::TrapStep::NotActive:
        return "notActive";
    case watch::TrapStep::TableFull:
        return "tableFull";
    case watch::TrapStep::NoSuchAlarm:
        return "noSuchAlarm";
    case watch::TrapStep::Notification:
    case watch::TrapStep::NotAnAlarm:
        break; // never kept as an action
    }
    return "";
}

std::string OidText(const smiOID& oid) {
    char text[kLongestOidText + 1];
    return SnmpOidToStr(&oid, sizeof text, text) != 0 ? std::string(text) : std::string();
}

LogValue MakeLogValue(const smiVALUE& value) {
    LogValue made;
    made.hex = MakeLogValue(value, made.text);
    return made;
}

// Replaces whatever `text` held, on each path, so a caller may pass the same string again and
// again. True comes back only when the bytes were written as hex.
bool MakeLogValue(const smiVALUE& value, std::string& text) {
    // Unreadable is a bit within the syntax, hence the mask; such values are read as octets too.
    if (IsOctets(value.syntax) || (value.syntax & SNMP_SYNTAX_UNREADABLE) != 0) {
        const smiOCTETS& octets = value.value.string;
        // A null pointer counts as no bytes, whatever its length says.
        const std::size_t count = octets.ptr != nullptr ? octets.len : 0;
        const std::string_view bytes(reinterpret_cast<const char*>(octets.ptr), count);
        if (IsLogText(bytes)) {
            text.assign(bytes);
            return false;
        }
        text = HexText(octets.ptr, count, count);
        return true;
    }
    if (value.syntax == SNMP_SYNTAX_OID) {
        char oid[kLongestOidText + 1];
        const SNMPAPI_STATUS length = SnmpOidToStr(&value.value.oid, sizeof oid, oid);
        // The returned length includes the NUL, which is not part of the text; 0 means failure and
        // leaves the text empty.
        text.assign(oid, length != 0 ? length - 1 : 0);
        return false;
    }
    char rendered[kValueTextSize];
    if (!RenderValue(&value, 0, rendered)) {
        text.clear();
        return false;
    }
    // Numbers, an address and fixed words: short, and ASCII but for an
    // address of the wrong length.
    AssignValidUtf8(text, rendered);
    return false;
}

std::string LogValueText(const smiVALUE& value) {
    return MakeLogValue(value).text;
}

std::string_view SyntaxName(smiUINT32 syntax) {
    // Named for every binding a storm logs: the names of the codes that fit
    // a byte, where all of the SMI's are, are measured once.
    static const auto kNames = [] {
        std::array<std::string_view, 256> names;
        for (smiUINT32 code = 0; code < names.size(); ++code) {
            const char* name = SmiSyntaxName(code);
            // A string_view must not be built from nullptr, so codes without a name get their word
            // here.
            names[code] = name != nullptr ? name : "unknown";
        }
        return names;
    }();
    if (syntax < kNames.size()) {
        return kNames[syntax];
    }
    if (const char* name = SmiSyntaxName(syntax)) {
        return name;
    }
    // A code without a name may still carry the unreadable bit, which says more than "unknown".
    return (syntax & SNMP_SYNTAX_UNREADABLE) != 0 ? "unreadable" : "unknown";
}

std::string TimeTicksText(std::uint32_t ticks) {
    char text[kTimeTicksTextSize];
    return std::string(text, FormatTimeTicks(ticks, text));
}

// Splits by the hundredths in a day (8,640,000), an hour (360,000) and a minute (6,000).
// 27,390,607 ticks are 3 days with 1,470,607 left, which gives "3d 4:05:06.07". Days and hours
// have no leading zero; the other parts take two digits.
std::size_t FormatTimeTicks(std::uint32_t ticks, char* text) {
    // At most 497 days: "497d 23:59:59.99" is the longest.
    const std::uint32_t rest = ticks % 8'640'000;
    char* at = winsnmp::WriteDecimal(text, ticks / 8'640'000);
    *at++ = 'd';
    *at++ = ' ';
    at = winsnmp::WriteDecimal(at, rest / 360'000);
    *at++ = ':';
    at = winsnmp::WriteTwoDigits(at, rest / 6000 % 60);
    *at++ = ':';
    at = winsnmp::WriteTwoDigits(at, rest / 100 % 60);
    *at++ = '.';
    at = winsnmp::WriteTwoDigits(at, rest % 100);
    return static_cast<std::size_t>(at - text);
}

} // namespace record

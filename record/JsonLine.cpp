#include "record/JsonLine.h"

#include "record/JsonEscaped.h"
#include "record/LogText.h"

#include <array>
#include <charconv>
#include <cstring>

namespace record {

namespace {

// The program's own words, their length known where they are written.
template <std::size_t N> char* Put(char* at, const char (&words)[N]) {
    std::memcpy(at, words, N - 1);
    return at + N - 1;
}

// Copies `count` bytes, at least N and at most 2 N: the first N and the
// last N, which overlap when there are fewer than 2 N.
template <std::size_t N> void CopyTwo(char* to, const char* from, std::size_t count) {
    char first[N];
    char last[N];
    std::memcpy(first, from, N);
    std::memcpy(last, from + count - N, N);
    std::memcpy(to, first, N);
    std::memcpy(to + count - N, last, N);
}

// A text of the entry or a word. Nearly all are short (a number, an OID of
// some thirty digits and dots), and a call of memcpy for each, which picks
// its way by the size, costs more than the copy itself.
char* Put(char* at, std::string_view text) {
    const char* from = text.data();
    const std::size_t count = text.size();
    if (count >= 16 && count <= 32) {
        CopyTwo<16>(at, from, count);
    } else if (count >= 8 && count < 16) {
        CopyTwo<8>(at, from, count);
    } else if (count >= 4 && count < 8) {
        CopyTwo<4>(at, from, count);
    } else if (count > 0 && count < 4) {
        at[0] = from[0];
        at[count / 2] = from[count / 2];
        at[count - 1] = from[count - 1];
    } else if (count > 32) {
        std::memcpy(at, from, count);
    }
    return at + count;
}

// The text's bytes, escaped, without quotes: at most six bytes for one.
// Runs of plain bytes go in with one copy.
char* PutEscaped(char* at, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const char* from = text.data();
    const char* const end = from + text.size();
    while (from < end) {
        const char* plain = from;
        while (plain < end && !kJsonEscaped[static_cast<unsigned char>(*plain)]) {
            ++plain;
        }
        at = Put(at, std::string_view(from, static_cast<std::size_t>(plain - from)));
        if (plain == end) {
            break;
        }
        const auto byte = static_cast<unsigned char>(*plain);
        *at++ = '\\';
        if (byte == '\n') {
            *at++ = 'n';
        } else if (byte == '\t') {
            *at++ = 't';
        } else if (byte == '\r') {
            *at++ = 'r';
        } else if (byte < 0x20) {
            at = Put(at, "u00");
            *at++ = kDigits[byte >> 4];
            *at++ = kDigits[byte & 0x0F];
        } else {
            *at++ = static_cast<char>(byte);
        }
        from = plain + 1;
    }
    return at;
}

// A text of the entry in quotes, looked at only when it is not plain.
char* PutText(char* at, std::string_view text, bool plain) {
    *at++ = '"';
    at = plain ? Put(at, text) : PutEscaped(at, text);
    *at++ = '"';
    return at;
}

char* PutQuoted(char* at, std::string_view words) {
    return PutText(at, words, true);
}

// What the line adds to the entry's texts, at most: the fixed keys, the
// numbers and the longest of the program's words, for the whole line and
// for each binding and action.
constexpr std::size_t kFixedPerLine = 320;
constexpr std::size_t kFixedPerRecord = 128;

} // namespace

std::size_t JsonLineBound(const LogEntry& entry) {
    // Every text appears once but an action's alarm name, which the "did"
    // text repeats; escaping makes a byte at most six.
    return kFixedPerLine + kFixedPerRecord * (entry.BindingCount() + entry.ActionCount()) +
           2 * entry.TextBytes() + 10 * entry.EscapedBytes();
}

char* WriteJsonLine(const LogEntry& entry, char* at) {
    at = Put(at, "{\"time\":\"");
    at += FormatUtcTime(entry.timeMicros, at);
    at = Put(at, "\",\"source\":");
    if (entry.hasSource) {
        *at++ = '"';
        at += FormatAddress(entry.address, at);
        at = Put(at, "\",\"port\":");
        at = std::to_chars(at, at + 5, entry.port).ptr;
    } else {
        at = Put(at, "null,\"port\":null");
    }
    at = Put(at, ",\"version\":");
    at = PutQuoted(at, VersionText(entry.version));
    at = Put(at, ",\"pdu\":");
    at = PutQuoted(at, PduText(entry.pdu));
    at = Put(at, ",\"notification\":");
    const std::string_view notification = entry.Notification();
    at = PutText(at, notification, entry.NotificationIsPlain());
    at = Put(at, ",\"notificationName\":");
    const char* name = NotificationName(notification);
    at = PutQuoted(at, name != nullptr ? std::string_view(name) : std::string_view());
    at = Put(at, ",\"bindings\":[");
    bool first = true;
    const auto putBinding = [&at, &first](const BindingView& binding) {
        at = first ? Put(at, "{\"oid\":") : Put(at, ",{\"oid\":");
        first = false;
        at = PutText(at, binding.oid, binding.oidPlain);
        at = Put(at, ",\"type\":");
        at = PutQuoted(at, SyntaxName(binding.syntax));
        at = Put(at, ",\"value\":");
        at = PutText(at, binding.value, binding.valuePlain);
        if (binding.hex) {
            at = Put(at, ",\"encoding\":\"hex\"");
        }
        if (binding.syntax == SNMP_SYNTAX_TIMETICKS) {
            std::uint32_t ticks = 0;
            std::from_chars(binding.value.data(), binding.value.data() + binding.value.size(),
                            ticks);
            at = Put(at, ",\"elapsed\":\"");
            at += FormatTimeTicks(ticks, at);
            *at++ = '"';
        }
        *at++ = '}';
    };
    // The actions come after every binding in the line, but among them in
    // the entry: the first few are held from the one pass that writes the
    // bindings, so that the entry is read once, not once for each part.
    constexpr std::size_t kHeld = 8;
    std::array<ActionView, kHeld> held;
    std::size_t actions = 0;
    entry.ForEachRecord(putBinding, [&held, &actions](const ActionView& action) {
        if (actions < kHeld) {
            held[actions] = action;
        }
        ++actions;
    });
    const auto forEachAction = [&](auto&& f) {
        if (actions > kHeld) {
            entry.ForEachAction(f);
            return;
        }
        for (std::size_t i = 0; i < actions; ++i) {
            f(held[i]);
        }
    };
    at = Put(at, "],\"actions\":[");
    first = true;
    forEachAction([&at, &first](const ActionView& action) {
        at = first ? Put(at, "{\"action\":") : Put(at, ",{\"action\":");
        first = false;
        at = PutQuoted(at, ActionKey(action.kind));
        at = Put(at, ",\"oid\":");
        at = PutText(at, action.oid, action.oidPlain);
        at = Put(at, ",\"alarm\":");
        at = PutText(at, action.name, action.namePlain);
        *at++ = '}';
    });
    at = Put(at, "],\"did\":\"");
    ForEachDidPieceOf(forEachAction, entry.pdu, [&at](std::string_view piece, bool plain) {
        at = plain ? Put(at, piece) : PutEscaped(at, piece);
    });
    return Put(at, "\"}");
}

void AppendJsonLine(const LogEntry& entry, std::string& out) {
    const std::size_t before = out.size();
    out.resize(before + JsonLineBound(entry));
    char* const start = out.data() + before;
    out.resize(before + static_cast<std::size_t>(WriteJsonLine(entry, start) - start));
}

} // namespace record

// A second reading of the MIB file rules, written for plainness and not for
// speed: the bytes are in memory, fields are std::string, nothing is fixed in
// size. The reader must give exactly what this gives, box for box and byte for
// byte, so the robustness tests and the fuzzer compare the two.
#pragma once

#include "mib/MibConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// For a TRAP record scale and unit keep their defaults, since only GET lines carry them. name and
// unit hold at most 127 bytes, and scale stays within 0..65535.
struct OracleRecord {
    std::string oid; // bytes as stored: NUL bytes kept, cut to 127
    std::string name;
    unsigned scale = 0;
    std::string unit;
};

// boxes keeps the messages in the order they are shown. Records completed before a refused one
// stay in their table.
struct OracleResult {
    std::vector<std::string> boxes;
    std::vector<OracleRecord> gets;
    std::vector<OracleRecord> traps;
};

// Consumes the bytes once, field by field: a GET record takes five fields, a TRAP record three.
// Comma and LF end a field alike, so a record is counted in fields and not in lines: after
// "GET,1.2" and LF, the next line's first field becomes the name.
inline OracleResult ReadMibOracle(std::string_view bytes) {
    OracleResult r;
    std::size_t pos = 0;
    int line = 1;
    int col = 1;
    const auto more = [&] { return pos < bytes.size(); };
    const auto next = [&] {
        const char b = bytes[pos++];
        ++col;
        if (b == '\n') {
            ++line;
            col = 1;
        }
        return b;
    };
    const auto atLine = [&](const char* text) { r.boxes.push_back(text + std::to_string(line)); };
    // Returning nullopt lets field() show the box and give up in one statement. For a first field
    // of 257 bytes the column is 258, one past the byte that did not fit.
    const auto tooLong = [&] {
        r.boxes.push_back("Data too long at line " + std::to_string(line) + ", col " +
                          std::to_string(col));
        return std::nullopt;
    };
    // One field, or nothing once its "Data too long" box has been shown.
    const auto field = [&]() -> std::optional<std::string> {
        std::string f;
        while (more()) {
            const char b = next();
            if (b == ',' || b == '\n') {
                break;
            }
            if (b == '\r') {
                continue;
            }
            // A comment drops what this field had collected so far, and its LF does not end the
            // field. "GE#x", LF, "GET," therefore yields "GET". A file that ends in a comment
            // leaves an empty mode, which is reported.
            if (b == '#') {
                while (more() && next() != '\n') {
                }
                f.clear();
                continue;
            }
            // Tested only when another byte is to be added, so 256 bytes followed by '#' still
            // pass: the comment clears them.
            if (f.size() == 256) {
                return tooLong();
            }
            f += b;
        }
        // A full 256 bytes is refused at the field's end too, which makes 255 the longest field
        // returned.
        if (f.size() == 256) {
            return tooLong();
        }
        return f;
    };
    // A field that was too long counts as empty text here and the record goes on. Its unread rest
    // becomes the next field: of a 300-byte name, 257 bytes are consumed and the other 43 are read
    // as the scale.
    const auto text = [](const std::optional<std::string>& f) {
        return f ? f->substr(0, 127) : std::string();
    };
    // Reads leading blanks, one sign and then digits up to the first other byte; no digits give 0.
    // Taking the remainder at each digit keeps the value below 65536, so long numbers cannot
    // overflow: "70000" gives 4464.
    const auto scale = [](const std::optional<std::string>& f) {
        std::size_t i = 0;
        const std::string s = f.value_or("");
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\v' || s[i] == '\f')) {
            ++i;
        }
        const bool minus = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
            ++i;
        }
        std::uint32_t value = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            value = (value * 10 + static_cast<std::uint32_t>(s[i] - '0')) % 65536;
        }
        // "-1" gives 65535. The outer remainder turns the 65536 of "-0" back into 0.
        return minus ? (65536 - value) % 65536 : value;
    };

    while (more()) {
        const std::optional<std::string> mode = field();
        // A mode that was too long shows two boxes, its own and then this one.
        if (!mode || mode->empty()) {
            atLine("MODE cann't be empty at line ");
            break;
        }
        const bool get = *mode == "GET";
        if (!get && *mode != "TRAP") {
            atLine("ATTR must GET or TRAP at line ");
            break;
        }
        const std::optional<std::string> oid = field();
        if (!oid || oid->empty()) {
            atLine("OID cann't be empty at line ");
            break;
        }
        // Reached by 128 to 255 bytes. An OID is refused where a name or unit would be cut.
        if (oid->size() > 127) {
            atLine("OID too long at line ");
            break;
        }
        OracleRecord record;
        record.oid = *oid;
        // Each field() call consumes input, so these calls must stay in file order.
        record.name = text(field());
        if (get) {
            record.scale = scale(field());
            record.unit = text(field());
        }
        std::vector<OracleRecord>& table = get ? r.gets : r.traps;
        table.push_back(record);
        // The 100th record is stored before the box is shown, and then reading stops for both
        // tables.
        if (table.size() == 100) {
            r.boxes.push_back(get ? "GET items must be less than 100"
                                  : "TRAP items must be less than 100");
            break;
        }
    }
    return r;
}

// Where a stored text differs from the expected bytes (terminator included), or "".
inline std::string CompareText(const char* what, const char (&stored)[128],
                               const std::string& expected) {
    // This test comes first because it keeps the index expected.size() below within the 128 bytes.
    if (expected.size() > 127 || std::memchr(stored, '\0', sizeof stored) == nullptr) {
        return std::string(what) + " is not terminated within its 128 bytes";
    }
    // Compares by length, so bytes after an embedded NUL count as well.
    if (std::memcmp(stored, expected.data(), expected.size()) != 0 ||
        stored[expected.size()] != '\0') {
        return std::string(what) + " holds other bytes than expected";
    }
    return {};
}

// The first difference between the store's tables and the oracle's, or "".
inline std::string CompareWithOracle(CMibConfig& config, const OracleResult& expected) {
    // The range is checked before the casts below, where a negative count would turn into a huge
    // one.
    if (config.GetItemCount() < 0 || config.GetItemCount() > 100 || config.GetTrapCount() < 0 ||
        config.GetTrapCount() > 100) {
        return "a count is outside 0..100";
    }
    if (static_cast<std::size_t>(config.GetItemCount()) != expected.gets.size()) {
        return "GET count " + std::to_string(config.GetItemCount()) + ", expected " +
               std::to_string(expected.gets.size());
    }
    if (static_cast<std::size_t>(config.GetTrapCount()) != expected.traps.size()) {
        return "TRAP count " + std::to_string(config.GetTrapCount()) + ", expected " +
               std::to_string(expected.traps.size());
    }
    for (std::size_t i = 0; i < expected.gets.size(); ++i) {
        MibItem item{};
        const std::string at = "GET " + std::to_string(i) + " ";
        if (!config.GetItem(static_cast<int>(i), item)) {
            return at + "cannot be fetched";
        }
        const OracleRecord& e = expected.gets[i];
        for (const std::string& diff :
             {CompareText("oid", item.oid, e.oid), CompareText("name", item.name, e.name),
              CompareText("unit", item.unit, e.unit)}) {
            if (!diff.empty()) {
                return at + diff;
            }
        }
        if (item.scale != e.scale) {
            return at + "scale " + std::to_string(item.scale) + ", expected " +
                   std::to_string(e.scale);
        }
    }
    for (std::size_t i = 0; i < expected.traps.size(); ++i) {
        const MibItem* item = config.GetTrapItemForListing(static_cast<int>(i));
        const std::string at = "TRAP " + std::to_string(i) + " ";
        if (item == nullptr) {
            return at + "cannot be fetched";
        }
        // Only these two texts are compared, as a TRAP record has no scale or unit.
        for (const std::string& diff : {CompareText("oid", item->oid, expected.traps[i].oid),
                                        CompareText("name", item->name, expected.traps[i].name)}) {
            if (!diff.empty()) {
                return at + diff;
            }
        }
    }
    return {};
}

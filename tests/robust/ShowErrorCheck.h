// Feeds texts to the dialog's error box and checks every box text it makes:
// no line longer than 80 columns (the first one shorter by the column the
// call started on), a break only after column 80 or where the text had a
// line feed, CR LF for every line feed, nothing lost or added, at most 1023
// bytes, and the column left for the next call. Shared by the fuzz target
// and the replay of its inputs.
//
// An input's first byte sets the column the first call starts on (0-79);
// the rest is cut at NUL bytes into the texts of successive calls.
#pragma once

#include "tests/support/BoxRecorder.h"
#include "tests/support/DialogDriver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace showerror {

constexpr std::size_t kLine = 80;
constexpr std::size_t kFormatted = 511; // what the formatting buffer holds
constexpr std::size_t kBoxText = 1023;  // what the box text buffer holds

// One call with `text`; "" when the box text is right.
inline std::string CheckOne(AgentMonitorDlgTestAccess& dialog, BoxRecorder& boxes,
                            const std::string& text) {
    const std::uint32_t start = dialog.ErrorColumn();
    boxes.Clear();
    dialog.ShowError("%s", text.c_str());
    if (boxes.Boxes().size() != 1 || boxes.Boxes()[0].type != MB_ICONERROR) {
        return "not one error box";
    }
    const std::string& box = boxes.Boxes()[0].text;
    const std::string formatted = text.substr(0, kFormatted);
    if (box.size() > kBoxText) {
        return "a box text of " + std::to_string(box.size()) + " bytes";
    }
    for (std::size_t i = 0; i < box.size(); ++i) {
        if (box[i] == '\n' && (i == 0 || box[i - 1] != '\r')) {
            return "a line feed without carriage return at " + std::to_string(i);
        }
    }
    // Walk the box's lines against the formatted text.
    std::size_t at = 0; // in `formatted`
    std::size_t from = 0;
    std::size_t column = start;
    while (true) {
        const std::size_t end = box.find("\r\n", from);
        const std::string_view line = std::string_view(box).substr(from, end - from);
        if (column + line.size() > kLine) {
            return "a line of " + std::to_string(column + line.size()) + " columns";
        }
        if (formatted.compare(at, line.size(), line) != 0) {
            return "the box text differs from the text at byte " + std::to_string(at);
        }
        at += line.size();
        column += line.size();
        if (end == std::string::npos) {
            break;
        }
        if (column < kLine) {
            // Shorter than a full line: only a line feed of the text breaks here.
            if (at >= formatted.size() || formatted[at] != '\n') {
                return "a break after " + std::to_string(column) + " columns without a line feed";
            }
            ++at;
        }
        column = 0;
        from = end + 2;
    }
    if (at != formatted.size()) {
        return "the box text lost the text after byte " + std::to_string(at);
    }
    if (dialog.ErrorColumn() != column || column >= kLine) {
        return "the column left is " + std::to_string(dialog.ErrorColumn()) + ", not " +
               std::to_string(column);
    }
    return "";
}

inline std::string Check(AgentMonitorDlgTestAccess& dialog, BoxRecorder& boxes,
                         const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return "";
    }
    dialog.SetErrorColumn(data[0] % kLine);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t from = 0;
    while (from <= rest.size()) {
        const std::size_t nul = std::min(rest.find('\0', from), rest.size());
        const std::string broken =
            CheckOne(dialog, boxes, std::string(rest.substr(from, nul - from)));
        if (!broken.empty()) {
            return "call starting at byte " + std::to_string(from + 1) + ": " + broken;
        }
        from = nul + 1;
    }
    return "";
}

} // namespace showerror

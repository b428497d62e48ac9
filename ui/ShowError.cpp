#include "ui/AgentMonitorDlg.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::uint32_t kErrorLineLength = 80;

} // namespace

void CAgentMonitorDlg::ShowError(const char* format, ...) {
    // At most 511 characters of formatted text; anything longer is cut there.
    std::array<char, 512> formatted{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(formatted.data(), formatted.size(), format, args);
    va_end(args);

    // 511 characters grow to at most 1023 bytes: a line feed doubles, and a
    // break after column 80 adds two bytes at most once per 80 characters
    // (once sooner in a call that starts on a carried-over column).
    std::array<char, 1024> boxText{};
    std::size_t length = 0;
    const auto put = [&](char c) {
        if (length + 1 < boxText.size()) {
            boxText[length++] = c;
        }
    };
    for (const char* p = formatted.data(); *p != '\0'; ++p) {
        if (*p == '\n') {
            put('\r');
            put('\n');
            m_nErrorColumn = 0;
        } else {
            put(*p);
            ++m_nErrorColumn;
        }
        if (m_nErrorColumn >= kErrorLineLength) {
            put('\r');
            put('\n');
            m_nErrorColumn = 0;
        }
    }
    boxText[length] = '\0';

    AfxMessageBox(boxText.data(), MB_ICONERROR);
}

/*
 * Tallies trials into rows and prints those rows as an aligned text table on standard output.
 * Counting comes first, through Count on each row; the printer then only reads the rows.
 */
#include "tests/support/BadInputTable.h"

#include <algorithm>
#include <cstdio>

namespace kit {

void BadInputRow::Count(const std::string& trial, const std::string& verdict) {
    ++tried;
    // The increment runs only for a failed trial, so the text is kept when wrong goes from 0 to 1,
    // and later failures just raise the count.
    if (!verdict.empty() && wrong++ == 0) {
        firstWrong = trial + ": " + verdict;
    }
}

void PrintBadInputTable(const std::vector<const BadInputRow*>& rows, const ExtraColumns& extra,
                        const std::string& footnote) {
    // Starts at 4, the length of the heading "kind", so the columns line up even when every kind
    // is shorter.
    int width = 4;
    for (const BadInputRow* row : rows) {
        width = std::max(width, static_cast<int>(row->kind.size()));
    }
    std::printf("\n%-*s %7s %7s", width, "kind", "tried", "wrong");
    for (const std::string& heading : extra.headings) {
        std::printf(" %12s", heading.c_str());
    }
    std::printf("\n");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BadInputRow& row = *rows[i];
        std::printf("%-*s %7d %7d", width, row.kind.c_str(), row.tried, row.wrong);
        if (extra.cells) {
            for (const std::string& cell : extra.cells(i)) {
                std::printf(" %12s", cell.c_str());
            }
        }
        std::printf("\n");
        if (!row.note.empty()) {
            std::printf("    %s\n", row.note.c_str());
        }
        if (!row.firstWrong.empty()) {
            std::printf("    first wrong: %s\n", row.firstWrong.c_str());
        }
    }
    if (!footnote.empty()) {
        std::printf("%s\n", footnote.c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace kit

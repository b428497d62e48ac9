// The robustness tests' tables: one row per kind of bad input, with how many
// trials of it ran and how many went wrong (the first wrong one kept).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kit {

struct BadInputRow {
    explicit BadInputRow(std::string name) : kind(std::move(name)) {}

    // Counts one trial; a verdict other than "" says what went wrong.
    void Count(const std::string& trial, const std::string& verdict);

    std::string kind;
    int tried = 0;
    int wrong = 0;
    std::string firstWrong; // "trial: verdict"
    std::string note;       // printed under the row
};

// Columns after kind, tried and wrong: their headings, and each row's cells.
struct ExtraColumns {
    std::vector<std::string> headings;
    std::function<std::vector<std::string>(std::size_t row)> cells;
};

// Prints the table on standard output, then `footnote` when there is one.
void PrintBadInputTable(const std::vector<const BadInputRow*>& rows, const ExtraColumns& extra = {},
                        const std::string& footnote = {});

template <typename Row>
void PrintBadInputTable(const std::vector<Row>& rows, const ExtraColumns& extra = {},
                        const std::string& footnote = {}) {
    std::vector<const BadInputRow*> base;
    for (const Row& row : rows) {
        base.push_back(&row);
    }
    PrintBadInputTable(base, extra, footnote);
}

} // namespace kit

// history_memory [--json FILE]: the memory the Data rows' history holds after
// polling for one hour and for two (one answer per 200 ms tick, round robin,
// Counter32 answers), for 100 rows and for 1, as the record counts it and as
// the heap grew (glibc's mallinfo2). Figures only.
#include "history/RowHistory.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Five ticks a second, hence the factor 5 in the next constant.
constexpr std::int64_t kTick = 200'000;          // microseconds
constexpr std::int64_t kTicksPerHour = 3600 * 5; // 18,000

// Counts the whole process, so a single reading says little; Poll uses the difference of two.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and mapped ones
}

struct Figure {
    int rows;
    int hours;
    std::size_t samples;
    std::size_t recordBytes;
    std::size_t heapBytes;
};

// Plays the polling through on a simulated clock, without waiting. One hour is 18,000 answers: 180
// for each of 100 rows, or all 18,000 for a single row.
Figure Poll(int rows, int hours) {
    // Read before the record and the items are allocated, so the growth includes both.
    const std::size_t before = HeapInUse();
    std::int64_t now = 1'700'000'000'000'000;
    // The record's clock reads `now` by reference: advancing the variable moves the record's time,
    // and `now` must outlive the record.
    auto record = std::make_unique<history::RowHistory>([&] { return now; });
    std::vector<MibItem> items(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        std::snprintf(items[static_cast<std::size_t>(i)].oid, sizeof items[0].oid,
                      "1.3.6.1.2.1.2.2.1.10.%d", i + 1);
    }
    record->Loaded("/tmp/poll.csv", items);
    record->ConnectStarted();
    smiVALUE value{};
    value.syntax = SNMP_SYNTAX_CNTR32;
    for (std::int64_t tick = 0; tick < hours * kTicksPerHour; ++tick) {
        const int row = static_cast<int>(tick % rows);
        record->RequestSent(row);
        record->ResponseTaken();
        // Stays far from the 32-bit limit: the last tick of two hours is 35,999, giving
        // 35,999,000, so the counter never wraps.
        value.value.uNumber = static_cast<smiUINT32>(tick * 1000);
        record->Answered(row, value);
        record->TickDone();
        // Advanced last, so a tick's request, answer and end all carry the same time.
        now += kTick;
    }
    // Braced initialisers run from left to right, and both sizes are taken here, before the
    // History calls below could add to the heap.
    Figure figure{rows, hours, 0, record->Bytes(), HeapInUse() - before};
    for (int row = 0; row < rows; ++row) {
        figure.samples += record->History(row).Size();
    }
    return figure;
}

} // namespace

int main(int argc, char** argv) {
    const char* json = argc == 3 && std::strcmp(argv[1], "--json") == 0 ? argv[2] : nullptr;
    std::vector<Figure> figures;
    for (const int rows : {100, 1}) {
        // Two hours are polled from the start with a new record, not continued from the one-hour
        // run.
        for (const int hours : {1, 2}) {
            figures.push_back(Poll(rows, hours));
        }
    }
    for (const Figure& f : figures) {
        std::printf("%3d rows, %d h of polling: %6zu samples held, record %8zu bytes (%.0f KiB), "
                    "heap grew by %8zu bytes (%.0f KiB)\n",
                    f.rows, f.hours, f.samples, f.recordBytes,
                    static_cast<double>(f.recordBytes) / 1024, f.heapBytes,
                    static_cast<double>(f.heapBytes) / 1024);
    }
    if (json != nullptr) {
        FILE* out = std::fopen(json, "w");
        if (out == nullptr) {
            return 1;
        }
        std::fputs("{", out);
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const Figure& f = figures[i];
            std::fprintf(out,
                         "%s\"%d_rows_%d_h\": {\"samples\": %zu, \"record_bytes\": %zu, "
                         "\"heap_bytes\": %zu}",
                         i == 0 ? "" : ", ", f.rows, f.hours, f.samples, f.recordBytes,
                         f.heapBytes);
        }
        std::fputs("}\n", out);
        std::fclose(out);
    }
    return 0;
}

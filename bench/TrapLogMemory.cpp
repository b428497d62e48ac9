// trap_log_memory [--json FILE]: the resident memory the trap log adds, from
// /proc: the log filled with 10,000 typical messages, the window shown with
// all of them, and 20,000 more (the ring keeps its size); then the largest
// traps a datagram can carry, 2,000 of them, far more than the byte budget
// holds. Offscreen.
#include "bench/TrapLogSample.h"
#include "desk/TrapLogWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    {
        // Qt's own first-use costs (fonts, styles) before anything is counted.
        QWidget warm;
        warm.show();
        QApplication::processEvents();
    }
    long emptyWindow = 0;
    {
        // The window itself, with nothing in it.
        const long before = ResidentKiB();
        record::TrapLog none;
        desk::TrapLogWindow window(none);
        window.resize(1100, 420);
        window.show();
        QApplication::processEvents();
        emptyWindow = ResidentKiB() - before;
    }
    const long start = ResidentKiB();
    record::TrapLog log;
    record::AlarmTimes times;
    record::TrapRecorder recorder(log, times);
    TrapLogSample sample;
    std::int64_t n = 0;
    for (std::size_t i = 0; i < log.Capacity(); ++i) {
        sample.Feed(recorder, n++);
    }
    const long filled = ResidentKiB();
    desk::TrapLogWindow window(log);
    window.resize(1100, 420);
    window.show();
    window.Sync();
    QApplication::processEvents();
    const long shown = ResidentKiB();
    for (int i = 0; i < 20000; ++i) {
        sample.Feed(recorder, n++);
        if (i % 100 == 99) {
            window.Sync();
            QApplication::processEvents();
        }
    }
    const long after = ResidentKiB();
    std::printf("log of %zu messages: %ld KiB (%.0f bytes a message)\n", log.Size(), filled - start,
                1024.0 * static_cast<double>(filled - start) / static_cast<double>(log.Size()));
    std::printf("an empty window: %ld KiB\n", emptyWindow);
    std::printf("window showing them: %ld KiB more\n", shown - filled);
    std::printf("20000 more messages through the full ring: %ld KiB more\n", after - shown);
    const std::size_t typical = log.Size();
    // The largest traps: the byte budget binds long before the count.
    const LargestTrapSample largest;
    for (int i = 0; i < 2000; ++i) {
        largest.Feed(recorder, n++);
        if (i % 10 == 9) {
            window.Sync();
            QApplication::processEvents();
        }
    }
    const long largestAfter = ResidentKiB();
    std::printf("2000 of the largest traps (%.0f KB each): %zu kept in %.1f MiB (budget %zu MiB); "
                "%ld KiB more than with the typical ones\n",
                static_cast<double>(log.At(log.Size() - 1).Bytes()) / 1000, log.Size(),
                static_cast<double>(log.Bytes()) / (1 << 20), log.Budget() >> 20,
                largestAfter - after);
    std::printf("total: %ld KiB\n", largestAfter - start);
    if (argc == 3 && std::strcmp(argv[1], "--json") == 0) {
        std::ofstream json(argv[2]);
        json << "{\"messages\": " << typical << ", \"log_kib\": " << filled - start
             << ", \"empty_window_kib\": " << emptyWindow << ", \"rows_kib\": " << shown - filled
             << ", \"after_20000_more_kib\": " << after - shown
             << ", \"largest_kept\": " << log.Size() << ", \"largest_log_bytes\": " << log.Bytes()
             << ", \"largest_more_kib\": " << largestAfter - after << "}\n";
    }
    return 0;
}

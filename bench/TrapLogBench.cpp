// The trap log's cost per message inside a tick, with the log already full
// (10,000 messages, so each new one also pushes the oldest out): the
// recorder's entry; that and its JSON line written to a file, one write a
// message or one a tick of 100; one row
// appended to the window showing 10,000 rows (model, view and repaint); a
// tick's batch of 100 rows; and the parts of these. Offscreen, Release.
#include "bench/TrapLogSample.h"
#include "desk/TrapLogWindow.h"
#include "record/JsonLines.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

struct Rig {
    record::TrapLog log;
    record::AlarmTimes times;
    record::TrapRecorder recorder{log, times};
    TrapLogSample sample;
    std::int64_t n = 0;

    Rig() {
        for (std::size_t i = 0; i < log.Capacity(); ++i) {
            sample.Feed(recorder, n++);
        }
    }
    void One() { sample.Feed(recorder, n++); }
};

void Record(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.One();
    }
    state.SetItemsProcessed(state.iterations());
}

void RecordAndJson(benchmark::State& state) {
    Rig rig;
    char path[] = "/tmp/agentmon-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    ::close(fd);
    record::JsonLinesFile file;
    file.Open(path);
    rig.recorder.OnLogged([&](const record::LogEntry& entry) { file.Write(entry); });
    for (auto _ : state) {
        rig.One();
    }
    if (!file.IsOpen()) {
        state.SkipWithError(file.Error().c_str());
    }
    ::unlink(path);
    state.SetItemsProcessed(state.iterations());
}

// `batch` messages, then the window's sync and repaint, as one tick does them.
void Window(benchmark::State& state, int batch, bool paint = true) {
    Rig rig;
    desk::TrapLogWindow window(rig.log);
    window.resize(1100, 420);
    window.show();
    window.Sync();
    QApplication::processEvents();
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            rig.One();
        }
        window.Sync();
        if (paint) {
            QApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

} // namespace

// As the program writes the file: a tick's 100 messages, then one flush.
void RecordAndJsonTick(benchmark::State& state) {
    Rig rig;
    char path[] = "/tmp/agentmon-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    ::close(fd);
    record::JsonLinesFile file;
    file.Open(path);
    rig.recorder.OnLogged([&](const record::LogEntry& entry) { file.Add(entry); });
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            rig.One();
        }
        file.Flush();
    }
    if (!file.IsOpen()) {
        state.SkipWithError(file.Error().c_str());
    }
    ::unlink(path);
    state.SetItemsProcessed(state.iterations() * 100);
}

BENCHMARK(Record)->Name("trap_log/record");
// One write(2) per message.
BENCHMARK(RecordAndJson)->Name("trap_log/record_json");
BENCHMARK(RecordAndJsonTick)->Name("trap_log/record_json_tick");

// The JSON line alone, and written to /dev/null: what the file's cost is made of.
void JsonOnly(benchmark::State& state) {
    Rig rig;
    std::string out;
    for (auto _ : state) {
        out.clear();
        record::AppendJsonLine(rig.log.At(0), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(JsonOnly)->Name("trap_log/json_text");
void DevNull(benchmark::State& state) {
    Rig rig;
    record::JsonLinesFile file;
    file.Open("/dev/null");
    for (auto _ : state) {
        file.Write(rig.log.At(0));
    }
}
BENCHMARK(DevNull)->Name("trap_log/json_devnull");

// A change of the filter's text on a full log (filled until its first drop,
// by its count or by its byte budget): every row is matched again. The text
// matches nothing, then is emptied again; each is one change.
template <typename Sample> void Filter(benchmark::State& state) {
    record::TrapLog log;
    record::AlarmTimes times;
    record::TrapRecorder recorder(log, times);
    const Sample sample;
    for (std::int64_t n = 0; log.Dropped() == 0; ++n) {
        sample.Feed(recorder, n);
    }
    desk::TrapLogWindow window(log);
    window.resize(1100, 420);
    window.show();
    window.Sync();
    QApplication::processEvents();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("TrapLogFilter"));
    bool on = false;
    for (auto _ : state) {
        box->setText(on ? QString() : QStringLiteral("no such text"));
        on = !on;
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(log.Size());
    state.counters["log_MiB"] = static_cast<double>(log.Bytes()) / (1 << 20);
}
BENCHMARK(Filter<TrapLogSample>)->Name("trap_log/filter_typical")->Unit(benchmark::kMillisecond);
BENCHMARK(Filter<LargestTrapSample>)
    ->Name("trap_log/filter_largest")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Window, one, 1)->Name("trap_log/window_row");
BENCHMARK_CAPTURE(Window, tick, 100)->Name("trap_log/window_100_rows");
// The model and view's part of a row, without the repaint.
BENCHMARK_CAPTURE(Window, nopaint, 1, false)->Name("trap_log/window_row_sync");

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

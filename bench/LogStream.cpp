// log_stream [--seconds N] [--rate R] [--log FILE] [--json FILE]: the
// resident memory of the real dialog (offscreen, over the real SNMP layer,
// connected to a real snmpd on 127.0.0.1) under a steady stream of the
// largest traps a datagram can carry: SNMPv2c set-event traps of 65,315
// bytes whose 249 bindings after snmpTrapOID.0 are 128-arc OIDs valued with
// 128-arc OIDs, R a second (default 50) for N seconds (default 600), with the
// program's trap log and its window open, its file going to FILE (default
// /dev/null: ten minutes of these are 12 GB of JSON). Every 30 seconds it
// prints the traps sent and logged, what the log keeps and its bytes, and
// the resident memory; at the end the peak.
#include "bench/BenchDialog.h"
#include "desk/Desk.h"
#include "desk/TrapLogFeature.h"
#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/OidText.h"
#include "platform/winsnmp/TrapTranslation.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ProcSelf.h"
#include "tests/support/Storm.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

winsnmp::Oid Dotted(const char* text) {
    winsnmp::Oid oid;
    winsnmp::ParseOid(text, oid);
    return oid;
}

// The largest trap: as many bindings of 128 one-byte arcs as fit.
winsnmp::Octets LargestTrap() {
    winsnmp::Message m;
    m.community.assign(kit::kCommunity, kit::kCommunity + std::strlen(kit::kCommunity));
    m.pdu.type = SNMP_PDU_TRAP;
    m.pdu.requestId = 1;
    winsnmp::VarBind time{winsnmp::kSysUpTime0, {}};
    time.value.syntax = SNMP_SYNTAX_TIMETICKS;
    time.value.unsig = 4200;
    winsnmp::VarBind notification{winsnmp::kSnmpTrapOid0, {}};
    notification.value.syntax = SNMP_SYNTAX_OID;
    notification.value.oid = Dotted("1.3.6.1.4.1.476.1.42.3.3.0.1");
    m.pdu.bindings = {time, notification};
    // Each 128-arc OID takes 127 content bytes, since the first two arcs share one, and 129 with
    // tag and length. A binding holds two of them, 258 bytes, plus a 4-byte header: 262. One more
    // binding would bring 65,315 to 65,577, above the 65,507 bytes an IPv4 UDP datagram can carry.
    for (int i = 0; i < 249; ++i) {
        winsnmp::Oid name = Dotted("1.3.6.1.4.1.99");
        while (name.size() < 128) {
            // Keeps each arc between 100 and 127, the top of what BER encodes in one byte. The
            // first arc added is 107 for i = 0 (7 % 28) and 109 for i = 1.
            name.push_back(static_cast<std::uint32_t>(
                100 + (name.size() + 2 * static_cast<std::size_t>(i)) % 28));
        }
        winsnmp::Oid value = name;
        // Makes the value differ from its name, whose arc here is at least 100, without changing
        // the encoded length.
        value[7] = 1;
        winsnmp::VarBind binding{name, {}};
        binding.value.syntax = SNMP_SYNTAX_OID;
        binding.value.oid = value;
        m.pdu.bindings.push_back(binding);
    }
    winsnmp::Octets bytes;
    winsnmp::EncodeMessage(m, bytes);
    return bytes;
}

// Keeps the dialog's events running while the caller waits on the same thread. The condition is
// tested between rounds and once more at the end, so one met right at the limit still counts.
bool SpinUntil(const std::function<bool()>& done, int limitMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 600;
    int rate = 50;
    std::string logPath = "/dev/null";
    const char* json = nullptr;
    // Options are read in pairs: an unknown one is skipped with its value, and a last one without
    // a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--rate") == 0) {
            // At least 1, because the sender divides by it; text that is no number gives 0 and so
            // becomes 1.
            rate = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--log") == 0) {
            logPath = argv[i + 1];
        } else if (std::strcmp(argv[i], "--json") == 0) {
            json = argv[i + 1];
        }
    }
    // Has to precede QApplication, whose constructor chooses the platform plugin.
    UseOffscreenUnlessTold();
    QApplication application(argc, argv);
    BenchDialog bench;
    if (!bench.Start("log_stream")) {
        return 1;
    }
    TempDir dir;
    const std::string mibPath = dir.Path() + "/poll.csv";
    {
        // Only the GET lines are copied, so the dialog polls but has no TRAP records. The
        // enclosing block closes the file, and so flushes it, before the dialog loads it.
        std::ifstream poll(AGENTMON_BENCH_MIB);
        std::ofstream mib(mibPath);
        for (std::string line; std::getline(poll, line);) {
            if (line.rfind("GET,", 0) == 0) {
                mib << line << "\n";
            }
        }
    }
    desk::Desk desk;
    auto feature = std::make_unique<desk::TrapLogFeature>(logPath);
    // Taken before the unique_ptr is moved into the desk; from then on the pointer is good only
    // while the desk keeps the feature.
    desk::TrapLogFeature* record = feature.get();
    desk.Add(std::move(feature));
    // Declared after the desk, so it is destroyed first and its watcher outlasts it.
    CAgentMonitorDlg dialog;
    StartupOptions options;
    options.watcher = desk.Watcher();
    dialog.SetStartupOptions(options);
    AgentMonitorDlgTestAccess access(dialog);

    const winsnmp::Octets trap = LargestTrap();
    bool failed = false;
    std::uint64_t peakKb = 0;
    // Queued so that it runs inside DoModal's event loop, where the whole measurement takes place.
    QTimer::singleShot(0, &application, [&] {
        access.Load(mibPath);
        access.SetTarget(127, 0, 0, 1);
        access.SetCommunity(kit::kCommunity);
        access.Connect();
        if (access.Context() == 0 || !SpinUntil([&] { return access.Value(0) != "0"; }, 10000)) {
            std::fprintf(stderr, "log_stream: the dialog did not connect\n");
            failed = true;
            access.Close();
            return;
        }
        record->OpenWindow();
        std::printf("trap of %zu bytes, %d a second for %d s, log file %s\n", trap.size(), rate,
                    seconds, logPath.c_str());
        std::printf("%8s %8s %8s %6s %9s %9s\n", "seconds", "sent", "logged", "kept", "log MiB",
                    "RSS MiB");
        std::fflush(stdout);
        std::atomic<std::uint64_t> sent{0};
        std::atomic<bool> done{false};
        const Clock::time_point start = Clock::now();
        std::thread sender([&] {
            const auto gap = std::chrono::nanoseconds(1'000'000'000 / rate);
            // Send times are counted from the start, not from the previous send: at 50 a second
            // they fall at 0, 20, 40 ms and so on. After a delay sleep_until returns at once until
            // the sender has caught up, so the average rate holds.
            for (Clock::time_point next = start;
                 Clock::now() - start < std::chrono::seconds(seconds); next += gap) {
                std::this_thread::sleep_until(next);
                kit::SendBurst(bench.trapPort, {trap});
                ++sent;
            }
            done = true;
        });
        const auto report = [&](int at) {
            // `record` before :: finds the namespace, not the local pointer of that name, because
            // such a lookup ignores variables.
            const record::TrapLog& log = record->Log();
            const std::uint64_t rss = kit::ResidentKb();
            peakKb = std::max(peakKb, rss);
            std::printf("%8d %8llu %8llu %6zu %9.1f %9.1f\n", at,
                        static_cast<unsigned long long>(sent.load()),
                        static_cast<unsigned long long>(log.Total()), log.Size(),
                        static_cast<double>(log.Bytes()) / (1 << 20),
                        static_cast<double>(rss) / 1024);
            std::fflush(stdout);
        };
        report(0);
        // Prints a row at each 30-second mark the sender is still running; the closing report
        // covers the rest. With --seconds 45 the rows are 0, 30 and 45.
        for (int at = 30; !done; at += 30) {
            SpinUntil(
                [&] { return done.load() || Clock::now() - start >= std::chrono::seconds(at); },
                31000);
            if (!done) {
                report(at);
            }
        }
        // After the join `sent` is final, so the wait below has a fixed goal. If traps were lost
        // it runs its full 5 seconds, and the last row shows logged below sent.
        sender.join();
        SpinUntil([&] { return record->Log().Total() >= sent.load(); }, 5000);
        report(seconds);
        // The first figure is the highest of the printed samples, so it can miss a spike between
        // two rows; the kernel's mark does not.
        std::printf("peak RSS %.1f MiB (kernel's high-water mark %.1f MiB)\n",
                    static_cast<double>(peakKb) / 1024,
                    static_cast<double>(kit::PeakResidentKb()) / 1024);
        if (json != nullptr) {
            std::ofstream out(json);
            out << "{\"seconds\": " << seconds << ", \"rate\": " << rate
                << ", \"sent\": " << sent.load() << ", \"logged\": " << record->Log().Total()
                << ", \"kept\": " << record->Log().Size()
                << ", \"log_bytes\": " << record->Log().Bytes() << ", \"peak_rss_kib\": " << peakKb
                << "}\n";
        }
        // Ends DoModal, which lets main return.
        access.Close();
    });
    dialog.DoModal();
    return failed ? 1 : 0;
}

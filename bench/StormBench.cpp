// storm_bench [--traps N]... [--json FILE] [--bare] [--v3] [--no-references]
//             [--trap-items N]:
// alarm storms at the real dialog (offscreen, over the real SNMP layer,
// connected to a real snmpd on 127.0.0.1 and polling it). For each burst
// (1,000, 10,000, 20,000, 50,000 and 100,000 traps unless told): the
// Gray-code walk of tests/support/Storm.h over ten
// alarms, SNMPv2c and SNMPv1 by turns, sent from a thread of its own as fast
// as the loopback takes them, then one more trap that sets an alarm of its
// own (the sentinel). Printed: the burst's send rate; the time from the
// sentinel leaving to the Events list showing it, and whether the list is
// then exactly what the walk leaves; traps applied per second; the longest
// poll tick and the longest piece of catching up between ticks, from the
// burst's start until then, and the longest an event posted every 5 ms from
// another thread waited (as a click would); the peak resident memory and its
// growth; what was lost (kernel drops, queue drops, a wrong list); the CPU
// time per trap of the program's threads. Beside it the same datagrams into
// net-snmp's snmptrapd, counting what it logs, and into the machine's ceiling
// (bench/Ceiling.h).
// The dialog has the program's features, as `agentmon --log FILE` gives
// them (the trap log writing its JSON lines to a file in a temporary
// folder); --bare leaves them out. --v3: the same storm as SNMPv3 traps at
// authPriv (SHA-256/AES) from an engine of their own, with the program set
// to SNMPv3 and polling snmpd as that user; snmptrapd is not asked then.
// --no-references leaves out snmptrapd and the ceiling, so that a profile
// of the run sees the program alone. --trap-items N (11 unless told, at
// most 100) gives the MIB file N TRAP records, the ones not walked first, as
// an operator's file of many alarms would have them.
#include "bench/BenchDialog.h"
#include "bench/Ceiling.h"
#include "desk/Desk.h"
#include "desk/TrapLogFeature.h"
#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/TrapTranslation.h"
#include "platform/winsnmp/Usm.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/ProcSelf.h"
#include "tests/support/SnmpPeers.h"
#include "tests/support/Storm.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTableWidget>
#include <QTimer>

#include <dirent.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The features the program gives its dialog (app/main.cpp), so that what they
// cost in a storm shows in these figures: the trap log, with its file.
void AddProgramFeatures(desk::Desk& desk, const std::string& logPath) {
    desk.Add(std::make_unique<desk::TrapLogFeature>(logPath));
}

// A click of the mouse, posted as a press and this release from another
// thread: the time from posting to the release handled is what an operator
// who clicks during a storm waits.
class ClickProbe : public QMouseEvent {
public:
    ClickProbe(QEvent::Type type, const QPointF& at, const QPointingDevice* mouse,
               Clock::time_point postedAt)
        : QMouseEvent(type, at, at, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier, mouse),
          posted(postedAt) {}
    Clock::time_point posted;
};

// Times what the dialog's timers make it do: each poll tick (the 200 ms
// timer) and each piece of catching up after a full tick (a timer of 0 ms),
// from the event's delivery to its end. And how long events posted from
// another thread wait for their turn, as a click would during a storm.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            if (const auto* click = dynamic_cast<const ClickProbe*>(event)) {
                const bool done = QApplication::notify(receiver, event);
                longestClick = std::max(longestClick, Clock::now() - click->posted);
                ++clicks;
                return done;
            }
        }
        if (event->type() == QEvent::Timer) {
            if (auto* timer = qobject_cast<QTimer*>(receiver);
                timer != nullptr && (timer->interval() == 200 || timer->interval() == 0)) {
                const Clock::time_point start = Clock::now();
                const bool done = QApplication::notify(receiver, event);
                const Clock::duration took = Clock::now() - start;
                if (timer->interval() == 200) {
                    longestTick = std::max(longestTick, took);
                    ++ticks;
                } else {
                    longestPiece = std::max(longestPiece, took);
                    ++pieces;
                }
                return done;
            }
        }
        return QApplication::notify(receiver, event);
    }
    void Restart() {
        longestTick = longestPiece = longestWait = longestClick = {};
        ticks = pieces = clicks = 0;
    }

    Clock::duration longestTick{};
    Clock::duration longestPiece{};
    Clock::duration longestWait{};
    Clock::duration longestClick{};
    int clicks = 0;
    int ticks = 0;
    int pieces = 0;
};

// Posted every few milliseconds from the sender's thread; notes how long it waited.
class Probe : public QEvent {
public:
    Probe() : QEvent(QEvent::User), posted(Clock::now()) {}
    Clock::time_point posted;
};

class ProbeReceiver : public QObject {
public:
    explicit ProbeReceiver(TimedApplication& app) : m_app(app) {}
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            const Clock::duration waited = Clock::now() - static_cast<Probe*>(e)->posted;
            m_app.longestWait = std::max(m_app.longestWait, waited);
            return true;
        }
        return QObject::event(e);
    }

private:
    TimedApplication& m_app;
};

// The moment a row whose OID is `oid` is first in the Events list.
struct RowWatch {
    std::string oid;
    bool seen = false;
    Clock::time_point at;
};

// Sets the peak resident memory (VmHWM) back to what is resident now.
void RestartPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Figures {
    int traps = 0;
    double sendMs = 0;
    double sentinelMs = -1; // from the sentinel leaving to its row; -1: never shown
    bool listRight = false;
    double appliedPerSecond = 0;
    double longestTickMs = 0;
    double longestPieceMs = 0; // catching up between ticks
    int pieces = 0;
    double longestWaitMs = 0;  // of an event posted during the storm
    double longestClickMs = 0; // from a click's press posted to its release handled
    int clicks = 0;
    std::uint64_t peakKb = 0;
    long long growthKb = 0;
    std::uint64_t kernelDrops = 0;
    std::uint64_t queueDrops = 0;
    std::uint64_t accepted = 0;
    // CPU time of the program's own threads (the dialog's and the receive
    // thread) from the burst's start until the sentinel showed, per trap:
    // both, and the dialog's thread alone (the rest is the receive thread,
    // with whatever little Qt's own threads did).
    double cpuPerTrapUs = 0;
    double uiCpuPerTrapUs = 0;
    // net-snmp's snmptrapd with the same datagrams
    std::size_t trapdLogged = 0;
    double trapdMs = -1;          // from the sentinel leaving to the last line logged
    double trapdCpuPerTrapUs = 0; // its CPU time over the traps it logged
    // The machine's ceiling (bench/Ceiling.h) with the same datagrams.
    bench::CeilingFigures ceiling;
};

// The SNMPv3 user of --v3, on both sides.
SnmpSecurity StormUser() {
    SnmpSecurity s;
    s.version = SnmpVersionSetting::V3;
    s.user = "stormuser";
    s.level = SnmpSecurityLevel::AuthPriv;
    s.auth = SnmpAuthProtocol::SHA256;
    s.priv = SnmpPrivProtocol::AES;
    s.authPassphrase = SnmpSecret("storm-auth-passphrase");
    s.privPassphrase = SnmpSecret("storm-priv-passphrase");
    return s;
}

// The SNMPv1/v2c trap as the SNMPv3 trap an agent's engine would send.
class V3Sender {
public:
    V3Sender() : m_security(StormUser()) { m_keys.Configure(m_security); }
    winsnmp::Octets Protect(const winsnmp::Octets& datagram) {
        using namespace winsnmp;
        Message message;
        if (DecodeMessage(datagram, message) != DecodeError::None) {
            return {};
        }
        if (message.pdu.type == SNMP_PDU_V1TRAP) {
            std::vector<VarBind> bindings;
            TranslateV1Trap(message.pdu, bindings);
            message.pdu = Pdu{};
            message.pdu.type = SNMP_PDU_TRAP;
            message.pdu.bindings = std::move(bindings);
        }
        V3Message m;
        m.msgId = ++m_msgId;
        m.flags = kFlagAuth | kFlagPriv;
        m.usm.engineId = kEngine;
        m.usm.engineBoots = 1;
        m.usm.engineTime = 10;
        m.usm.userName = Octets(m_security.user.begin(), m_security.user.end());
        m.scoped.contextEngineId = kEngine;
        m.scoped.pdu = std::move(message.pdu);
        Octets out;
        ProtectMessage(m, {m_security.auth, m_security.priv}, m_keys.KeysFor(kEngine),
                       static_cast<std::uint64_t>(m_msgId), out);
        return out;
    }

private:
    inline static const winsnmp::Octets kEngine = {0x80, 0x00, 0x00, 0x00, 0x05, 0x51,
                                                   0x52, 0x53, 0x54, 0x55, 0x56, 0x57};
    SnmpSecurity m_security;
    winsnmp::UsmKeyCache m_keys;
    std::int32_t m_msgId = 0;
};

pid_t ThreadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The CPU time (user and system) of each thread of this process so far, in
// microseconds, by thread id: the first figure of /proc/self/task/TID/schedstat,
// the nanoseconds the thread ran (finer than the 10 ms ticks of its stat).
std::map<pid_t, double> ThreadsCpuUs() {
    std::map<pid_t, double> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return threads;
    }
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
        unsigned long long ranNs = 0;
        if (stat >> ranNs) {
            threads[static_cast<pid_t>(std::atoi(entry->d_name))] =
                static_cast<double>(ranNs) / 1e3;
        }
    }
    closedir(tasks);
    return threads;
}

// Runs the event loop until `done` holds (or `limitMs` passes).
bool SpinUntil(const std::function<bool()>& done, int limitMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    // Waits for events rather than spinning: the probes come every 5 ms, and
    // a spinning loop would take a core from the threads being measured.
    while (!done() && Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

void Reference(Figures& f, const std::vector<winsnmp::Octets>& datagrams,
               const winsnmp::Octets& sentinel) {
    kit::Snmptrapd trapd;
    if (!kit::Snmptrapd::Installed() || !trapd.StartFast()) {
        return;
    }
    const double cpuBefore = trapd.CpuMicros();
    kit::SendBurst(trapd.Port(), datagrams);
    const kit::Burst last = kit::SendBurst(trapd.Port(), {sentinel});
    // Done when every one is logged, or when nothing more came for a second.
    std::size_t logged = trapd.Logged();
    Clock::time_point lastLine = Clock::now();
    while (logged < datagrams.size() + 1 && Clock::now() - lastLine < std::chrono::seconds(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::size_t now = trapd.Logged();
        if (now != logged) {
            logged = now;
            lastLine = Clock::now();
        }
    }
    f.trapdLogged = logged;
    f.trapdMs = Ms(lastLine - last.last);
    f.trapdCpuPerTrapUs =
        (trapd.CpuMicros() - cpuBefore) / static_cast<double>(std::max<std::size_t>(1, logged));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> bursts;
    const char* json = nullptr;
    bool bare = false;
    bool v3 = false;
    bool references = true;
    int trapItems = 11;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare") == 0) {
            bare = true;
        } else if (std::strcmp(argv[i], "--v3") == 0) {
            v3 = true;
        } else if (std::strcmp(argv[i], "--no-references") == 0) {
            references = false;
        } else if (i + 1 < argc && std::strcmp(argv[i], "--traps") == 0) {
            bursts.push_back(std::max(1, std::atoi(argv[++i])));
        } else if (i + 1 < argc && std::strcmp(argv[i], "--trap-items") == 0) {
            trapItems = std::clamp(std::atoi(argv[++i]), 11, 100);
        } else if (i + 1 < argc && std::strcmp(argv[i], "--json") == 0) {
            json = argv[++i];
        }
    }
    if (bursts.empty()) {
        bursts = {1000, 10000, 20000, 50000, 100000};
    }
    UseOffscreenUnlessTold();
    TimedApplication application(argc, argv);
    ProbeReceiver probes(application);
    std::string agentConfig;
    V3Sender v3Sender;
    if (v3) {
        const SnmpSecurity user = StormUser();
        SnmpConfigureSecurity(user);
        agentConfig = "createUser " + user.user + " SHA-256 " +
                      std::string(user.authPassphrase.View()) + " AES " +
                      std::string(user.privPassphrase.View()) + "\nrouser " + user.user + "\n";
    }
    BenchDialog bench(agentConfig);
    if (!bench.Start("storm_bench")) {
        return 1;
    }
    const std::uint16_t trapPort = bench.trapPort;

    // The walked ten and the sentinel's alarm come last in the file.
    const std::vector<kit::StormAlarm> alarms = kit::StormAlarms(trapItems);
    const std::vector<kit::StormAlarm> walked(alarms.end() - 11, alarms.end() - 1);
    TempDir dir;
    const std::string mibPath = dir.Path() + "/storm.csv";
    {
        std::ifstream poll(AGENTMON_BENCH_MIB);
        std::string gets;
        for (std::string line; std::getline(poll, line);) {
            if (line.rfind("GET,", 0) == 0) {
                gets += line + "\n";
            }
        }
        std::ofstream(mibPath) << kit::StormMib(gets, alarms);
    }

    desk::Desk desk;
    if (!bare) {
        AddProgramFeatures(desk, dir.Path() + "/traps.jsonl");
    }
    CAgentMonitorDlg dialog;
    StartupOptions options;
    options.watcher = desk.Watcher();
    dialog.SetStartupOptions(options);
    AgentMonitorDlgTestAccess access(dialog);

    std::vector<Figures> results;
    bool failed = false;
    QTimer::singleShot(0, &application, [&] {
        access.Load(mibPath);
        access.SetTarget(127, 0, 0, 1);
        access.SetCommunity(kit::kCommunity);
        access.Connect();
        auto* list = access.Window()->findChild<QTableWidget*>(QStringLiteral("IDC_EVENT_LIST"));
        // The clicks go to a static text of the dialog, which has no action of
        // its own: the press and release go the whole way through Qt's mouse
        // handling (and on to the dialog) without changing what is measured.
        QWidget* clickTarget = access.Window()->findChild<QLabel*>();
        if (clickTarget == nullptr) {
            clickTarget = access.Window();
        }
        const QPointF clickAt(2, 2);
        const QPointingDevice* mouse = QPointingDevice::primaryPointingDevice();
        if (list == nullptr || access.Context() == 0 ||
            !SpinUntil([&] { return access.Value(0) != "0"; }, 10000)) {
            std::fprintf(stderr, "storm_bench: the dialog did not connect\n");
            failed = true;
            access.Close();
            return;
        }
        RowWatch watch;
        const auto look = [&, list] {
            for (int row = 0; row < list->rowCount() && !watch.seen; ++row) {
                const QTableWidgetItem* cell = list->item(row, 0);
                if (cell != nullptr && cell->text().toStdString() == watch.oid) {
                    watch.seen = true;
                    watch.at = Clock::now();
                }
            }
        };
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, look);
        QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list, look);

        for (const int count : bursts) {
            Figures f;
            f.traps = count;
            kit::Storm storm = kit::GrayCodeStorm(count, walked);
            winsnmp::Octets sentinel = kit::EventTrapDatagram(
                kit::TrapVersion::V2c, kit::kCommunity, 1, alarms.back().oid, 1, count + 1);
            if (v3) {
                for (winsnmp::Octets& datagram : storm.datagrams) {
                    datagram = v3Sender.Protect(datagram);
                }
                sentinel = v3Sender.Protect(sentinel);
            }
            access.Load(mibPath);                 // an empty Events list for each burst
            SpinUntil([] { return false; }, 200); // the first answers come in
            watch = {alarms.back().oid, false, {}};
            const SnmpDropCounters before = SnmpGetDropCounters();
            const std::uint64_t kernelBefore = kit::KernelDrops(trapPort);
            const std::uint64_t residentBefore = kit::ResidentKb();
            RestartPeak();
            application.Restart();

            kit::Burst burst;
            kit::Burst last;
            std::atomic<bool> sent{false};
            std::atomic<bool> stopProbes{false};
            // The bench's own threads (sender and prober) are left out of the CPU time.
            std::atomic<pid_t> senderId{0};
            std::atomic<pid_t> proberId{0};
            const std::map<pid_t, double> cpuBefore = ThreadsCpuUs();
            std::thread sender([&] {
                senderId = ThreadId();
                pthread_setname_np(pthread_self(), "bench-sender"); // apart in a profile
                burst = kit::SendBurst(trapPort, storm.datagrams);
                last = kit::SendBurst(trapPort, {sentinel});
                sent = true;
            });
            std::thread prober([&] {
                proberId = ThreadId();
                pthread_setname_np(pthread_self(), "bench-prober");
                for (int round = 0; !stopProbes; ++round) {
                    QCoreApplication::postEvent(&probes, new Probe());
                    if (round % 10 == 0) { // a click every 50 ms
                        const Clock::time_point now = Clock::now();
                        QCoreApplication::postEvent(
                            clickTarget,
                            new ClickProbe(QEvent::MouseButtonPress, clickAt, mouse, now));
                        QCoreApplication::postEvent(
                            clickTarget,
                            new ClickProbe(QEvent::MouseButtonRelease, clickAt, mouse, now));
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
            SpinUntil([&] { return sent.load() && watch.seen; }, 10000);
            const std::map<pid_t, double> cpuAfter = ThreadsCpuUs();
            sender.join();
            double programUs = 0;
            for (const auto& [thread, us] : cpuAfter) {
                if (thread == senderId || thread == proberId) {
                    continue;
                }
                const auto earlier = cpuBefore.find(thread);
                const double spent = us - (earlier == cpuBefore.end() ? 0 : earlier->second);
                programUs += spent;
                if (thread == getpid()) {
                    f.uiCpuPerTrapUs = spent / (count + 1);
                }
            }
            f.cpuPerTrapUs = programUs / (count + 1);
            // One more tick, so that the tick which showed the row is timed too.
            const int seenTicks = application.ticks;
            SpinUntil([&] { return application.ticks > seenTicks; }, 1000);
            stopProbes = true;
            prober.join();
            QCoreApplication::sendPostedEvents(&probes);

            const SnmpDropCounters after = SnmpGetDropCounters();
            f.sendMs = Ms(burst.last - burst.first);
            if (watch.seen) {
                f.sentinelMs = Ms(watch.at - last.last);
                f.appliedPerSecond =
                    (count + 1) / std::max(1e-9, Ms(watch.at - burst.first) / 1000);
            }
            std::vector<std::string> expected = {alarms.back().oid + " / " + alarms.back().name};
            expected.insert(expected.end(), storm.events.begin(), storm.events.end());
            f.listRight = watch.seen && access.Events() == expected;
            f.longestTickMs = Ms(application.longestTick);
            f.longestPieceMs = Ms(application.longestPiece);
            f.pieces = application.pieces;
            f.longestWaitMs = Ms(application.longestWait);
            f.longestClickMs = Ms(application.longestClick);
            f.clicks = application.clicks;
            f.peakKb = kit::PeakResidentKb();
            f.growthKb =
                static_cast<long long>(kit::ResidentKb()) - static_cast<long long>(residentBefore);
            f.kernelDrops = kit::KernelDrops(trapPort) - kernelBefore;
            f.queueDrops = after.queueFull - before.queueFull;
            f.accepted = after.accepted - before.accepted;
            if (references && !v3) {
                Reference(f, storm.datagrams, sentinel);
            }
            if (references) {
                std::vector<winsnmp::Octets> all = storm.datagrams;
                all.push_back(sentinel);
                f.ceiling = bench::MeasureCeiling(all);
            }
            results.push_back(f);
        }
        access.Close();
    });
    dialog.DoModal();
    if (failed) {
        return 1;
    }

    // agentmon | snmptrapd fast | the ceiling as the burst comes | the
    // ceiling reading what waits; share: agentmon's rate of the last.
    std::printf("storm: %7s %8s %9s %5s %10s %7s %7s %8s %8s %8s %8s %8s %8s %6s %5s | %15s %7s | "
                "%9s %7s | %9s %7s %6s\n",
                "traps", "sent/s", "shown ms", "right", "applied/s", "cpu us", "ui us", "tick ms",
                "piece ms", "wait ms", "click ms", "peak MiB", "grow MiB", "kernel", "queue",
                "snmptrapd (ms)", "cpu us", "ceiling/s", "cpu us", "drain/s", "cpu us", "share");
    for (const Figures& f : results) {
        std::printf(
            "storm: %7d %8.0f %9.1f %5s %10.0f %7.2f %7.2f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f "
            "%6llu %5llu | %6zu/%d (%.0f) %7.2f | %9.0f %7.2f | %9.0f %7.2f %5.1f%%\n",
            f.traps, f.traps / std::max(1e-9, f.sendMs / 1000), f.sentinelMs,
            f.listRight ? "yes" : "NO", f.appliedPerSecond, f.cpuPerTrapUs, f.uiCpuPerTrapUs,
            f.longestTickMs, f.longestPieceMs, f.longestWaitMs, f.longestClickMs,
            static_cast<double>(f.peakKb) / 1024, static_cast<double>(f.growthKb) / 1024,
            static_cast<unsigned long long>(f.kernelDrops),
            static_cast<unsigned long long>(f.queueDrops), f.trapdLogged, f.traps + 1, f.trapdMs,
            f.trapdCpuPerTrapUs, f.ceiling.perSecond, f.ceiling.cpuPerTrapUs,
            f.ceiling.drainPerSecond, f.ceiling.drainCpuPerTrapUs,
            // Without the references (--no-references) there is no ceiling to share.
            f.ceiling.drainPerSecond > 0 ? 100 * f.appliedPerSecond / f.ceiling.drainPerSecond
                                         : 0.0);
    }
    if (json != nullptr) {
        if (std::FILE* out = std::fopen(json, "w")) {
            std::fprintf(out, "[");
            for (std::size_t i = 0; i < results.size(); ++i) {
                const Figures& f = results[i];
                std::fprintf(out,
                             "%s{\"traps\": %d, \"longest_click_ms\": %.3f, \"clicks\": %d, "
                             "\"send_ms\": %.3f, \"sentinel_ms\": %.3f, "
                             "\"list_right\": %s, \"applied_per_second\": %.0f, "
                             "\"longest_tick_ms\": %.3f, \"longest_piece_ms\": %.3f, "
                             "\"pieces\": %d, \"longest_wait_ms\": %.3f, \"peak_kib\": %llu, "
                             "\"growth_kib\": %lld, \"kernel_drops\": %llu, \"queue_drops\": %llu, "
                             "\"accepted\": %llu, \"cpu_per_trap_us\": %.3f, "
                             "\"snmptrapd_logged\": %zu, \"snmptrapd_ms\": %.3f, "
                             "\"snmptrapd_cpu_per_trap_us\": %.3f, \"ceiling_received\": %zu, "
                             "\"ceiling_per_second\": %.0f, \"ceiling_cpu_per_trap_us\": %.3f, "
                             "\"ceiling_drained\": %zu, \"ceiling_drain_per_second\": %.0f, "
                             "\"ceiling_drain_cpu_per_trap_us\": %.3f, "
                             "\"ui_cpu_per_trap_us\": %.3f}",
                             i == 0 ? "" : ", ", f.traps, f.longestClickMs, f.clicks, f.sendMs,
                             f.sentinelMs, f.listRight ? "true" : "false", f.appliedPerSecond,
                             f.longestTickMs, f.longestPieceMs, f.pieces, f.longestWaitMs,
                             static_cast<unsigned long long>(f.peakKb), f.growthKb,
                             static_cast<unsigned long long>(f.kernelDrops),
                             static_cast<unsigned long long>(f.queueDrops),
                             static_cast<unsigned long long>(f.accepted), f.cpuPerTrapUs,
                             f.trapdLogged, f.trapdMs, f.trapdCpuPerTrapUs, f.ceiling.received,
                             f.ceiling.perSecond, f.ceiling.cpuPerTrapUs, f.ceiling.drained,
                             f.ceiling.drainPerSecond, f.ceiling.drainCpuPerTrapUs,
                             f.uiCpuPerTrapUs);
            }
            std::fprintf(out, "]\n");
            std::fclose(out);
        }
    }
    return 0;
}

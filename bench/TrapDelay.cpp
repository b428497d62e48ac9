// trap_delay [--count N] [--json FILE]: the delay from a trap leaving
// snmptrap to its row in the Events list of the real dialog (offscreen, over
// the real SNMP layer, connected to a real snmpd on 127.0.0.1 and polling it).
// snmptrap sends each trap to a relay here, which notes the moment the
// datagram arrives and forwards it at once to the dialog's trap port; the
// Events list's model tells when the trap's row is there, and the poll
// clock's own timer events tell when the tick that showed it began, which
// splits each delay into the wait for a tick and the tick's handling. N traps
// (20 unless told, at most the 20 events of bench/poll99.csv), SNMPv2c and
// SNMPv1 by turns, each for its own event, sent at moments spread evenly over
// the 200 ms tick.
#include "bench/BenchDialog.h"
#include "tests/support/DialogDriver.h"

#include <QApplication>
#include <QEvent>
#include <QTableWidget>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Takes datagrams on a loopback port of its own and forwards each to `to`,
// noting when the last one arrived.
class Relay {
public:
    explicit Relay(std::uint16_t to) : m_to(Loopback(to)) {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in own = Loopback(0);
        socklen_t length = sizeof own;
        const timeval wait{0, 100000};
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 ||
            setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
            return;
        }
        m_port = ntohs(own.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~Relay() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    std::uint16_t Port() const { return m_port; }
    Clock::time_point LastArrival() const {
        return Clock::time_point(Clock::duration(m_last.load()));
    }
    int Forwarded() const { return m_forwarded.load(); }

private:
    void Run() {
        std::vector<char> buffer(65536);
        while (!m_stop) {
            const ssize_t got = recv(m_fd, buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                continue;
            }
            m_last = Clock::now().time_since_epoch().count();
            sendto(m_fd, buffer.data(), static_cast<std::size_t>(got), 0,
                   reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to);
            ++m_forwarded;
        }
    }

    sockaddr_in m_to;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<Clock::rep> m_last{0};
    std::atomic<int> m_forwarded{0};
    std::thread m_thread;
};

// Notes when the poll clock (the one 200 ms timer) last ticked.
class TickWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            if (auto* timer = qobject_cast<QTimer*>(watched); timer && timer->interval() == 200) {
                last = Clock::now();
            }
        }
        return false;
    }
    Clock::time_point last;
};

std::string EventOid(int n) {
    return "1.3.6.1.4.1.476.1.42.3.4.1." + std::to_string(n);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int main(int argc, char** argv) {
    int count = 20;
    const char* json = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0) {
            count = std::clamp(std::atoi(argv[i + 1]), 1, 20);
        } else if (std::strcmp(argv[i], "--json") == 0) {
            json = argv[i + 1];
        }
    }
    UseOffscreenUnlessTold();
    QApplication application(argc, argv);
    BenchDialog bench;
    if (!bench.Start("trap_delay")) {
        return 1;
    }
    Relay relay(bench.trapPort);
    if (relay.Port() == 0) {
        std::fprintf(stderr, "trap_delay: no relay socket\n");
        return 1;
    }

    // What the dialog's thread saw: the moment the expected event's row was there.
    std::mutex lock;
    std::condition_variable changed;
    std::string expected;
    bool shown = false;
    Clock::time_point shownAt;
    Clock::time_point tickAt;
    TickWatch ticks;
    application.installEventFilter(&ticks);

    std::vector<double> delaysMs;
    std::vector<double> waitsMs;
    std::vector<double> handlingMs;
    std::atomic<bool> done{false};
    bool failed = false;
    std::thread sender;

    CAgentMonitorDlg dialog;
    AgentMonitorDlgTestAccess access(dialog);
    QTimer finish;
    QTimer::singleShot(0, &application, [&] {
        access.Load(AGENTMON_BENCH_MIB);
        access.SetTarget(127, 0, 0, 1);
        access.SetCommunity("harbor");
        access.Connect();
        auto* list = access.Window()->findChild<QTableWidget*>(QStringLiteral("IDC_EVENT_LIST"));
        if (list == nullptr || access.Context() == 0) {
            std::fprintf(stderr, "trap_delay: the dialog did not connect\n");
            failed = true;
            access.Close();
            return;
        }
        const auto look = [&, list] {
            const Clock::time_point now = Clock::now();
            const std::lock_guard guard(lock);
            for (int row = 0; row < list->rowCount() && !shown && !expected.empty(); ++row) {
                const QTableWidgetItem* cell = list->item(row, 0);
                if (cell != nullptr && cell->text().toStdString() == expected) {
                    shown = true;
                    shownAt = now;
                    tickAt = ticks.last;
                    changed.notify_all();
                }
            }
        };
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, look);
        QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list, look);
        sender = std::thread([&] {
            for (int n = 1; n <= count; ++n) {
                // Each trap starts a little later after a tick than the one before.
                std::this_thread::sleep_for(std::chrono::milliseconds(250 + (n - 1) * 200 / count));
                {
                    const std::lock_guard guard(lock);
                    expected = EventOid(n);
                    shown = false;
                }
                const auto version = n % 2 == 1 ? kit::TrapVersion::V2c : kit::TrapVersion::V1;
                const int before = relay.Forwarded();
                if (!kit::SendTrap(version, relay.Port(), "harbor", 1, {EventOid(n)})) {
                    std::fprintf(stderr, "trap_delay: snmptrap failed\n");
                    failed = true;
                    break;
                }
                std::unique_lock guard(lock);
                if (!changed.wait_for(guard, std::chrono::seconds(5), [&] { return shown; }) ||
                    relay.Forwarded() == before) {
                    std::fprintf(stderr, "trap_delay: the row of %s did not appear\n",
                                 EventOid(n).c_str());
                    failed = true;
                    break;
                }
                const auto ms = [](Clock::duration d) {
                    return std::chrono::duration<double, std::milli>(d).count();
                };
                delaysMs.push_back(ms(shownAt - relay.LastArrival()));
                waitsMs.push_back(ms(tickAt - relay.LastArrival()));
                handlingMs.push_back(ms(shownAt - tickAt));
            }
            done = true;
        });
        QObject::connect(&finish, &QTimer::timeout, &application, [&] {
            if (done) {
                access.Close();
            }
        });
        finish.start(50);
    });
    dialog.DoModal();
    if (sender.joinable()) {
        sender.join();
    }
    if (failed || delaysMs.size() != static_cast<std::size_t>(count)) {
        return 1;
    }
    const auto max = [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    };
    const auto min = [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    };
    std::printf(
        "trap_delay: %d traps, median %.1f ms, max %.1f ms, min %.1f ms; of which waiting for "
        "the tick at most %.1f ms, the tick's handling at most %.1f ms\n",
        count, Median(delaysMs), max(delaysMs), min(delaysMs), max(waitsMs), max(handlingMs));
    if (json != nullptr) {
        if (std::FILE* out = std::fopen(json, "w")) {
            std::fprintf(out,
                         "{\"traps\": %d, \"median_ms\": %.3f, \"max_ms\": %.3f, \"min_ms\": %.3f, "
                         "\"max_wait_ms\": %.3f, \"max_handling_ms\": %.3f}\n",
                         count, Median(delaysMs), max(delaysMs), min(delaysMs), max(waitsMs),
                         max(handlingMs));
            std::fclose(out);
        }
    }
    return 0;
}

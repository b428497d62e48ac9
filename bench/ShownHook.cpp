// The benchmarks' first-paint hook, linked into bench/agentmon_bench (the
// program built once more for the benchmarks, never installed) and into
// bench/floor_dialog; nothing else has it. The environment variable
// AGENTMON_BENCH_SHOWN, which bench/whole_program.py sets, switches it on:
// once the first top-level window has been painted, it prints
// "agentmon-shown NS" (NS: the CLOCK_MONOTONIC time in nanoseconds) on
// standard output, then:
//   exit     closes that window as Escape would, so the program ends;
//   connect  clicks its Connect button (object name IDC_CONNECT), if any;
//   report   does nothing more.
// Without the variable (or with any other value) it does nothing at all.
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

enum class Action { None, Exit, Connect, Report };

Action g_action = Action::None;

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (m_seen || event->type() != QEvent::Paint || window == nullptr || !window->isWindow()) {
            return false;
        }
        m_seen = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // Queued, so that it runs once this paint has been done and flushed.
        QTimer::singleShot(0, window, [window] { Act(window); });
        return false;
    }

private:
    static void Act(QWidget* window) {
        std::printf("agentmon-shown %lld\n", MonotonicNs());
        std::fflush(stdout);
        if (g_action == Action::Exit) {
            if (auto* dialog = qobject_cast<QDialog*>(window)) {
                dialog->reject();
            } else {
                window->close();
            }
        } else if (g_action == Action::Connect) {
            if (auto* button = window->findChild<QPushButton*>(QStringLiteral("IDC_CONNECT"))) {
                button->click();
            }
        }
    }

    bool m_seen = false;
};

// Run by the application object's constructor.
void InstallFromEnvironment() {
    const char* value = std::getenv("AGENTMON_BENCH_SHOWN");
    if (value == nullptr) {
        return;
    }
    if (std::strcmp(value, "exit") == 0) {
        g_action = Action::Exit;
    } else if (std::strcmp(value, "connect") == 0) {
        g_action = Action::Connect;
    } else if (std::strcmp(value, "report") == 0) {
        g_action = Action::Report;
    } else {
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaint(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFromEnvironment)

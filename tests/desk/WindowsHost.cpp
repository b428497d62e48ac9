// The real dialog over the scripted layer with every window the desk opens
// beside it shown, for an assistive-technology client to read: Load,
// Connect to 127.0.0.1, an answer and some traps, then the trap log, a
// value history and the SNMPv3 window opened. Prints "ready" once they are up and runs until its
// standard input closes (or a minute has passed, should the client be gone).
#include "desk/DataListFeatures.h"
#include "desk/Desk.h"
#include "desk/History.h"
#include "desk/Keyring.h"
#include "desk/SecurityFeature.h"
#include "desk/SecurityWindow.h"
#include "desk/TrapLogFeature.h"
#include "tests/support/DialogFixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// No desktop keyring on the test's own bus: one that holds nothing.
struct EmptyKeyring final : desk::Keyring {
    void Store(const std::string&, const desk::KeyringPhrases&,
               std::function<void(const std::string&)> done) override {
        QTimer::singleShot(0, [done] { done("no keyring here"); });
    }
    void Fetch(const std::string&,
               std::function<void(desk::KeyringPhrases, const std::string&)> done) override {
        QTimer::singleShot(0, [done] { done({}, "not found"); });
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DialogFixture f;
    desk::Desk desk;
    const desk::DataListFeatures features = desk::AddDataListFeatures(desk);
    auto owned = std::make_unique<desk::TrapLogFeature>();
    desk::TrapLogFeature* trapLog = owned.get();
    desk.Add(std::move(owned));
    auto ownedSecurity = std::make_unique<desk::SecurityFeature>(std::vector<std::string>{},
                                                                 std::make_unique<EmptyKeyring>());
    desk::SecurityFeature* security = ownedSecurity.get();
    desk.Add(std::move(ownedSecurity));
    StartupOptions options;
    options.watcher = desk.Watcher();
    CAgentMonitorDlg dialog;
    dialog.SetStartupOptions(options);
    bool shown = false;
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib("GET,1.3.6.1.2.1.1.3.0,Up,100,s\nTRAP,1.3.6.1.4.1.476.1.42.3.4.1.1,Fan\n"));
        d.ConnectToLoopback();
        d.Tick();
        fake::Queue(Answer(kSysUpTime, fake::TimeTicks(4200)));
        for (int i = 0; i < 3; ++i) {
            fake::Queue(Trap(kSetEvent, {"1.3.6.1.4.1.476.1.42.3.4.1.1"}));
        }
        d.Ticks(3);
        trapLog->OpenWindow();
        security->OpenWindow();
        if (security->Window() == nullptr) {
            return;
        }
        if (features.history == nullptr || features.history->Open(0) == nullptr) {
            return;
        }
        shown = true;
        std::puts("ready");
        std::fflush(stdout);
        QEventLoop loop;
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
            char byte = 0;
            if (read(STDIN_FILENO, &byte, 1) <= 0) {
                loop.quit();
            }
        });
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
    });
    return shown ? 0 : 1;
}

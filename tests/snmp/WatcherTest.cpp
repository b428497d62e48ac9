// What the dialog tells a watcher, and that without one it calls nothing more
// than it always did.
#include "tests/support/DialogFixture.h"
#include "watch/Watchers.h"

#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

// kUnknown is in none of the files loaded here; it stands for an alarm that the agent reports and
// the table lacks.
constexpr const char* kUpTime = "1.3.6.1.2.1.1.3.0";
constexpr const char* kName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kX = "1.3.6.1.4.1.476.1.42.3.4.1.1";
constexpr const char* kY = "1.3.6.1.4.1.476.1.42.3.4.1.2";
constexpr const char* kUnknown = "1.3.6.1.4.1.476.1.42.3.4.1.9";

std::string Dotted(const smiOID& oid) {
    char text[1024];
    // The length passed is one less than the buffer. A return of zero means that no text was made,
    // and "?" keeps the recorded line readable.
    return SnmpOidToStr(&oid, 1023, text) != 0 ? text : "?";
}

// There is no default label, so a compiler that warns about unhandled enumerators can point to a
// step added later. Until then such a step is written as "?".
const char* StepName(watch::TrapStep step) {
    switch (step) {
    case watch::TrapStep::Notification:
        return "notification";
    case watch::TrapStep::Set:
        return "set";
    case watch::TrapStep::AlreadyActive:
        return "already active";
    case watch::TrapStep::Cleared:
        return "cleared";
    case watch::TrapStep::NotActive:
        return "not active";
    case watch::TrapStep::NoSuchAlarm:
        return "no such alarm";
    case watch::TrapStep::TableFull:
        return "table full";
    case watch::TrapStep::NotAnAlarm:
        return "not an alarm";
    }
    return "?";
}

// Writes down every call as one line.
class Recorder : public watch::DialogWatcher {
public:
    std::vector<std::string> lines;
    QWidget* window = nullptr;

    // Hands over the lines and leaves the list empty, so each comparison sees just the calls made
    // since the last Take.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    void DialogReady(QWidget* dialog) override {
        window = dialog;
        lines.push_back("ready");
    }
    void DialogClosing() override { lines.push_back("closing"); }
    void MibLoaded(const char* path, std::span<const MibItem> getItems,
                   std::span<const MibItem> trapItems) override {
        // Keeps the part after the last slash, since the folder of the test's file is not fixed.
        // The path has to contain a slash.
        std::string line = std::string("loaded ") + (std::strrchr(path, '/') + 1) + ":";
        for (const MibItem& item : getItems) {
            line += std::string(" GET ") + item.oid + " " + item.name;
        }
        for (const MibItem& item : trapItems) {
            line += std::string(" TRAP ") + item.oid + " " + item.name;
        }
        lines.push_back(line);
    }
    void ConnectStarted() override { lines.push_back("connect"); }
    void Connected(const BYTE (&t)[4]) override {
        char text[40];
        std::snprintf(text, sizeof text, "connected %u.%u.%u.%u", t[0], t[1], t[2], t[3]);
        lines.push_back(text);
    }
    void RequestSent(int row) override { lines.push_back("request " + std::to_string(row)); }
    // The type is written in hexadecimal, so a response shows as A2. An origin is stored for each
    // message, even one without, so origins[i] belongs to the i-th message taken.
    void MessageTaken(const watch::MessageInfo& info) override {
        char text[160];
        std::snprintf(text, sizeof text, "message %02X id %d status %d/%d, %u bindings, %s",
                      static_cast<unsigned>(info.type), info.requestId, info.errorStatus,
                      info.errorIndex, info.bindingCount,
                      info.hasOrigin ? "with origin" : "no origin");
        lines.push_back(text);
        origins.push_back(info.origin);
    }
    void BindingRead(smiUINT32 position, const smiOID& name, const smiVALUE& value) override {
        lines.push_back("binding " + std::to_string(position) + " " + Dotted(name) + " syntax " +
                        std::to_string(value.syntax));
    }
    void AnswerShown(int row, const smiVALUE&, const char* text) override {
        lines.push_back("answer " + std::to_string(row) + " " + text);
    }
    // The name is empty for a notification and for an OID that is not in the table; the line then
    // ends after the OID, without a trailing space.
    void TrapBindingRead(const watch::TrapBinding& b) override {
        lines.push_back(std::string("trap ") + StepName(b.step) + " " + b.oid +
                        (b.name[0] != '\0' ? std::string(" ") + b.name : ""));
    }
    void MessageDone() override { lines.push_back("done"); }
    void EventsChanged() override { lines.push_back("events"); }
    void TickDone() override { lines.push_back("tick"); }

    std::vector<SnmpOrigin> origins;
};

using Lines = std::vector<std::string>;

} // namespace

class WatcherTest : public QObject {
    Q_OBJECT

private slots:
    void loadConnectPollAndAnswer();
    void everyTrapStepIsTold();
    void theEventsListIsRebuiltOnceATick();
    void readyOnceAndClosingAtTheEnd();
    void withoutAWatcherTheLayerIsCalledAsBefore();
};

void WatcherTest::loadConnectPollAndAnswer() {
    DialogFixture f;
    // The recorder and the list of watchers are declared before the dialog, so they are destroyed
    // after it. The dialog still calls its watcher when it closes.
    Recorder recorder;
    watch::Watchers watchers;
    watchers.Add(&recorder);
    CAgentMonitorDlg dialog;
    StartupOptions options;
    options.watcher = &watchers;
    // Has to come before RunDialog: the "ready" call is made during start-up, before the first
    // step runs.
    dialog.SetStartupOptions(options);
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        // Drops the "ready" line, so the next comparison starts with the load.
        recorder.Take();
        d.Load(f.Mib(std::string("GET,") + kUpTime + ",Up,100,s\nGET," + kName + ",Name,,\nTRAP," +
                     kX + ",Fan\n"));
        // The Events list is rebuilt before the watcher hears about the file, and the items come
        // as two lists, GET before TRAP, whatever their order in the file.
        QCOMPARE(recorder.Take(),
                 (Lines{"events", std::string("loaded items.csv: GET ") + kUpTime + " Up GET " +
                                      kName + " Name TRAP " + kX + " Fan"}));

        d.ConnectToLoopback();
        QCOMPARE(recorder.Take(), (Lines{"connect", "connected 127.0.0.1"}));

        d.Tick();
        // Nothing is queued, so the tick only sends the first request. "tick" closes the line-up
        // in every case here, after the request.
        QCOMPARE(recorder.Take(), (Lines{"request 0", "tick"}));

        // The item divides by 100, so 4250 ticks are shown as 42.5. The error status and index are
        // passed on to the watcher and do not keep the value from being shown.
        fake::Message answer = Answer(kUpTime, fake::TimeTicks(4250));
        answer.errorStatus = 2;
        answer.errorIndex = 1;
        answer.sourcePort = 16161;
        answer.arrivalMicros = 1'700'000'000'123'456;
        fake::Queue(answer);
        fake::Queue(Answer("1.3.6.1.2.1.1.6.0", fake::Octets("nowhere"))); // no item
        d.Tick();
        // Both waiting messages are taken before the next request goes out. The second has a
        // binding but no "answer" line, because no GET item has its OID.
        QCOMPARE(recorder.Take(),
                 (Lines{"message A2 id 1000 status 2/1, 1 bindings, with origin",
                        std::string("binding 1 ") + kUpTime + " syntax 67", "answer 0 42.5", "done",
                        "message A2 id 1000 status 0/0, 1 bindings, with origin",
                        "binding 1 1.3.6.1.2.1.1.6.0 syntax 4", "done", "request 1", "tick"}));
        // Guards the indexed reads below, as a failed QCOMPARE returns from the lambda.
        QCOMPARE(recorder.origins.size(), std::size_t{2});
        QCOMPARE(recorder.origins[0].address, 0x7F000001u);
        QCOMPARE(recorder.origins[0].port, std::uint16_t{16161});
        QCOMPARE(recorder.origins[0].arrivalMicros, std::int64_t{1'700'000'000'123'456});
    });
}

namespace {

// Runs the dialog with `recorder` as its only watcher and the TRAP items X
// (Fan) and Y (Door) loaded.
void RunWithTwoAlarms(Recorder& recorder, const DialogSteps& steps) {
    DialogFixture f;
    CAgentMonitorDlg dialog;
    StartupOptions options;
    // The recorder is given directly here, without a Watchers list between. It belongs to the
    // caller and so outlives the dialog.
    options.watcher = &recorder;
    dialog.SetStartupOptions(options);
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(std::string("TRAP,") + kX + ",Fan\nTRAP," + kY + ",Door\n"));
        steps(d);
    });
}

} // namespace

void WatcherTest::everyTrapStepIsTold() {
    Recorder recorder;
    RunWithTwoAlarms(recorder, [&](AgentMonitorDlgTestAccess& d) {
        const std::string set = std::string("trap notification ") + kSetEvent;
        const std::string clear = std::string("trap notification ") + kClearEvent;
        struct Step {
            fake::Message trap;
            Lines told; // the trap lines and "events", in order
        };
        // The steps build on each other and can't be reordered: X is set, found already active,
        // then cleared, and Y is set at the end. "events" is expected only in the steps that
        // change the table.
        const std::vector<Step> steps = {
            {Trap(kSetEvent, {kX}), {set, std::string("trap set ") + kX + " Fan", "events"}},
            {Trap(kSetEvent, {kX, kUnknown}),
             {set, std::string("trap already active ") + kX + " Fan",
              std::string("trap no such alarm ") + kUnknown}},
            {Trap(kClearEvent, {kY, kX}),
             {clear, std::string("trap not active ") + kY + " Door",
              std::string("trap cleared ") + kX + " Fan", "events"}},
            {Trap(kClearEvent, {kUnknown}), {clear, std::string("trap no such alarm ") + kUnknown}},
            {Trap("1.3.6.1.6.3.1.1.5.3", {kX}),
             {"trap notification 1.3.6.1.6.3.1.1.5.3", std::string("trap not an alarm ") + kX}},
            {Trap(kSetEvent, {kY}, SNMP_PDU_V1TRAP),
             {set, std::string("trap set ") + kY + " Door", "events"}},
        };
        for (const Step& step : steps) {
            // Clears what came before, which for the first step includes the lines of the load.
            recorder.Take();
            fake::Queue(step.trap);
            d.Tick();
            Lines told;
            for (const std::string& line : recorder.Take()) {
                // Leaves out the message, binding, done and tick lines, which accompany each trap
                // whatever it does. The space in "trap " is part of the prefix.
                if (line.rfind("trap ", 0) == 0 || line == "events") {
                    told.push_back(line);
                }
            }
            QCOMPARE(told, step.told);
        }
        // X was cleared in the third step, and the notification that is no alarm changed nothing,
        // so Y from the last step stands alone.
        QCOMPARE(d.Events(), Lines{std::string(kY) + " / Door"});
    });
}

void WatcherTest::theEventsListIsRebuiltOnceATick() {
    Recorder recorder;
    RunWithTwoAlarms(recorder, [&](AgentMonitorDlgTestAccess& d) {
        recorder.Take();
        // Four changes of the table in one tick, then a tick that changes nothing.
        fake::Queue(Trap(kSetEvent, {kX}));
        fake::Queue(Trap(kSetEvent, {kY}));
        fake::Queue(Trap(kClearEvent, {kX}));
        fake::Queue(Trap(kSetEvent, {kX}));
        d.Tick();
        Lines told = recorder.Take();
        // std::count returns a signed difference type, so the L gives both sides of the comparison
        // the same type.
        QCOMPARE(std::count(told.begin(), told.end(), "events"), 1L);
        // Rebuilt after the last message and before the tick ends.
        QCOMPARE(told.size() >= 3 ? Lines(told.end() - 3, told.end()) : told,
                 (Lines{"done", "events", "tick"}));
        // The four traps give X, then Y above X, then Y alone, then X above Y: an alarm that is
        // set again after a clear goes back on top.
        QCOMPARE(d.Events(), (Lines{std::string(kX) + " / Fan", std::string(kY) + " / Door"}));
        // Y is already active, so the table stays the same and no rebuild may follow, although a
        // trap was taken.
        fake::Queue(Trap(kSetEvent, {kY}));
        d.Tick();
        told = recorder.Take();
        QCOMPARE(std::count(told.begin(), told.end(), "events"), 0L);
    });
}

void WatcherTest::readyOnceAndClosingAtTheEnd() {
    DialogFixture f;
    Recorder recorder;
    {
        // The block ends the dialog's life before the last comparison, so a closing call made as
        // late as its destructor would still be recorded.
        CAgentMonitorDlg dialog;
        StartupOptions options;
        options.watcher = &recorder;
        dialog.SetStartupOptions(options);
        RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
            // Compared without a Take, before any step has acted: start-up makes exactly one call.
            QCOMPARE(recorder.lines, Lines{"ready"});
            QCOMPARE(recorder.window, d.Window());
            QVERIFY(recorder.window->findChild<QWidget*>("IDC_DATA_LIST") != nullptr);
            // Empties the list, so that after the block "closing" is the sole line left; a second
            // "ready" would show up there.
            recorder.Take();
        });
    }
    QCOMPARE(recorder.lines, Lines{"closing"});
}

void WatcherTest::withoutAWatcherTheLayerIsCalledAsBefore() {
    DialogFixture f;
    const std::string mib = std::string("GET,") + kUpTime + ",Up,,\nTRAP," + kX + ",Fan\n";
    f.RunConnected(mib, [&](AgentMonitorDlgTestAccess& d) {
        fake::Queue(Answer(kUpTime, fake::TimeTicks(7)));
        fake::Queue(Trap(kSetEvent, {kX}));
        d.Tick();
        // Shows that the messages really were taken, without which the zero count below would
        // prove nothing. With no divisor in the item, the 7 is shown as it came.
        QCOMPARE(d.Value(0), std::string("7"));
        // The origin is asked for on a watcher's behalf only, so neither the answer nor the trap
        // leads to this call.
        QCOMPARE(fake::CallsTo("SnmpGetPduOrigin").size(), std::size_t{0});
    });
}

QTEST_MAIN(WatcherTest)
#include "WatcherTest.moc"

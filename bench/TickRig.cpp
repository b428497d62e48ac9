#include "bench/TickRig.h"

#include "bench/NetSnmp.h"
#include "mib/MibConfig.h"
#include "platform/winsnmp/IntakeProbe.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/SysCalls.h"
#include "res/ResourceModule.h"
#include "tests/fakes/ScriptedResolver.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/Loopback.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

struct TickRig::State {
    AgentMonitorDlgTestAccess* access = nullptr;
    CAgentMonitorDlg* dialog = nullptr;
    std::optional<winsnmp::IntakeProbe> intake;
    winsnmp::Endpoint agent;
    std::unique_ptr<CMibConfig> config = std::make_unique<CMibConfig>();
    std::vector<std::vector<std::uint8_t>> answers; // one Response per GET item
    // Separate counters, so each side walks through the same sequence of items from tick 0,
    // whatever the other has done.
    int ourTicks = 0;
    int netSnmpTicks = 0;
};

namespace {

// The two answers of tick t and the item its request asks for.
struct TickInputs {
    int first;
    int second;
    int request;
};

// With 5 items, tick 3 takes answers 1 and 2 and requests item 3. Over as many ticks as there are
// items, each item is answered twice and requested once. items is the divisor and must not be 0.
TickInputs Inputs(int tick, int items) {
    return {(2 * tick) % items, (2 * tick + 1) % items, tick % items};
}

// The lookup of HandleResponseVarBind, for net-snmp's side: the first GET
// item whose OID text is the answer's gets the text in its Value cell.
void ShowInFirstMatch(void* context, const char* oidText, const char* valueText) {
    auto& s = *static_cast<TickRig::State*>(context);
    const int count = s.config->GetItemCount();
    for (int i = 0; i < count; ++i) {
        MibItem item;
        if (!s.config->GetItem(i, item) || std::strcmp(item.oid, oidText) != 0) {
            continue;
        }
        s.access->SetValueText(i, valueText);
        return;
    }
}

// Claims that the whole datagram was sent, so the caller goes on as after a successful send while
// nothing reaches the network.
ssize_t SendNothing(int, const void*, size_t size, int, const sockaddr*, socklen_t) {
    return static_cast<ssize_t>(size);
}

} // namespace

void TickRig::OurTickWork() {
    const TickInputs in = Inputs(m.ourTicks++, ItemCount());
    for (const int k : {in.first, in.second}) {
        const auto& bytes = m.answers[static_cast<std::size_t>(k)];
        m.intake->Answer(winsnmp::Bytes(bytes.data(), bytes.size()), m.agent);
    }
    m.access->Tick();
}

void TickRig::NetSnmpTickWork() {
    const TickInputs in = Inputs(m.netSnmpTicks++, ItemCount());
    for (const int k : {in.first, in.second}) {
        auto& bytes = m.answers[static_cast<std::size_t>(k)];
        m.dialog->SetDlgItemText(IDC_STATUS, "Connect");
        NetSnmpTakeResponse(bytes.data(), bytes.size(), ShowInFirstMatch, &m);
    }
    MibItem item;
    if (m.config->GetItem(in.request, item)) {
        // Only the work of building counts here; the length is dropped and nothing is sent.
        NetSnmpBuildGet(item.oid);
    }
}

// Warm-up rounds call OurTickWork directly, so only the ticks to be measured pass through this
// wrapper. Inlined, it would leave callgrind no function to toggle on; NetSnmpTick is built the
// same way.
__attribute__((noinline)) void TickRig::OurTick() {
    OurTickWork();
}

__attribute__((noinline)) void TickRig::NetSnmpTick() {
    NetSnmpTickWork();
}

int TickRig::ItemCount() const {
    return m.config->GetItemCount();
}

std::string TickRig::CheckRound() {
    std::string wrong;
    for (int row = 0; row < m.access->DataRows(); ++row) {
        // "0" marks a cell without an answer, so no answer's value may itself print as "0".
        // Resetting each cell below makes the next check depend on later ticks alone.
        if (m.access->Value(row) == "0") {
            wrong += "row " + std::to_string(row) + " shows no answer; ";
        }
        m.access->SetValueText(row, "0");
    }
    if (m.access->DataRows() != ItemCount()) {
        wrong += "the Data list has " + std::to_string(m.access->DataRows()) + " rows";
    }
    return wrong;
}

int TickRig::Run(int argc, char** argv, const std::function<int(TickRig&)>& work,
                 watch::DialogWatcher* watcher) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    NetSnmpInit();
    QApplication application(argc, argv);
    CWinApp app; // untitled: the title comes from the string table
    AfxSetResourceModule(&AgentmonResourceModule());
    fake::ScriptedResolver resolver; // the workstation is 127.0.0.1; no name server is asked
    BoxRecorder boxes;

    SnmpPorts ports;
    ports.agentPort = kit::FreeUdpPort();
    ports.trapPort = kit::FreeUdpPort();
    SnmpConfigurePorts(ports);
    static winsnmp::SysCalls calls = winsnmp::RealSysCalls();
    calls.sendto = SendNothing;
    winsnmp::InstallSysCalls(&calls);

    State state;
    state.config->Load(AGENTMON_BENCH_MIB);
    for (int i = 0; i < state.config->GetItemCount(); ++i) {
        MibItem item;
        state.config->GetItem(i, item);
        state.answers.push_back(NetSnmpResponse({AnswerBinding(item.oid, i)}, 1000));
        if (state.answers.back().empty()) {
            std::fprintf(stderr, "tick rig: net-snmp could not encode the answer for %s\n",
                         item.oid);
            return 1;
        }
    }

    CAgentMonitorDlg dialog;
    StartupOptions options;
    options.watcher = watcher;
    dialog.SetStartupOptions(options);
    AgentMonitorDlgTestAccess access(dialog);
    state.access = &access;
    state.dialog = &dialog;
    state.agent = {0x7F000001u, ports.agentPort};
    int result = 1;
    QTimer::singleShot(0, &application, [&] {
        access.StopClock();
        access.Load(AGENTMON_BENCH_MIB);
        access.SetTarget(127, 0, 0, 1);
        access.SetCommunity(kBenchCommunity);
        access.Connect();
        // The first request makes the agent a peer whose answers are taken.
        access.Tick();
        state.intake.emplace(access.Session());
        if (access.Context() == 0 || !*state.intake || !boxes.Boxes().empty() ||
            access.DataRows() != state.config->GetItemCount()) {
            std::fprintf(stderr, "tick rig: the dialog did not load and connect\n");
        } else {
            TickRig rig(state);

            result = work(rig);
        }
        access.Close();
    });
    dialog.DoModal();
    winsnmp::InstallSysCalls(nullptr);
    return result;
}

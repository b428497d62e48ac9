/*
 * Turns the parsed command line into one action and an exit status. The MIB check, version and
 * help actions write their text and return without touching the dialog. The dialog action first
 * sets ports and security for the SNMP layer, then readies the environment and the desk's
 * features, and last hands control to AfxWinMain.
 */
#include "app/AgentMonitorApp.h"
#include "app/MibCheck.h"
#include "app/Options.h"
#include "app/SecuritySetup.h"
#include "app/SessionBus.h"
#include "desk/DataListFeatures.h"
#include "desk/Desk.h"
#include "desk/ListActions.h"
#include "desk/NotifyFeature.h"
#include "desk/SecurityFeature.h"
#include "desk/TrapLogFeature.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "res/ResourceModule.h"
#include "res/VersionInfo.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const AppOptions options = ParseAppOptions(argc, argv);
    switch (options.action) {
    case AppAction::CheckMib: {
        const int status = RunMibCheck(options.checkPath.c_str(), stdout, stderr, options.strict);
        if (status == kCheckWriteFailed) {
            std::fputs("agentmon: cannot write the listing to standard output\n", stderr);
        }
        return status;
    }
    case AppAction::ShowVersion: {
        const VersionRecord& version = AgentmonVersionRecord();
        // Output to a file or pipe is buffered, so a full disk may show up only at the flush;
        // either failure gives status 3.
        if (std::printf("%s %s\n", version.productName, AgentmonVersionNumber()) < 0 ||
            std::fflush(stdout) != 0) {
            return 3;
        }
        return 0;
    }
    case AppAction::ShowHelp:
        if (std::printf("%s\n%s", AppUsageText(), AppHelpText()) < 0 || std::fflush(stdout) != 0) {
            return 3;
        }
        return 0;
    case AppAction::RunDialog: {
        // Before the dialog opens its session, which takes the ports then.
        SnmpPorts ports;
        ports.agentPort = options.agentPort;
        ports.trapPort = options.trapPort;
        SnmpConfigurePorts(ports);
        // net-snmp's snmp.conf only for SNMPv3: the passphrases are the
        // reason to read it, and without SNMPv3 nothing in it applies.
        std::vector<std::string> securityProblems;
        // Without a version choice SnmpConfigureSecurity is not called at all. An explicit version
        // other than 3 goes through with an empty SnmpConfRead, so no file is opened.
        if (options.v3.version) {
            const SnmpConfRead conf =
                options.v3.version == SnmpVersionSetting::V3 ? ReadUserSnmpConf() : SnmpConfRead{};
            const SecuritySetup setup = ChooseSecurity(options.v3, conf);
            SnmpConfigureSecurity(setup.security);
            securityProblems = setup.problems;
        }
        StartupOptions startup = DialogStartup(options);
        KeepSessionBusFromStarting(options.notify);
        AfxSetResourceModule(&AgentmonResourceModule());
        QGuiApplication::setDesktopFileName(QStringLiteral("agentmon"));
        desk::Desk desk;
        const desk::DataListFeatures features = desk::AddDataListFeatures(desk);
        auto trapLog = std::make_unique<desk::TrapLogFeature>(options.logPath);
        // The address is taken before the move below empties trapLog. Moving a unique_ptr leaves
        // the object where it is, so the pointer stays good.
        features.listActions->UseAlarmTimes(&trapLog->Times());
        desk.Add(std::move(trapLog));
        desk.Add(std::make_unique<desk::SecurityFeature>(securityProblems));
        if (options.notify) {
            desk.Add(std::make_unique<desk::NotifyFeature>(desk::MakeDesktopNotifier()));
        }
        // Taken once the features are added. The desk is a local of this block, so it is destroyed
        // only after AfxWinMain has returned.
        startup.watcher = desk.Watcher();
        theApp.SetStartupOptions(startup);
        return AfxWinMain(argc, argv);
    }
    case AppAction::Usage:
        break;
    }
    // Reached from the Usage action alone, as the other cases return.
    std::fprintf(stderr, "agentmon: %s\n%s", options.error.c_str(), AppUsageText());
    return 2;
}

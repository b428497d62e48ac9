// The Data list's features in the real dialog over the real SNMP layer and a
// real net-snmp agent on loopback, with the poll clock running: rows dim
// when the agent goes mute, brighten when it is back, stay dim after Connect
// to an address where nothing answers; a plot follows the agent's uptime.
#include "desk/DataListFeatures.h"
#include "desk/History.h"
#include "desk/HistoryWindow.h"
#include "tests/desk/DataListView.h"
#include "tests/e2e/DialogPeers.h"

#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

namespace {

using e2e::kWaitMs;

// Types `address` into the address field and clicks Connect, as an operator does.
void ConnectTo(AgentMonitorDlgTestAccess& d, const std::array<const char*, 4>& address) {
    auto* field = d.Find<AfxIpAddressWidget>("IDC_TARGET_IP");
    field->clear();
    for (int i = 0; i < 4; ++i) {
        QTest::keyClicks(field->field(i), address[static_cast<std::size_t>(i)]);
    }
    QTest::mouseClick(d.Find<QPushButton>("IDC_CONNECT"), Qt::LeftButton);
}

// The dialog with the program's desk, its clock running; `steps` run once it
// is loaded with the demo file and connected to the agent. No box may show.
struct DataListDialog {
    DataListDialog() {
        StartupOptions options;
        options.watcher = desk.Watcher();
        dialog.SetStartupOptions(options);
    }
    void Run(e2e::DialogPeers& p, const std::function<void(AgentMonitorDlgTestAccess&)>& steps) {
        QVERIFY2(p.agentUp, p.agent.Log().c_str());
        RunDialog(dialog, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
            e2e::Connect(d, p);
            steps(d);
        });
        QVERIFY(p.boxes.Texts().empty());
    }

    desk::Desk desk;
    desk::DataListFeatures features = desk::AddDataListFeatures(desk);
    CAgentMonitorDlg dialog;
};

} // namespace

class DataListE2ETest : public QObject {
    Q_OBJECT

private slots:
    void aMuteAgentDimsItsRowsUntilItIsBack();
    void aPlotFollowsTheAgent();
};

void DataListE2ETest::aMuteAgentDimsItsRowsUntilItIsBack() {
    e2e::DialogPeers p;
    DataListDialog g;
    g.Run(p, [&](AgentMonitorDlgTestAccess& d) {
        QTableWidget* data = g.desk.View(desk::List::Data);
        QCOMPARE(Drawn(data), QStringLiteral("ddddd")); // Load's zeros
        // Five rows, a round a second: every row answered, noSuchObject too.
        QTRY_COMPARE_WITH_TIMEOUT(Drawn(data), QStringLiteral("nnnnn"), kWaitMs);

        p.agent.Stop();
        QTRY_COMPARE_WITH_TIMEOUT(Drawn(data), QStringLiteral("ddddd"), kWaitMs);
        const std::vector<std::string> shown = d.Values();
        QCOMPARE(shown[0], std::string(e2e::kSystemName)); // the texts stay
        QVERIFY2(p.agent.Start(), p.agent.Log().c_str());
        QTRY_COMPARE_WITH_TIMEOUT(Drawn(data), QStringLiteral("nnnnn"), kWaitMs);

        // Nothing listens on 127.0.0.3: the old agent's values stay, dimmed,
        // while three rounds of requests go unanswered. (An answer the old
        // agent had already sent may still be taken after Connect, as the
        // dialog takes any; its row is dimmed again two rounds later.)
        ConnectTo(d, {"127", "0", "0", "3"});
        QCOMPARE(Drawn(data), QStringLiteral("ddddd"));
        QTRY_VERIFY_WITH_TIMEOUT(g.desk.Rows().RequestsSinceConnect() >= 15, kWaitMs);
        QCOMPARE(Drawn(data), QStringLiteral("ddddd"));
        QVERIFY(g.desk.Rows().AnswersSinceConnect() <= 2);
        QCOMPARE(d.Values()[0], std::string(e2e::kSystemName));
        const QString tip = TipAt(d.Find<QLabel>("IDC_STATUS"), QPoint(2, 2));
        const QRegularExpression shape(
            "^Last answer: .*\nRequests sent since Connect: (\\d+)\nAnswers received since "
            "Connect: [012]\nReceiving traps on UDP port (\\d+)$");
        const QRegularExpressionMatch match = shape.match(tip);
        QVERIFY2(match.hasMatch(), qPrintable(tip));
        QVERIFY(match.captured(1).toInt() >= 15);
        QCOMPARE(match.captured(2).toInt(), int{SnmpGetPorts().trapPort});
    });
}

void DataListE2ETest::aPlotFollowsTheAgent() {
    e2e::DialogPeers p;
    DataListDialog g;
    g.Run(p, [&](AgentMonitorDlgTestAccess& d) {
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(0), std::string(e2e::kSystemName), kWaitMs);
        desk::HistoryWindow* uptime = g.features.history->Open(1); // TimeTicks, scale 100
        desk::HistoryWindow* name = g.features.history->Open(0);
        QTRY_VERIFY_WITH_TIMEOUT(!uptime->Lines().empty() && uptime->Lines().back().size() >= 3,
                                 kWaitMs);
        // The agent's uptime in seconds, rising, its newest point what the
        // Data list shows now.
        const auto line = uptime->Lines().back();
        for (std::size_t i = 1; i < line.size(); ++i) {
            QVERIFY(line[i].msecs > line[i - 1].msecs);
            QVERIFY(line[i].value > line[i - 1].value);
        }
        const double shown = QString::fromStdString(d.Value(1)).toDouble();
        QVERIFY2(std::abs(line.back().value - shown) <= 0.05,
                 qPrintable(QStringLiteral("%1 : %2").arg(line.back().value).arg(shown)));
        QCOMPARE(name->Note(), QStringLiteral("The answers of this row are not numbers (OCTET "
                                              "STRING): the list shows when the value changed, "
                                              "and to what."));
        // The agent's name, answered again and again, is one change.
        QCOMPARE(name->Changes().size(), qsizetype{1});
        QVERIFY(name->Changes().front().endsWith(QStringLiteral("\t") + e2e::kSystemName));
    });
}

QTEST_MAIN(DataListE2ETest)
#include "DataListE2ETest.moc"

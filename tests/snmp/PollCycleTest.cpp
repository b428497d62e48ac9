// The poll cycle of the real dialog over the scripted SNMP layer: what goes
// out on each tick, what an answer does to the Data list and the status
// field, and that every handle a message brings is released.
#include "tests/support/DialogFixture.h"

#include <QtTest>

#include <algorithm>
#include <bit>
#include <set>

namespace {

constexpr const char* kName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kPlace = "1.3.6.1.2.1.1.6.0";
constexpr const char* kUpTime = "1.3.6.1.2.1.1.3.0";

// The MIB files of the cases below.
constexpr const char* kUpNamePlace = "GET,1.3.6.1.2.1.1.3.0,Up,100,s\n"
                                     "GET,1.3.6.1.2.1.1.5.0,Name,,\n"
                                     "GET,1.3.6.1.2.1.1.6.0,Place,,\n";
constexpr const char* kUnscaledUpNamePlace = "GET,1.3.6.1.2.1.1.3.0,Up,,\n"
                                             "GET,1.3.6.1.2.1.1.5.0,Name,,\n"
                                             "GET,1.3.6.1.2.1.1.6.0,Place,,\n";
constexpr const char* kBrokenBetween = "GET,1.3.6.1.2.1.1.5.0,Name,,\n"
                                       "GET,1.3.6.x,Broken,,\n"
                                       "GET,1.3.6.1.2.1.1.6.0,Place,,\n";
// Every kind of value an answer can bring, each in its own row.
constexpr const char* kEveryKind = "GET,1.3.6.1.2.1.1.3.0,Up,100,s\n"
                                   "GET,1.3.6.1.2.1.1.5.0,Name,,\n"
                                   "GET,1.3.6.1.2.1.31.1.1.1.6.1,In,1000,kB\n"
                                   "GET,1.3.6.1.2.1.4.20.1.1.10.0.0.1,Address,,\n"
                                   "GET,1.3.6.1.2.1.1.99.0,Missing,,\n"
                                   "GET,1.3.6.1.2.1.1.5.0,Name again,,\n"
                                   "GET,.1.3.6.1.2.1.1.6.0,Dotted,,\n"
                                   "GET,1.3.6.1.2.1.2.2.1.8.1,Status,1,\n"
                                   "GET,1.3.6.1.2.1.1.2.0,Object,,\n";
constexpr const char* kNameAndFan = "GET,1.3.6.1.2.1.1.5.0,Name,,\nTRAP,1.3.6.1.4.1.9.1,Fan,\n";

std::vector<std::string> SentNames() {
    std::vector<std::string> names;
    for (const fake::SentRequest& sent : fake::Sent()) {
        for (const std::string& name : sent.names) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace

class PollCycleTest : public QObject {
    Q_OBJECT

private slots:
    void requestsGoRoundRobin();
    void oneItemIsAskedEveryTick();
    void anItemThatCannotBeAskedForIsSkipped();
    void nothingGoesOutUnlessConnectedWithItems();
    void reloadWhileConnectedStartsAtTheFirstItem();
    void statusFollowsTheAnswers_data();
    void statusFollowsTheAnswers();
    void answersAreRenderedIntoTheirRows();
    void aBrokenMessageEndsWhereItBreaks();
    void everyWaitingMessageIsTakenInOrderWithOneRequest();
    void aTickStopsTakingWhenItsTimeIsUp();
    void whatAFullTickLeavesIsTakenSoonWithoutARequest();
    void everythingAMessageBringsIsReleased();
};

void PollCycleTest::requestsGoRoundRobin() {
    DialogFixture f;
    f.RunConnected(kUpNamePlace, [&](AgentMonitorDlgTestAccess& d) {
        d.Ticks(7);
        QCOMPARE(SentNames(), (std::vector<std::string>{kUpTime, kName, kPlace, kUpTime, kName,
                                                        kPlace, kUpTime}));
        QCOMPARE(d.PollIndex(), 1);
        for (const fake::SentRequest& sent : fake::Sent()) {
            QCOMPARE(sent.type, SNMP_PDU_GET);
            QCOMPARE(sent.requestId, 1000);
            QCOMPARE(sent.errorStatus, 0);
            QCOMPARE(sent.errorIndex, 0);
            QCOMPARE(sent.syntaxes, std::vector<smiUINT32>{SNMP_SYNTAX_NULL});
            QCOMPARE(sent.source, std::string("127.0.0.1"));
            QCOMPARE(sent.destination, std::string("127.0.0.1"));
            QCOMPARE(sent.community, std::string("harbor"));
        }
    });
}

void PollCycleTest::oneItemIsAskedEveryTick() {
    DialogFixture f;
    f.RunConnected("GET,1.3.6.1.2.1.1.5.0,Name,,\n", [&](AgentMonitorDlgTestAccess& d) {
        d.Ticks(3);
        QCOMPARE(SentNames(), (std::vector<std::string>{kName, kName, kName}));
        QCOMPARE(d.PollIndex(), 0);
    });
}

void PollCycleTest::anItemThatCannotBeAskedForIsSkipped() {
    DialogFixture f;
    f.RunConnected(kBrokenBetween, [&](AgentMonitorDlgTestAccess& d) {
        d.Ticks(6);
        // The broken item's tick sends nothing; the next tick goes on with the next item.
        QCOMPARE(SentNames(), (std::vector<std::string>{kName, kPlace, kName, kPlace}));
        QCOMPARE(d.PollIndex(), 0);

        // A list or PDU the layer refuses costs that tick only.
        fake::Fail("SnmpCreateVbl", 1);
        d.Tick(); // Name: no list
        d.Tick(); // the broken item
        fake::Fail("SnmpCreatePdu", 1);
        d.Tick(); // Place: no PDU
        d.Tick();
        QCOMPARE(SentNames().size(), 5u);
        QCOMPARE(SentNames().back(), std::string(kName));
    });
    f.ExpectNothingLeft();
}

void PollCycleTest::nothingGoesOutUnlessConnectedWithItems() {
    DialogFixture f;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        // Items but no Connect: messages are taken, nothing is sent.
        d.Load(f.Mib(kNameAndFan));
        fake::Queue(Answer(kName, fake::Octets("early")));
        d.Tick();
        QVERIFY(fake::Sent().empty());
        QCOMPARE(fake::Queued(), 0u);
        QCOMPARE(d.Value(0), std::string("early"));
        QCOMPARE(d.Status(), std::string("Connect"));

        // Connected with no GET items: still nothing sent, traps still reach the events.
        d.Load(f.Mib("TRAP,1.3.6.1.4.1.9.1,Fan,\n", "traps.csv"));
        d.ConnectToLoopback();
        fake::Queue(Trap(kSetEvent, {"1.3.6.1.4.1.9.1"}));
        fake::Queue(Answer(kName, fake::Octets("late")));
        fake::Queue(Answer(kName, fake::Octets("later")));
        d.Tick();
        QVERIFY(fake::Sent().empty());
        QCOMPARE(d.Events(), std::vector<std::string>{"1.3.6.1.4.1.9.1 / Fan"});
        QCOMPARE(fake::Queued(), 0u); // every waiting message in one tick
    });
}

void PollCycleTest::reloadWhileConnectedStartsAtTheFirstItem() {
    DialogFixture f;
    f.RunConnected(kUnscaledUpNamePlace, [&](AgentMonitorDlgTestAccess& d) {
        fake::Queue(Answer(kUpTime, fake::TimeTicks(5)));
        d.Ticks(2);
        QCOMPARE(d.Value(0), std::string("5"));
        d.Load(
            f.Mib("GET,1.3.6.1.2.1.1.6.0,Place,,\nGET,1.3.6.1.2.1.1.1.0,Descr,,\n", "second.csv"));
        QCOMPARE(d.Values(), (std::vector<std::string>{"0", "0"}));
        d.Tick();
        QCOMPARE(SentNames().back(), std::string(kPlace));
        d.Tick();
        QCOMPARE(SentNames().back(), std::string("1.3.6.1.2.1.1.1.0"));
    });
}

void PollCycleTest::statusFollowsTheAnswers_data() {
    // One letter per tick: 'a' the agent answered before the tick, '-' it did not,
    // 'f' no answer and the send fails. Then the status after each tick.
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QStringList>("status");
    QTest::newRow("silent agent") << "---" << QStringList{"Disconnect", "Disconnect", "Disconnect"};
    QTest::newRow("answers keep it at Connect")
        << "-aaa" << QStringList{"Disconnect", "Connect", "Connect", "Connect"};
    QTest::newRow("silence shows within a tick")
        << "aa--a-"
        << QStringList{"Connect", "Connect", "Disconnect", "Disconnect", "Connect", "Disconnect"};
    QTest::newRow("a failed send writes nothing")
        << "-aff-" << QStringList{"Disconnect", "Connect", "Connect", "Connect", "Disconnect"};
}

void PollCycleTest::statusFollowsTheAnswers() {
    QFETCH(QString, ticks);
    QFETCH(QStringList, status);
    DialogFixture f;
    f.RunConnected("GET,1.3.6.1.2.1.1.5.0,Name,,\n", [&](AgentMonitorDlgTestAccess& d) {
        QCOMPARE(d.Status(), std::string("Not connect"));
        QStringList seen;
        for (QChar tick : ticks) {
            if (tick == 'a') {
                fake::Queue(Answer(kName, fake::Octets("up")));
            }
            if (tick == 'f') {
                fake::Fail("SnmpSendMsg", 1);
            }
            d.Tick();
            seen << QString::fromStdString(d.Status());
        }
        QCOMPARE(seen, status);
    });
}

void PollCycleTest::answersAreRenderedIntoTheirRows() {
    DialogFixture f;
    f.RunConnected(kEveryKind, [&](AgentMonitorDlgTestAccess& d) {
        fake::Message answer;
        answer.type = SNMP_PDU_RESPONSE;
        answer.errorStatus = 2; // shown all the same
        answer.errorIndex = 1;
        answer.bindings = {
            {kUpTime, fake::TimeTicks(4294967290u)},
            {kName, fake::Octets(std::string("agent\0junk", 10))},
            {"1.3.6.1.2.1.31.1.1.1.6.1", fake::Counter64(5000000000000ull)},
            {"1.3.6.1.2.1.4.20.1.1.10.0.0.1", fake::IpAddress(10, 0, 0, 1)},
            {"1.3.6.1.2.1.1.99.0", fake::Syntax(SNMP_SYNTAX_NOSUCHOBJECT)},
            {kPlace, fake::Octets("nowhere")},             // matches no item exactly
            {"1.3.6.1.2.1.2.2.1.8.1", fake::Integer(-42)}, // scale 1: as is
            {"1.3.6.1.2.1.1.2.0", fake::Oid("1.3.6.1.4.1.8072.3.2.10")},
            {"1.3.6.1.2.1.1.77.0", fake::Integer(1)}, // no item at all
        };
        fake::Queue(answer);
        d.Tick();
        QCOMPARE(d.Values(), (std::vector<std::string>{"42949672.9", "agent", "5000000000.0",
                                                       "10.0.0.1", "No such object", "0", "0",
                                                       "-42", "1.3.6.1.4.1.8072.3.2.10"}));

        // Other PDU types change the status only.
        fake::Message report;
        report.type = SNMP_PDU_REPORT;
        report.bindings = {{kName, fake::Octets("reported")}};
        fake::Queue(report);
        fake::Message set = report;
        set.type = SNMP_PDU_SET;
        fake::Queue(set);
        d.Tick(); // ends with a request that nobody answers
        d.Tick(); // so the field reads "Disconnect"
        fake::Queue(report);
        d.Tick();
        QCOMPARE(d.Value(1), std::string("agent"));
        QCOMPARE(d.Status(), std::string("Connect"));

        // A value or name that has no text is ignored; the row keeps what it had.
        fake::Queue(Answer("1.3.6.1.2.1.1.2.0", fake::Oid(LongOid(100))));
        fake::Queue(Answer(LongOid(100), fake::Octets("lost")));
        d.Tick();
        QCOMPARE(d.Value(8), std::string("1.3.6.1.4.1.8072.3.2.10"));
        // A long value fits when cut.
        fake::Queue(Answer("1.3.6.1.2.1.1.2.0", fake::Oid(LongOid(60))));
        fake::Queue(Answer(kName, fake::Octets(std::string(700, 'n'))));
        d.Tick();
        QCOMPARE(d.Value(8), LongOid(60).substr(0, 511));
        QCOMPARE(d.Value(1), std::string(511, 'n'));
    });
}

void PollCycleTest::aBrokenMessageEndsWhereItBreaks() {
    DialogFixture f;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(kUnscaledUpNamePlace));
        fake::Message answer;
        answer.bindings = {
            {kUpTime, fake::TimeTicks(1)}, {kName, fake::Octets("n")}, {kPlace, fake::Octets("p")}};
        fake::Queue(answer);
        fake::Fail("SnmpGetVb", 1, 1); // the second binding cannot be read
        d.Tick();
        QCOMPARE(d.Values(), (std::vector<std::string>{"1", "0", "0"}));

        fake::Queue(answer);
        fake::Fail("SnmpGetPduData", 1);
        d.Tick();
        QCOMPARE(d.Values(), (std::vector<std::string>{"1", "0", "0"}));
        QCOMPARE(d.Status(), std::string("Connect")); // the message was taken all the same
    });
    f.ExpectNothingLeft();
}

void PollCycleTest::everythingAMessageBringsIsReleased() {
    DialogFixture f;
    f.RunConnected(kNameAndFan, [&](AgentMonitorDlgTestAccess& d) {
        for (int i = 0; i < 50; ++i) {
            fake::Queue(Answer(kName, fake::Octets("n" + std::to_string(i))));
            fake::Queue(Trap(i % 2 ? kClearEvent : kSetEvent, {"1.3.6.1.4.1.9.1"}));
            d.Tick();
            // Held between ticks: session, two entities, context, the last request's
            // list and PDU.
            QCOMPARE(fake::LiveHandles(), 6u);
            QCOMPARE(fake::LiveDescriptors(), 0u);
        }
        QCOMPARE(d.Value(0), std::string("n49"));
        QCOMPARE(fake::Sent().size(), 50u);
    });
    f.ExpectNothingLeft();
}

void PollCycleTest::everyWaitingMessageIsTakenInOrderWithOneRequest() {
    DialogFixture f;
    CAgentMonitorDlg dialog;
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        const char* alarms[] = {"1.3.6.1.4.1.9.1", "1.3.6.1.4.1.9.2", "1.3.6.1.4.1.9.3"};
        d.Load(f.Mib(std::string("GET,") + kName + ",Name,,\nTRAP," + alarms[0] + ",A\nTRAP," +
                     alarms[1] + ",B\nTRAP," + alarms[2] + ",C\n"));
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        // Answers and traps by turns; the traps walk a Gray code over the
        // three alarms (trap j switches one of them), so one lost trap leaves
        // another end state.
        bool on[3] = {false, false, false};
        constexpr int kMessages = 302;
        for (int k = 0; k < kMessages; ++k) {
            if (k % 2 == 0) {
                fake::Queue(Answer(kName, fake::Octets("answer " + std::to_string(k))));
                continue;
            }
            const int j = k / 2 + 1;
            const int alarm = std::min(std::countr_zero(static_cast<unsigned>(j)), 2);
            fake::Queue(Trap(on[alarm] ? kClearEvent : kSetEvent, {alarms[alarm]}));
            on[alarm] = !on[alarm];
        }
        // One tick takes them all, or (where each takes long: the sanitizers,
        // valgrind) what its budget allows, and the pieces after it the rest.
        d.Tick();
        QTRY_COMPARE(fake::Queued(), std::size_t{0});
        QCOMPARE(d.Value(0), "answer " + std::to_string(kMessages - 2));
        std::set<std::string> expected;
        for (int a = 0; a < 3; ++a) {
            if (on[a]) {
                expected.insert(std::string(alarms[a]) + " / " + static_cast<char>('A' + a));
            }
        }
        const std::vector<std::string> shown = d.Events();
        QCOMPARE(std::set<std::string>(shown.begin(), shown.end()), expected);
        QCOMPARE(shown.size(), expected.size());
        QCOMPARE(fake::Sent().size(), std::size_t{1}); // still one request a tick
        QCOMPARE(d.Status(), std::string("Connect"));
    });
}

namespace {

constexpr int kSlowAnswers = 12;

// Connected with one GET item, and kSlowAnswers answers "1", "2", ... waiting,
// each of which takes 15 ms to hand out: far more than a tick may spend.
void QueueSlowAnswers(AgentMonitorDlgTestAccess& d, DialogFixture& f) {
    d.Load(f.Mib(std::string("GET,") + kName + ",Name,,\n"));
    d.SetTarget(127, 0, 0, 1);
    d.Connect();
    fake::TakeTime(std::chrono::milliseconds(15));
    for (int k = 1; k <= kSlowAnswers; ++k) {
        fake::Queue(Answer(kName, fake::Octets(std::to_string(k))));
    }
}

} // namespace

void PollCycleTest::aTickStopsTakingWhenItsTimeIsUp() {
    DialogFixture f;
    CAgentMonitorDlg dialog;
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        QueueSlowAnswers(d, f);
        std::vector<int> shownAfterTick;
        for (int tick = 0; tick < kSlowAnswers && fake::Queued() > 0; ++tick) {
            d.Tick();
            shownAfterTick.push_back(std::stoi(d.Value(0)));
        }
        fake::TakeTime(std::chrono::milliseconds(0));
        // The first tick left some waiting; the ticks after it went on in order.
        QVERIFY(shownAfterTick.size() > 1);
        QVERIFY(shownAfterTick.front() >= 1 && shownAfterTick.front() < kSlowAnswers);
        QVERIFY(std::is_sorted(shownAfterTick.begin(), shownAfterTick.end()));
        QCOMPARE(shownAfterTick.back(), kSlowAnswers);
        QCOMPARE(fake::Sent().size(), shownAfterTick.size());
    });
}

void PollCycleTest::whatAFullTickLeavesIsTakenSoonWithoutARequest() {
    DialogFixture f;
    CAgentMonitorDlg dialog;
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        QueueSlowAnswers(d, f);
        d.Tick();
        QVERIFY(fake::Queued() > 0);
        // No more ticks of the poll clock (it is stopped): the rest comes all the same.
        QTRY_COMPARE_WITH_TIMEOUT(fake::Queued(), std::size_t{0}, 5000);
        fake::TakeTime(std::chrono::milliseconds(0));
        QCOMPARE(d.Value(0), std::to_string(kSlowAnswers));
        QCOMPARE(fake::Sent().size(), std::size_t{1});
    });
}

QTEST_MAIN(PollCycleTest)
#include "PollCycleTest.moc"

// Desktop notifications in the real dialog over the scripted layer, sent to
// a notification service of the test's own on a session bus the test starts
// (dbus-daemon with a configuration in a temporary folder): one notification
// per alarm, replaced when it clears, held down while it flaps, one summary
// for a burst; the agent going silent and answering again; names that look
// like markup; and a bus with no service, a service that never answers, or
// no bus at all, where nothing may happen and nothing wait. The feature's
// clock is the test's, so hold-downs pass without waiting.
#include "desk/Desk.h"
#include "desk/NotifyFeature.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QtTest>

#include <fstream>
#include <memory>

namespace {

constexpr const char* kX = "1.3.6.1.4.1.476.1.42.3.4.1.1";
constexpr const char* kY = "1.3.6.1.4.1.476.1.42.3.4.1.2";
constexpr const char* kUpTime = "1.3.6.1.2.1.1.3.0";
constexpr const char* kName = "1.3.6.1.2.1.1.5.0";

constexpr const char* kZ = "1.3.6.1.4.1.476.1.42.3.4.1.3";
constexpr const char* kW = "1.3.6.1.4.1.476.1.42.3.4.1.4";

std::string Mib(const std::string& firstName = "Fan failure") {
    std::string mib = std::string("GET,") + kUpTime + ",Up,,\nGET," + kName + ",Name,,\nTRAP," +
                      kX + "," + firstName + "\nTRAP," + kY + ",Door open\n";
    for (int i = 3; i <= 9; ++i) {
        mib += "TRAP,1.3.6.1.4.1.476.1.42.3.4.1." + std::to_string(i) + ",Alarm " +
               std::to_string(i) + "\n";
    }
    return mib;
}

bool NoBus() {
    return qEnvironmentVariableIsSet("AGENTMON_NOTIFY_TEST_NO_BUS");
}

// Everything Qt says while it lives.
class Said {
public:
    Said() { s_lines = {}, m_previous = qInstallMessageHandler(&Said::Keep); }
    ~Said() { qInstallMessageHandler(m_previous); }
    QStringList Lines() const { return s_lines; }

private:
    static void Keep(QtMsgType, const QMessageLogContext&, const QString& text) { s_lines << text; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

// The notification service, as a desktop has it, recording each call and
// keeping what is on screen: a notification stays until it is closed.
class FakeNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString app;
        uint replaces;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
        uint id; // the id it was given (replaces, when that is on screen)
        int Urgency() const { return hints.value(QStringLiteral("urgency"), -1).toInt(); }
    };
    QList<Call> calls;
    QList<uint> closes;
    QMap<uint, Call> shown;   // on screen now, by id
    bool holdReplies = false; // never answer, as a hung service would

    void Clear() {
        calls.clear();
        closes.clear();
        shown.clear();
        holdReplies = false;
    }

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        const uint id = shown.contains(replaces) ? replaces : m_next++;
        calls.append({app, replaces, icon, summary, body, actions, hints, timeout, id});
        shown[id] = calls.back();
        if (holdReplies) {
            setDelayedReply(true);
            return 0;
        }
        return id;
    }
    void CloseNotification(uint id) {
        closes.append(id);
        shown.remove(id);
    }
    QStringList GetCapabilities() {
        return {QStringLiteral("body"), QStringLiteral("body-markup")};
    }

private:
    uint m_next = 1;
};

class NotifyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void anAlarmHasOneNotificationThatItsClearReplaces();
    void aFlappingAlarmIsHeldDown();
    void aBurstOverFourAlarmsGivesOneSummary();
    void namesAreShownAsTheyAreNotAsMarkup_data();
    void namesAreShownAsTheyAreNotAsMarkup();
    void anAgentThatStopsAndAnswersAgainIsToldInOneNotification();
    void withoutAServiceNothingHappens();
    void aServiceThatNeverAnswersHoldsNothingUp();
    void withoutABusNothingHappens();

private:
    // Returns once the service has seen every notification sent before:
    // calls on one connection arrive in order.
    void Barrier() {
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
        QCOMPARE(QDBusConnection::sessionBus().call(ask, QDBus::BlockWithGui).type(),
                 QDBusMessage::ReplyMessage);
    }
    // The dialog with the notification feature, run with `steps`.
    void Run(const std::function<void(AgentMonitorDlgTestAccess&)>& steps,
             const std::string& mib = Mib());
    // One tick at `seconds` on the feature's clock.
    void TickAt(AgentMonitorDlgTestAccess& d, double seconds) {
        m_micros = static_cast<std::int64_t>(seconds * 1e6);
        d.Tick();
    }
    QStringList Summaries() const;
    // The summaries on screen now, oldest notification first.
    QStringList OnScreen() const;

    TempDir m_dir;
    std::unique_ptr<kit::Process> m_bus;
    QDBusConnection m_service{QString()};
    FakeNotifications m_fake;
    std::int64_t m_micros = 0;
    std::string m_mibPath;
};

void NotifyTest::initTestCase() {
    if (NoBus()) {
        return;
    }
    const std::string config = m_dir.Path() + "/session.conf";
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:dir="
        << m_dir.Path()
        << "</listen><auth>EXTERNAL</auth>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    // The kit's process rather than QProcess, whose way of reaping its child
    // valgrind takes for a bad system call.
    const std::string printed = m_dir.Path() + "/address";
    kit::Launch launch;
    launch.out = printed;
    m_bus = std::make_unique<kit::Process>(std::vector<std::string>{"dbus-daemon", "--nofork",
                                                                    "--print-address=1",
                                                                    "--config-file=" + config},
                                           launch);
    QVERIFY2(m_bus->Running(), "dbus-daemon did not start");
    QTRY_VERIFY_WITH_TIMEOUT(kit::ReadFile(printed).find('\n') != std::string::npos, 10000);
    const QString address = QString::fromStdString(kit::ReadFile(printed)).trimmed();
    // Before the program's side first asks for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    m_service = QDBusConnection::connectToBus(address, QStringLiteral("fake-notifications"));
    QVERIFY(m_service.isConnected());
    QVERIFY(m_service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_fake,
                                     QDBusConnection::ExportAllSlots));
}

void NotifyTest::cleanupTestCase() {
    if (m_bus != nullptr) {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
        m_bus.reset();
    }
}

void NotifyTest::init() {
    const bool wantsBus = QString::fromLatin1(QTest::currentTestFunction()) !=
                          QStringLiteral("withoutABusNothingHappens");
    if (wantsBus == NoBus()) {
        QSKIP(NoBus() ? "run only with a bus" : "run only without a bus");
    }
    m_fake.Clear();
    m_micros = 0;
    if (!NoBus()) {
        m_service.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
}

void NotifyTest::Run(const std::function<void(AgentMonitorDlgTestAccess&)>& steps,
                     const std::string& mib) {
    DialogFixture f;
    desk::Desk desk;
    desk.Add(std::make_unique<desk::NotifyFeature>(desk::MakeDesktopNotifier(),
                                                   [this] { return m_micros; }));
    CAgentMonitorDlg dialog;
    StartupOptions options;
    options.watcher = desk.Watcher();
    dialog.SetStartupOptions(options);
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        m_mibPath = f.Mib(mib);
        d.Load(m_mibPath);
        steps(d);
    });
    QVERIFY(f.boxes.Texts().empty());
}

QStringList NotifyTest::Summaries() const {
    QStringList summaries;
    for (const FakeNotifications::Call& call : m_fake.calls) {
        summaries << call.summary;
    }
    return summaries;
}

QStringList NotifyTest::OnScreen() const {
    QStringList summaries;
    for (const FakeNotifications::Call& call : m_fake.shown) {
        summaries << call.summary;
    }
    return summaries;
}

void NotifyTest::anAlarmHasOneNotificationThatItsClearReplaces() {
    Run([&](AgentMonitorDlgTestAccess& d) {
        fake::Queue(Trap(kSetEvent, {kX}));
        TickAt(d, 0);
        QTRY_COMPARE(m_fake.calls.size(), 1);
        const FakeNotifications::Call call = m_fake.calls[0];
        QCOMPARE(call.app, QStringLiteral("agentmon"));
        QCOMPARE(call.replaces, 0u);
        QCOMPARE(call.icon, QStringLiteral("agentmon"));
        QCOMPARE(call.summary, QStringLiteral("Alarm: Fan failure"));
        QCOMPARE(call.body, QStringLiteral("Fan failure"));
        QCOMPARE(call.Urgency(), 2);
        QVERIFY(call.actions.isEmpty());
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("agentmon"));
        QCOMPARE(call.timeout, -1);

        // Already active and an unknown alarm: nothing changed.
        fake::Queue(Trap(kSetEvent, {kX, "1.3.6.1.4.1.9.9"}));
        TickAt(d, 0.2);
        // The clear comes within the hold-down: it waits for its end.
        fake::Queue(Trap(kClearEvent, {kX}));
        TickAt(d, 1);
        TickAt(d, 9.8);
        Barrier();
        QCOMPARE(m_fake.calls.size(), 1);
        TickAt(d, 10);
        QTRY_COMPARE(m_fake.calls.size(), 2);
        QCOMPARE(m_fake.calls[1].replaces, call.id);
        QCOMPARE(m_fake.calls[1].summary, QStringLiteral("Cleared: Fan failure"));
        QCOMPARE(m_fake.calls[1].Urgency(), 1);
        QCOMPARE(OnScreen(), QStringList{"Cleared: Fan failure"});

        // Another alarm has a notification of its own, naming the agent.
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        fake::Queue(Trap(kSetEvent, {kY}));
        TickAt(d, 11);
        QTRY_COMPARE(m_fake.calls.size(), 3);
        QCOMPARE(m_fake.calls[2].replaces, 0u);
        QCOMPARE(m_fake.calls[2].body, QStringLiteral("Door open\nfrom the agent 127.0.0.1"));
        QCOMPARE(OnScreen(), (QStringList{"Cleared: Fan failure", "Alarm: Door open"}));

        // A new file has no active alarm: what was said about the old one goes.
        d.Load(m_mibPath);
        QTRY_COMPARE(OnScreen(), QStringList{});
        QCOMPARE(m_fake.calls.size(), 3);
    });
}

void NotifyTest::aFlappingAlarmIsHeldDown() {
    // Set and cleared every second for two minutes. The first notice goes
    // at once; while it keeps flapping each hold-down is twice the one
    // before (10 s, 20 s, 40 s, 80 s); after the flapping the last state is
    // told when the hold-down ends, and once it has been quiet a minute a
    // change is told at once again.
    QList<int> sentAt;
    Run([&](AgentMonitorDlgTestAccess& d) {
        auto tickAt = [&](int second) {
            const qsizetype before = m_fake.calls.size();
            TickAt(d, second);
            Barrier();
            if (m_fake.calls.size() > before) {
                sentAt << second;
            }
        };
        for (int second = 0; second < 120; ++second) {
            fake::Queue(Trap(second % 2 == 0 ? kSetEvent : kClearEvent, {kX}));
            tickAt(second);
        }
        for (int second = 120; second <= 160; ++second) {
            tickAt(second);
        }
        fake::Queue(Trap(kSetEvent, {kX}));
        tickAt(220);
    });
    QCOMPARE(sentAt, (QList<int>{0, 10, 30, 70, 150, 220}));
    const QStringList summaries = Summaries();
    QCOMPARE(summaries.size(), 6);
    QCOMPARE(summaries[4], QStringLiteral("Cleared: Fan failure"));
    QCOMPARE(m_fake.calls[4].body,
             QStringLiteral("Fan failure\nchanged 49 times since the last notice"));
    QCOMPARE(summaries[5], QStringLiteral("Alarm: Fan failure"));
    for (const FakeNotifications::Call& call : m_fake.calls.mid(1)) {
        QCOMPARE(call.replaces, m_fake.calls[0].id);
    }
    QCOMPARE(m_fake.shown.size(), 1);
}

void NotifyTest::aBurstOverFourAlarmsGivesOneSummary() {
    Run([&](AgentMonitorDlgTestAccess& d) {
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        // All four set in one trap (a tick takes one message at least, so
        // the first tick sees the four); then 1,000 traps, each clearing or
        // setting one of them in turn, taken in as many ticks as the dialog
        // needs; then, in a tick of its own, two of the four cleared.
        const char* alarms[] = {kX, kY, kZ, kW};
        fake::Queue(Trap(kSetEvent, {kX, kY, kZ, kW}));
        for (int k = 0; k < 1000; ++k) {
            fake::Queue(Trap((k / 4) % 2 == 0 ? kClearEvent : kSetEvent, {alarms[k % 4]}));
        }
        TickAt(d, 0);
        for (int tick = 1; fake::Queued() > 0; ++tick) {
            QVERIFY(tick < 10'000);
            TickAt(d, 0.4);
        }
        fake::Queue(Trap(kClearEvent, {kZ, kW}));
        TickAt(d, 0.8);
        QTRY_COMPARE(Summaries(), QStringList{"Alarm burst: 4 alarms changing"});
        // It ends once no alarm changed for three seconds.
        for (int tenths = 10; tenths < 38; tenths += 2) {
            TickAt(d, tenths / 10.0);
        }
        Barrier();
        QCOMPARE(m_fake.calls.size(), 1);
        TickAt(d, 3.8);
        QTRY_COMPARE(m_fake.calls.size(), 2);
        const FakeNotifications::Call end = m_fake.calls[1];
        QCOMPARE(end.replaces, m_fake.calls[0].id);
        QCOMPARE(end.summary, QStringLiteral("2 alarms active after a burst"));
        QCOMPARE(end.body, QStringLiteral("Fan failure\nDoor open\n1006 changes in the burst\n"
                                          "from the agent 127.0.0.1"));
        QCOMPARE(end.Urgency(), 2);
        QCOMPARE(m_fake.shown.size(), 1);
        QCOMPARE(d.Events().size(), std::size_t{2});

        // Both clear: each says so itself, and the summary goes.
        fake::Queue(Trap(kClearEvent, {kX, kY}));
        TickAt(d, 5);
        QTRY_COMPARE(OnScreen(), (QStringList{"Cleared: Fan failure", "Cleared: Door open"}));
        QCOMPARE(m_fake.closes, QList<uint>{end.id});
        for (const FakeNotifications::Call& call : m_fake.shown) {
            QCOMPARE(call.Urgency(), 1);
        }
    });
    QCOMPARE(Summaries().filter(QStringLiteral("Alarm:")), QStringList{});
}

void NotifyTest::namesAreShownAsTheyAreNotAsMarkup_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << "Fan failure"
                           << "Fan failure";
    QTest::newRow("bold") << "<b>Fan</b>"
                          << "&lt;b&gt;Fan&lt;/b&gt;";
    QTest::newRow("link") << "<a href=\"http://127.0.0.1/\">here</a>"
                          << "&lt;a href=\"http://127.0.0.1/\"&gt;here&lt;/a&gt;";
    QTest::newRow("image") << "<img src=\"file:///etc/hostname\"/>"
                           << "&lt;img src=\"file:///etc/hostname\"/&gt;";
    QTest::newRow("entity") << "Fan &amp; door"
                            << "Fan &amp;amp; door";
}

void NotifyTest::namesAreShownAsTheyAreNotAsMarkup() {
    QFETCH(QString, name);
    QFETCH(QString, body);
    Run(
        [&](AgentMonitorDlgTestAccess& d) {
            fake::Queue(Trap(kSetEvent, {kX}));
            TickAt(d, 0);
            QTRY_COMPARE(m_fake.calls.size(), 1);
        },
        Mib(name.toStdString()));
    QCOMPARE(m_fake.calls[0].body, body);
    // The summary is plain text for every service.
    QCOMPARE(m_fake.calls[0].summary, QStringLiteral("Alarm: ") + name);
}

void NotifyTest::anAgentThatStopsAndAnswersAgainIsToldInOneNotification() {
    Run([&](AgentMonitorDlgTestAccess& d) {
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        // Two GET items: a round is two requests. No answer ever yet: no notification.
        for (int i = 0; i < 6; ++i) {
            TickAt(d, i);
        }
        fake::Queue(Answer(kUpTime, fake::TimeTicks(1)));
        TickAt(d, 6); // takes the answer, sends a request
        TickAt(d, 7);
        TickAt(d, 8);
        TickAt(d, 9);
        Barrier();
        // Four requests since the answer, but the fourth has only just gone out.
        QVERIFY(m_fake.calls.isEmpty());
        TickAt(d, 10); // now the fourth one's answer is overdue too
        QTRY_COMPARE(Summaries(), QStringList{"The agent 127.0.0.1 stopped answering"});
        QCOMPARE(m_fake.calls[0].body, QStringLiteral("No answer for two full rounds of polling."));
        QCOMPARE(m_fake.calls[0].Urgency(), 2);
        // It answers within the hold-down: told when that ends, in place.
        fake::Queue(Answer(kName, fake::Octets("back")));
        TickAt(d, 11);
        TickAt(d, 19.8);
        Barrier();
        QCOMPARE(m_fake.calls.size(), 1);
        TickAt(d, 20);
        QTRY_COMPARE(m_fake.calls.size(), 2);
        QCOMPARE(m_fake.calls[1].summary, QStringLiteral("The agent 127.0.0.1 is answering again"));
        QCOMPARE(m_fake.calls[1].Urgency(), 1);
        QCOMPARE(m_fake.calls[1].replaces, m_fake.calls[0].id);
        // Silent again, much later: the same notification says so.
        for (int i = 0; i < 5; ++i) {
            TickAt(d, 100 + i);
        }
        QTRY_COMPARE(m_fake.calls.size(), 3);
        QCOMPARE(m_fake.calls[2].summary, QStringLiteral("The agent 127.0.0.1 stopped answering"));
        QCOMPARE(m_fake.calls[2].replaces, m_fake.calls[0].id);
        // Connect starts over: what was said about the old connection goes.
        d.Connect();
        QTRY_COMPARE(OnScreen(), QStringList{});
    });
}

void NotifyTest::withoutAServiceNothingHappens() {
    m_service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    Said said;
    Run([&](AgentMonitorDlgTestAccess& d) {
        fake::Queue(Trap(kSetEvent, {kX}));
        d.Tick();
        fake::Queue(Trap(kSetEvent, {kY}));
        d.Tick();
        // A round trip to the bus after the notifications: their error
        // replies came before its answer, and went without a word.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications")));
        QCoreApplication::processEvents();
        QCOMPARE(d.Events(), (std::vector<std::string>{std::string(kY) + " / Door open",
                                                       std::string(kX) + " / Fan failure"}));
    });
    QCOMPARE(said.Lines(), QStringList{});
    QVERIFY(m_fake.calls.isEmpty());
}

void NotifyTest::aServiceThatNeverAnswersHoldsNothingUp() {
    m_fake.holdReplies = true;
    Run([&](AgentMonitorDlgTestAccess& d) {
        // A notifier that waited for the answer would wait the bus's timeout
        // (25 s) in each of these ticks, past the test's own time limit.
        const char* alarms[] = {kX, kY, "1.3.6.1.4.1.476.1.42.3.4.1.3"};
        for (int i = 0; i < 3; ++i) {
            fake::Queue(Trap(kSetEvent, {alarms[i]}));
            d.Tick();
            QTRY_COMPARE(m_fake.calls.size(), i + 1);
        }
        QCOMPARE(d.Events().size(), std::size_t{3});
    });
}

void NotifyTest::withoutABusNothingHappens() {
    Said said;
    Run([&](AgentMonitorDlgTestAccess& d) {
        fake::Queue(Trap(kSetEvent, {kX}));
        d.Tick();
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        fake::Queue(Answer(kUpTime, fake::TimeTicks(1)));
        d.Ticks(8); // the agent also goes silent
        QCOMPARE(d.Events(), std::vector<std::string>{std::string(kX) + " / Fan failure"});
    });
    QCOMPARE(said.Lines(), QStringList{});
}

QTEST_MAIN(NotifyTest)
#include "NotifyTest.moc"

// Desktop notifications in the real dialog over the scripted layer, sent to
// a notification service of the test's own on a session bus the test starts
// (dbus-daemon with a configuration in a temporary folder): alarms becoming
// active, the agent going silent; and a bus with no service, a service that
// never answers, or no bus at all, where nothing may happen and nothing wait.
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

std::string Mib() {
    std::string mib = std::string("GET,") + kUpTime + ",Up,,\nGET," + kName + ",Name,,\nTRAP," +
                      kX + ",Fan failure\nTRAP," + kY + ",Door open\n";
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

// The notification service, as a desktop has it, recording each call.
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
    };
    QList<Call> calls;
    bool holdReplies = false; // never answer, as a hung service would

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        calls.append({app, replaces, icon, summary, body, actions, hints, timeout});
        if (holdReplies) {
            setDelayedReply(true);
            return 0;
        }
        return static_cast<uint>(calls.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

class NotifyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void alarmsBecomingActiveAreNotifiedOncePerTick();
    void anAgentThatStopsAnsweringIsNotifiedOnce();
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
    void Run(const std::function<void(AgentMonitorDlgTestAccess&)>& steps);
    QStringList Summaries() const;

    TempDir m_dir;
    std::unique_ptr<kit::Process> m_bus;
    QDBusConnection m_service{QString()};
    FakeNotifications m_fake;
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
    m_fake.calls.clear();
    m_fake.holdReplies = false;
    if (!NoBus()) {
        m_service.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
}

void NotifyTest::Run(const std::function<void(AgentMonitorDlgTestAccess&)>& steps) {
    DialogFixture f;
    desk::Desk desk;
    desk.Add(std::make_unique<desk::NotifyFeature>(desk::MakeDesktopNotifier()));
    CAgentMonitorDlg dialog;
    StartupOptions options;
    options.watcher = desk.Watcher();
    dialog.SetStartupOptions(options);
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(Mib()));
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

void NotifyTest::alarmsBecomingActiveAreNotifiedOncePerTick() {
    Run([&](AgentMonitorDlgTestAccess& d) {
        fake::Queue(Trap(kSetEvent, {kX}));
        d.Tick();
        QTRY_COMPARE(m_fake.calls.size(), 1);
        const FakeNotifications::Call call = m_fake.calls[0];
        QCOMPARE(call.app, QStringLiteral("agentmon"));
        QCOMPARE(call.replaces, 0u);
        QCOMPARE(call.icon, QStringLiteral("agentmon"));
        QCOMPARE(call.summary, QStringLiteral("Alarm: Fan failure"));
        QCOMPARE(call.body, QStringLiteral("Fan failure"));
        QVERIFY(call.actions.isEmpty());
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("agentmon"));
        QCOMPARE(call.timeout, -1);

        // Already active, cleared, an unknown alarm: nothing new became active.
        fake::Queue(Trap(kSetEvent, {kX, "1.3.6.1.4.1.9.9"}));
        d.Tick();
        fake::Queue(Trap(kClearEvent, {kX}));
        d.Tick();
        Barrier();
        QCOMPARE(m_fake.calls.size(), 1);
        // Several alarms in one tick make one notification naming five of them.
        std::vector<std::string> many = {kX, kY};
        for (int i = 3; i <= 9; ++i) {
            many.push_back("1.3.6.1.4.1.476.1.42.3.4.1." + std::to_string(i));
        }
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        fake::Queue(Trap(kSetEvent, many));
        d.Tick();
        QTRY_COMPARE(m_fake.calls.size(), 2);
        QCOMPARE(m_fake.calls[1].summary, QStringLiteral("9 alarms became active"));
        QCOMPARE(m_fake.calls[1].body,
                 QStringLiteral("Fan failure\nDoor open\nAlarm 3\nAlarm 4\nAlarm 5\nand 4 more\n"
                                "from the agent 127.0.0.1"));
    });
}

void NotifyTest::anAgentThatStopsAnsweringIsNotifiedOnce() {
    Run([&](AgentMonitorDlgTestAccess& d) {
        d.SetTarget(127, 0, 0, 1);
        d.Connect();
        // Two GET items: a round is two requests. No answer ever yet: no notification.
        d.Ticks(6);
        fake::Queue(Answer(kUpTime, fake::TimeTicks(1)));
        d.Tick(); // takes the answer, sends a request
        d.Ticks(3);
        Barrier();
        // Four requests since the answer, but the fourth has only just gone out.
        QVERIFY(m_fake.calls.isEmpty());
        d.Tick(); // now the fourth one's answer is overdue too
        QTRY_COMPARE(Summaries(), QStringList{"The agent 127.0.0.1 stopped answering"});
        QCOMPARE(m_fake.calls[0].body, QStringLiteral("No answer for two full rounds of polling."));
        d.Ticks(10);
        // Answers again, then silent again: told again.
        fake::Queue(Answer(kName, fake::Octets("back")));
        d.Ticks(5);
        QTRY_COMPARE(Summaries(), (QStringList{"The agent 127.0.0.1 stopped answering",
                                               "The agent 127.0.0.1 stopped answering"}));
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

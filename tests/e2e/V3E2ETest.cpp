// SNMPv3 end to end: the real dialog (offscreen) over the real layer,
// against net-snmp's snmpd with a user at every security level and with
// every protocol (a state folder of its own, a free loopback port), polled
// through Connect; snmptrap -v3, with the agent's engine ID and with its own,
// and snmpinform -v3 switching events; settings the agent refuses as one box
// per Connect while polling goes on; SNMPv1/v2c notifications refused under
// SNMPv3; and the documented set-up, whose snmp.conf snmpget reads as the
// program does.
#include "app/SecuritySetup.h"
#include "app/SnmpConf.h"
#include "desk/DataListFeatures.h"
#include "desk/Desk.h"
#include "desk/SecurityFeature.h"
#include "desk/SecurityWindow.h"
#include "desk/Tooltips.h"
#include "desk/TrapLogFeature.h"
#include "desk/TrapLogWindow.h"
#include "tests/e2e/DialogPeers.h"
#include "tests/e2e/V3Peers.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/Files.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTableView>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

using e2e::kWaitMs;
using v3kit::Notification;
using v3kit::User;

// The user whose settings are in the worked example of the README and the
// manual page, with their passphrases.
User Operator() {
    // These values must equal the snmp.conf lines and the createUser line checked in
    // theWorkedExampleReadsSnmpConfAsSnmpgetDoes. The agent is started with this user, so a name,
    // protocol or passphrase changed here alone makes snmpget fail there.
    User user;
    user.name = "operator";
    user.level = SnmpSecurityLevel::AuthPriv;
    user.auth = SnmpAuthProtocol::SHA256;
    user.priv = SnmpPrivProtocol::AES;
    user.authPhrase = "operator auth phrase";
    user.privPhrase = "operator priv phrase";
    return user;
}

// A user that the agent knows without a privacy key.
User AuthOnly() {
    // priv and privPhrase are left as they are by default. The "unsupported level" row of the
    // refused settings depends on the agent holding no privacy key for this user.
    User user;
    user.name = "auth-only";
    user.level = SnmpSecurityLevel::AuthNoPriv;
    user.auth = SnmpAuthProtocol::SHA;
    user.authPhrase = "auth-only auth phrase";
    return user;
}

// Turns the name carried by a data row back into the full settings. An unknown name gives a User
// with an empty name, which the caller has to check before using it.
User Named(const QString& name) {
    for (const User& user : v3kit::EveryCombination()) {
        if (QString::fromStdString(user.name) == name) {
            return user;
        }
    }
    return {};
}

// What snmpget prints for sysName.0 with these extra options, or "" on failure.
std::string SnmpgetName(std::uint16_t port, std::vector<std::string> options,
                        const std::vector<std::string>& env = {}) {
    // No retries and a timeout of one second keep a refused request short. -Ov prints the value
    // without its OID, so the output is one line such as STRING: "..." with a newline at its end.
    std::vector<std::string> argv = {"snmpget", "-r", "0", "-t", "1", "-Ov"};
    argv.insert(argv.end(), options.begin(), options.end());
    // The address and the OID are positional arguments, so they have to follow all the options.
    argv.insert(argv.end(), {"127.0.0.1:" + std::to_string(port), "1.3.6.1.2.1.1.5.0"});
    const kit::Ran ran =
        env.empty() ? kit::RunSnmpTool(argv) : kit::RunProgram(argv, {env, {}, {}});
    return ran.status == 0 ? ran.out : std::string();
}

// The first box shown, for a failure's message ("" when there was none).
std::string FirstBox(const e2e::DialogPeers& p) {
    // The message of a QVERIFY2 may be built even when the check passes, so this has to work with
    // no box shown: front() on an empty vector is undefined.
    const std::vector<std::string> texts = p.boxes.Texts();
    return texts.empty() ? std::string() : texts.front();
}

} // namespace

// The security settings belong to the SNMP layer of the whole process, not to a dialog. Each test
// therefore puts its own in force before its dialog connects, and cleanup() takes them back. One
// snmpd, started once, serves all the tests but the pysnmp one, which starts its own agent for
// each row.
class V3E2ETest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after every test function and every data row, failed ones too, so no test
    // starts with the user or the version that the one before it configured.
    void cleanup() { SnmpConfigureSecurity({}); }

    void everyUserPollsAndSwitchesEvents_data();
    void everyUserPollsAndSwitchesEvents();
    void refusedSettingsAreOneBoxAndPollingGoesOn_data();
    void refusedSettingsAreOneBoxAndPollingGoesOn();
    void pysnmpInteroperates_data();
    void pysnmpInteroperates();
    void onlyV3NotificationsWhileV3();
    void snmpVersion1PollsWithTheCommunity();
    void secretsStayOutOfEverythingShownOrWritten();
    void theWorkedExampleReadsSnmpConfAsSnmpgetDoes();

private:
    // Runs the dialog connected to the agent with `user`'s settings (or those
    // in force when null) until `steps` are done. Unless the settings are
    // `refused`, the agent's values show first, and no box may be shown.
    void
    RunConnected(const User* user,
                 const std::function<void(AgentMonitorDlgTestAccess&, e2e::DialogPeers&)>& steps,
                 bool refused = false);

    // Null until initTestCase has run. When that fails, Qt Test runs none of the test functions,
    // so they use the pointer without a check.
    std::unique_ptr<kit::Snmpd> m_agent;
    // Read once from the running agent, for the trap that is sent under the agent's engine ID
    // instead of the tool's own.
    std::string m_engineId;
};

void V3E2ETest::initTestCase() {
    std::vector<User> users = v3kit::EveryCombination();
    users.push_back(Operator());
    users.push_back(AuthOnly());
    // The users are the agent's start-up lines, so all of them must be in the list before this
    // point. A user added to a test later has to be added here as well, or the agent will not know
    // it.
    m_agent = std::make_unique<kit::Snmpd>(v3kit::AgentLines(users));
    QVERIFY2(m_agent->Start(), m_agent->Log().c_str());
    m_engineId = v3kit::AgentEngineId(m_agent->Port(), kit::kCommunity);
    QVERIFY(!m_engineId.empty());
    // The agent has them all: net-snmp's own client gets an answer from each.
    for (const User& user : users) {
        // A user that the agent did not take fails here under its own name, and not later as a
        // poll that times out with no clear cause.
        QVERIFY2(!SnmpgetName(m_agent->Port(), v3kit::ToolOptions(user)).empty(),
                 user.name.c_str());
    }
}

// The checks inside the lambda return only from the lambda when they fail, and those inside
// `steps` only from `steps`. So the check for boxes still runs after a failed step, and code
// placed after RunDialog would run after a failure too.
void V3E2ETest::RunConnected(
    const User* user,
    const std::function<void(AgentMonitorDlgTestAccess&, e2e::DialogPeers&)>& steps, bool refused) {
    e2e::DialogPeers p(false);
    p.PointAt(m_agent->Port());
    if (user != nullptr) {
        // Done before the dialog connects, so that its first request already uses these settings.
        // With a null user the caller must have configured the layer itself, as the SNMPv1 test
        // and the worked example do.
        SnmpConfigureSecurity(v3kit::Security(*user));
    }
    CAgentMonitorDlg dialog;
    RunDialog(dialog, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        e2e::Connect(d, p);
        if (!refused) {
            QTRY_COMPARE_WITH_TIMEOUT(d.Value(0), std::string(e2e::kSystemName), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(d.Status(), std::string("Connect"), kWaitMs);
        }
        steps(d, p);
        // Looked at after the steps, so a box raised by any of them counts, not just one raised by
        // Connect.
        if (!refused) {
            QVERIFY2(p.boxes.Texts().empty(), FirstBox(p).c_str());
        }
    });
}

void V3E2ETest::everyUserPollsAndSwitchesEvents_data() {
    QTest::addColumn<QString>("user");
    for (const User& user : v3kit::EveryCombination()) {
        // The row's name is the level, a space, the authentication protocol, then a slash and the
        // privacy protocol. A protocol of None is left out with its slash, so a row with neither
        // ends in the space.
        const std::string row =
            std::string(SnmpSecurityLevelName(user.level)) + " " +
            (user.auth == SnmpAuthProtocol::None ? "" : SnmpAuthProtocolName(user.auth)) +
            (user.priv == SnmpPrivProtocol::None
                 ? ""
                 : std::string("/") + SnmpPrivProtocolName(user.priv));
        // The column holds the user's name because QString is a type that Qt Test can store and
        // fetch as it is; Named() finds the rest again.
        QTest::newRow(row.c_str()) << QString::fromStdString(user.name);
    }
}

// In this test kind 1 puts an event at the top of the list and kind 2 takes it out. The list goes
// through {x}, {y, x}, {z, y, x}, then {y} after the clear of x and z, and {z, y} at the end.
void V3E2ETest::everyUserPollsAndSwitchesEvents() {
    QFETCH(QString, user);
    const User who = Named(user);
    QVERIFY(!who.name.empty());
    RunConnected(&who, [&](AgentMonitorDlgTestAccess& d, e2e::DialogPeers& p) {
        // RunConnected waited for row 0 and the status only, so this row gets a wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(2), std::string("127.0.0.1"), kWaitMs);
        const std::string x = e2e::EventRow(e2e::kEventX);
        const std::string y = e2e::EventRow(e2e::kEventY);
        const std::string z = e2e::EventRow(e2e::kEventZ);
        // A trap with the tool's own engine ID, then one with the agent's.
        QVERIFY(v3kit::Send(Notification::Trap, p.trapPort, who, 1, {e2e::kEventX},
                            e2e::TurnEventLoop));
        // Waiting for each event before the next is sent fixes the order of the list, which the
        // comparisons below rely on.
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{x}, kWaitMs);
        QVERIFY(v3kit::Send(Notification::Trap, p.trapPort, who, 1, {e2e::kEventY},
                            e2e::TurnEventLoop, m_engineId));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{y, x}), kWaitMs);
        // An inform is answered once it verified: snmpinform ends well, and
        // the events it names are switched.
        QVERIFY(v3kit::Send(Notification::Inform, p.trapPort, who, 1, {e2e::kEventZ},
                            e2e::TurnEventLoop));
        // The answer to an inform has to come from this process while the tool waits for it, which
        // is why Send is given TurnEventLoop. A true result therefore says more for an inform than
        // for a trap, which nobody answers.
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{z, y, x}), kWaitMs);
        QVERIFY(v3kit::Send(Notification::Inform, p.trapPort, who, 2, {e2e::kEventX, e2e::kEventZ},
                            e2e::TurnEventLoop));
        // One inform named both x and z, so both have to go and y has to stay: every binding of
        // the message is applied, not just the first.
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{y}, kWaitMs);

        // Another user's trap, and the same user's with a wrong passphrase
        // when it has one, are refused; the trap after them shows that the
        // layer went past them.
        User stranger = who;
        // Only the name differs from the good user, so nothing but the unknown name can be the
        // reason for the refusal. Send still succeeds, because a trap's sender gets no answer.
        stranger.name = "stranger";
        QVERIFY(v3kit::Send(Notification::Trap, p.trapPort, stranger, 2, {e2e::kEventY},
                            e2e::TurnEventLoop));
        // Without authentication there is no passphrase to get wrong, so the forger can be tried
        // only at the other levels.
        if (who.level != SnmpSecurityLevel::NoAuthNoPriv) {
            User forger = who;
            forger.authPhrase = "not the passphrase";
            QVERIFY(v3kit::Send(Notification::Trap, p.trapPort, forger, 2, {e2e::kEventY},
                                e2e::TurnEventLoop));
            // The same forgery as an inform gets no acknowledgement, so the tool itself has to
            // fail.
            QVERIFY(!v3kit::Send(Notification::Inform, p.trapPort, forger, 2, {e2e::kEventY},
                                 e2e::TurnEventLoop));
        }
        QVERIFY(v3kit::Send(Notification::Trap, p.trapPort, who, 1, {e2e::kEventZ},
                            e2e::TurnEventLoop));
        // The refused messages all tried to clear y. It is still below z, so none of them was
        // applied; had one been, the list would be {z}.
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{z, y}), kWaitMs);
    });
}

void V3E2ETest::refusedSettingsAreOneBoxAndPollingGoesOn_data() {
    // The test picks its change by comparing this text, and its last branch takes whatever matches
    // none of the others. A misspelt mistake would therefore run as the "level" case.
    QTest::addColumn<QString>("mistake");
    QTest::addColumn<QString>("cause"); // what the box says
    QTest::newRow("wrong auth passphrase") << "auth phrase"
                                           << "authentication";
    QTest::newRow("wrong auth protocol") << "auth protocol"
                                         << "authentication";
    QTest::newRow("wrong priv passphrase") << "priv phrase"
                                           << "decrypt";
    QTest::newRow("wrong priv protocol") << "priv protocol"
                                         << "decrypt";
    QTest::newRow("unknown user") << "user"
                                  << "does not know";
    QTest::newRow("unsupported level") << "level"
                                       << "security level";
}

void V3E2ETest::refusedSettingsAreOneBoxAndPollingGoesOn() {
    QFETCH(QString, mistake);
    QFETCH(QString, cause);
    // The level case needs a user without a privacy key; the other mistakes need one whose
    // authentication and privacy can both be wrong.
    const User right = mistake == "level" ? AuthOnly() : Operator();
    // Starting from a copy of the good settings leaves the named mistake as the only cause of the
    // refusal.
    User wrong = right;
    if (mistake == "auth phrase") {
        wrong.authPhrase = "a wrong auth phrase";
    } else if (mistake == "auth protocol") {
        wrong.auth = SnmpAuthProtocol::SHA512;
    } else if (mistake == "priv phrase") {
        wrong.privPhrase = "a wrong priv phrase";
    } else if (mistake == "priv protocol") {
        wrong.priv = SnmpPrivProtocol::AES256;
    } else if (mistake == "user") {
        wrong.name = "nobody";
    } else {
        // Asking for authPriv also takes a protocol and a passphrase. The agent has neither for
        // this user, so it is the level that it refuses.
        wrong.level = SnmpSecurityLevel::AuthPriv;
        wrong.priv = SnmpPrivProtocol::AES;
        wrong.privPhrase = "no such priv phrase";
    }
    RunConnected(
        &wrong,
        [&](AgentMonitorDlgTestAccess& d, e2e::DialogPeers& p) {
            // net-snmp's agent drops a request that it cannot decrypt, with
            // no Report: the layer tells that from a stopped agent by the
            // discovery it answered and the encrypted requests it never did.
            QTRY_COMPARE_WITH_TIMEOUT(p.boxes.Texts().size(), std::size_t{1}, kWaitMs);
            const std::string box = p.boxes.Texts()[0];
            // The box has to name the user in quotes, so that a reader can tell which settings
            // were refused.
            QVERIFY2(box.find("\"" + wrong.name + "\"") != std::string::npos, box.c_str());
            QVERIFY2(box.find(cause.toStdString()) != std::string::npos, box.c_str());
            for (const std::string& secret : {wrong.authPhrase, wrong.privPhrase}) {
                // Finding an empty string succeeds at position 0 and would look like a leak, so an
                // unset passphrase is let through first.
                QVERIFY(secret.empty() || box.find(secret) == std::string::npos);
            }
            // No answer was applied, so the row still reads "0" and the status has not turned to
            // Connect.
            QCOMPARE(d.Value(0), std::string("0"));
            QCOMPARE(d.Status(), std::string("Disconnect"));

            // Polling goes on: the right settings are taken by the next
            // request, without a Connect and without another box.
            SnmpConfigureSecurity(v3kit::Security(right));
            QTRY_COMPARE_WITH_TIMEOUT(d.Value(0), std::string(e2e::kSystemName), kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(d.Status(), std::string("Connect"), kWaitMs);
            QCOMPARE(p.boxes.Texts().size(), std::size_t{1});

            // The wrong ones again: one box for this Connect was enough; the
            // next Connect tells again.
            SnmpConfigureSecurity(v3kit::Security(wrong));
            // The wait for Disconnect comes first because it shows that requests have failed
            // again. Counting the boxes at once would pass before the wrong settings had any
            // effect.
            QTRY_COMPARE_WITH_TIMEOUT(d.Status(), std::string("Disconnect"), kWaitMs);
            QCOMPARE(p.boxes.Texts().size(), std::size_t{1});
            // The wrong settings are still in force, so this Connect has to raise the count from 1
            // to 2.
            d.Connect();
            QTRY_COMPARE_WITH_TIMEOUT(p.boxes.Texts().size(), std::size_t{2}, kWaitMs);
        },
        true);
}

void V3E2ETest::pysnmpInteroperates_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("auth");
    QTest::addColumn<int>("priv");
    using A = SnmpAuthProtocol;
    using P = SnmpPrivProtocol;
    using L = SnmpSecurityLevel;
    // The enums travel as int, which Qt Test can store without registering a type, and the test
    // casts them back. The rows are a selection that uses each authentication and privacy protocol
    // named here once, not every pairing.
    QTest::newRow("noAuthNoPriv") << int(L::NoAuthNoPriv) << int(A::None) << int(P::None);
    QTest::newRow("authNoPriv MD5") << int(L::AuthNoPriv) << int(A::MD5) << int(P::None);
    QTest::newRow("authNoPriv SHA-384") << int(L::AuthNoPriv) << int(A::SHA384) << int(P::None);
    QTest::newRow("authPriv SHA/DES") << int(L::AuthPriv) << int(A::SHA) << int(P::DES);
    QTest::newRow("authPriv SHA-224/AES") << int(L::AuthPriv) << int(A::SHA224) << int(P::AES);
    QTest::newRow("authPriv SHA-256/AES-192")
        << int(L::AuthPriv) << int(A::SHA256) << int(P::AES192);
    QTest::newRow("authPriv SHA-512/AES-256")
        << int(L::AuthPriv) << int(A::SHA512) << int(P::AES256);
}

void V3E2ETest::pysnmpInteroperates() {
    QFETCH(int, level);
    QFETCH(int, auth);
    QFETCH(int, priv);
    // Checked before anything is started, so that a machine without the package skips the row
    // instead of failing it.
    if (!v3kit::PysnmpInstalled()) {
        QSKIP("python3-pysnmp4 is not installed (scripts/setup installs it)");
    }
    User user;
    user.name = "pysnmp-user";
    user.level = static_cast<SnmpSecurityLevel>(level);
    user.auth = static_cast<SnmpAuthProtocol>(auth);
    user.priv = static_cast<SnmpPrivProtocol>(priv);
    // A passphrase is set only where its protocol is in use, so the settings match the level of
    // the row.
    user.authPhrase = user.auth == SnmpAuthProtocol::None ? "" : "pysnmp auth phrase";
    user.privPhrase = user.priv == SnmpPrivProtocol::None ? "" : "pysnmp priv phrase";
    v3kit::PysnmpAgent agent(user);
    QVERIFY2(agent.Start(), agent.Log().c_str());

    e2e::DialogPeers p(false);
    p.PointAt(agent.Port());
    // RunConnected is not used here, since it polls the shared snmpd and waits for that agent's
    // name. The order is the same: the agent is up, then the settings, then the dialog.
    SnmpConfigureSecurity(v3kit::Security(user));
    CAgentMonitorDlg dialog;
    RunDialog(dialog, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        // One polled object and the two alarms that the notifications name. The alarm names must
        // be those that EventRow gives for the same OIDs, or the comparisons of the list fail.
        e2e::Connect(d, p,
                     std::string("GET,1.3.6.1.2.1.1.1.0,Description,,\nTRAP,") + e2e::kEventX +
                         ",Temperature high\nTRAP," + e2e::kEventY + ",Humidity low\n");
        // rfind with position 0 tests for a prefix only, so whatever the agent adds after these
        // words does not matter.
        QTRY_VERIFY_WITH_TIMEOUT(d.Value(0).rfind("PySNMP engine", 0) == 0, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(d.Status(), std::string("Connect"), kWaitMs);
        const std::string x = e2e::EventRow(e2e::kEventX);
        const std::string y = e2e::EventRow(e2e::kEventY);
        QVERIFY(v3kit::PysnmpSend(Notification::Trap, p.trapPort, user, 1, {e2e::kEventX},
                                  e2e::TurnEventLoop));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{x}, kWaitMs);
        QVERIFY(v3kit::PysnmpSend(Notification::Inform, p.trapPort, user, 1, {e2e::kEventY},
                                  e2e::TurnEventLoop));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), (std::vector<std::string>{y, x}), kWaitMs);
        QVERIFY(v3kit::PysnmpSend(Notification::Inform, p.trapPort, user, 2, {e2e::kEventX},
                                  e2e::TurnEventLoop));
        // The second inform has kind 2 and names x, so {y, x} becomes {y}.
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{y}, kWaitMs);
        QVERIFY2(p.boxes.Texts().empty(), FirstBox(p).c_str());
    });
}

void V3E2ETest::onlyV3NotificationsWhileV3() {
    const User who = Operator();
    RunConnected(&who, [&](AgentMonitorDlgTestAccess& d, e2e::DialogPeers& p) {
        // The counters run on through the whole process, so only the growth since this point says
        // anything about this test.
        const std::uint64_t refused = SnmpGetDropCounters().wrongVersion;
        QVERIFY(
            kit::SendTrap(kit::TrapVersion::V2c, p.trapPort, kit::kCommunity, 1, {e2e::kEventX}));
        QVERIFY(
            kit::SendTrap(kit::TrapVersion::V1, p.trapPort, kit::kCommunity, 1, {e2e::kEventX}));
        // The inform must go unanswered, which makes snmpinform report failure.
        QVERIFY(
            !kit::SendInform(p.trapPort, kit::kCommunity, 1, {e2e::kEventX}, e2e::TurnEventLoop));
        QVERIFY(v3kit::Send(Notification::Trap, p.trapPort, who, 1, {e2e::kEventY},
                            e2e::TurnEventLoop));
        // The SNMPv3 trap is sent last and names another event. Once y shows with no x beside it,
        // the trap path is seen to work and the refusals to be selective.
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{e2e::EventRow(e2e::kEventY)},
                                  kWaitMs);
        // One v2c trap, one v1 trap and one inform make 3. The count is exact, so an inform that
        // was sent again would break it with a fourth.
        QTRY_COMPARE_WITH_TIMEOUT(SnmpGetDropCounters().wrongVersion, refused + 3, kWaitMs);
    });
}

void V3E2ETest::snmpVersion1PollsWithTheCommunity() {
    // --snmp-version 1: the same agent, the dialog's community, SNMPv1 requests.
    SnmpSecurity v1;
    // Set before RunConnected, which is given a null user and so leaves these settings alone.
    v1.version = SnmpVersionSetting::V1;
    SnmpConfigureSecurity(v1);
    RunConnected(nullptr, [&](AgentMonitorDlgTestAccess& d, e2e::DialogPeers& p) {
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(2), std::string("127.0.0.1"), kWaitMs);
        // Row 4 comes after the missing object of row 3. An SNMPv1 error response carries no
        // values for the other objects it was asked for, so this value shows that one missing
        // object does not hold back the rows behind it.
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(4), std::string("1.3.6.1.4.1.8072.3.2.10"), kWaitMs);
        // An SNMPv1 agent answers a missing object with noSuchName and the
        // binding as asked (NULL), where SNMPv2c has the noSuchObject value.
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(3), std::string("Null"), kWaitMs);
        QVERIFY(
            kit::SendTrap(kit::TrapVersion::V1, p.trapPort, kit::kCommunity, 1, {e2e::kEventX}));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events(), std::vector<std::string>{e2e::EventRow(e2e::kEventX)},
                                  kWaitMs);
    });
}

// Every text that the windows, the clipboard, the files and the boxes give is gathered in `shown`,
// and the two passphrases are looked for at the end. A new place where text appears has to be
// added to `shown` to be covered.
void V3E2ETest::secretsStayOutOfEverythingShownOrWritten() {
    const User who = Operator();
    TempDir files;
    const std::string logPath = files.Path() + "/traps.jsonl";
    const std::string csvPath = files.Path() + "/traps.csv";
    desk::Desk desk;
    const desk::DataListFeatures features = desk::AddDataListFeatures(desk);
    auto recordFeature = std::make_unique<desk::TrapLogFeature>(logPath);
    // The plain pointer is taken before the move, because the desk owns the feature from then on.
    // It stays good as long as the desk, which is declared before the dialog and so outlives it.
    desk::TrapLogFeature* record = recordFeature.get();
    desk.Add(std::move(recordFeature));
    auto securityFeature = std::make_unique<desk::SecurityFeature>();
    desk::SecurityFeature* security = securityFeature.get();
    desk.Add(std::move(securityFeature));

    e2e::DialogPeers p(false);
    p.PointAt(m_agent->Port());
    SnmpConfigureSecurity(v3kit::Security(who));
    CAgentMonitorDlg dialog;
    StartupOptions options;
    options.watcher = desk.Watcher();
    dialog.SetStartupOptions(options);
    std::vector<std::string> shown;
    RunDialog(dialog, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        e2e::Connect(d, p);
        QTRY_COMPARE_WITH_TIMEOUT(d.Value(0), std::string(e2e::kSystemName), kWaitMs);
        QVERIFY(v3kit::Send(Notification::Trap, p.trapPort, who, 1, {e2e::kEventX},
                            e2e::TurnEventLoop));
        QVERIFY(v3kit::Send(Notification::Inform, p.trapPort, who, 1, {e2e::kEventY},
                            e2e::TurnEventLoop));
        // A forged trap (a wrong passphrase) is refused, and not recorded.
        User forger = who;
        // The forged passphrase contains the real one, "forged operator auth phrase", so the
        // search at the end would also find it if the refused trap's settings were shown
        // somewhere.
        forger.authPhrase = "forged " + who.authPhrase;
        QVERIFY(v3kit::Send(Notification::Trap, p.trapPort, forger, 1, {e2e::kEventZ},
                            e2e::TurnEventLoop));
        QTRY_COMPARE_WITH_TIMEOUT(d.Events().size(), std::size_t{2}, kWaitMs);

        record->OpenWindow();
        desk::TrapLogWindow* window = record->Window();
        // One row for the trap and one for the inform; the forged trap must not add a third.
        QTRY_COMPARE_WITH_TIMEOUT(window->findChild<QTableView*>()->model()->rowCount(), 2,
                                  kWaitMs);
        window->findChild<QTableView*>()->selectAll();
        window->CopySelected();
        const std::string copied = QApplication::clipboard()->text().toStdString();
        // Shows that the copy holds real rows; an empty clipboard would pass the search for
        // secrets without proving anything.
        QVERIFY2(copied.find("\tSNMPv3\t") != std::string::npos, copied.c_str());
        shown.push_back(copied);
        {
            // The answer lives only in this block, around the one call that asks for a file name.
            FileDialogAnswer answer(csvPath);
            window->SaveCsv();
        }
        for (QLabel* label : window->findChildren<QLabel*>()) {
            shown.push_back(label->text().toStdString());
        }
        shown.push_back(features.tooltips->StatusTip().toStdString());
        for (int row = 0; row < d.DataRows(); ++row) {
            shown.push_back(features.tooltips->DataTip(row).toStdString());
        }
        security->OpenWindow();
        for (QWidget* field : security->Window()->findChildren<QWidget*>()) {
            // QLineEdit::text() returns the real content even when the field shows dots, so a
            // passphrase held in a masked field is caught as well.
            if (auto* edit = qobject_cast<QLineEdit*>(field)) {
                shown.push_back(edit->text().toStdString());
            } else if (auto* label = qobject_cast<QLabel*>(field)) {
                shown.push_back(label->text().toStdString());
            }
        }
        QVERIFY(features.tooltips->StatusTip().contains(QStringLiteral("user operator")));
    });
    // The files are read after the dialog has ended, so what was written up to its close is
    // searched too.
    shown.push_back(kit::ReadFile(logPath));
    shown.push_back(kit::ReadFile(csvPath));
    const std::vector<std::string> boxes = p.boxes.Texts();
    shown.insert(shown.end(), boxes.begin(), boxes.end());
    // These checks keep the search below meaningful: both files must hold events that were
    // received, and the log must not hold the one from the forged trap.
    QVERIFY(kit::ReadFile(logPath).find(e2e::kEventX) != std::string::npos);
    QVERIFY(kit::ReadFile(logPath).find(e2e::kEventZ) == std::string::npos);
    QVERIFY(kit::ReadFile(csvPath).find(e2e::kEventY) != std::string::npos);
    for (const std::string& text : shown) {
        for (const std::string& secret : {who.authPhrase, who.privPhrase}) {
            QVERIFY2(text.find(secret) == std::string::npos, text.c_str());
        }
    }
}

void V3E2ETest::theWorkedExampleReadsSnmpConfAsSnmpgetDoes() {
    // The lines of the README's and the manual page's example, in a folder
    // of SNMPCONFPATH, private to the user as the example says.
    const std::string lines = "defSecurityName operator\n"
                              "defSecurityLevel authPriv\n"
                              "defAuthType SHA-256\n"
                              "defPrivType AES\n"
                              "defAuthPassphrase operator auth phrase\n"
                              "defPrivPassphrase operator priv phrase\n";
    // Both documents must carry the same example, so a change to one of them alone fails here with
    // that document's path as the message.
    for (const char* doc : {"/README.md", "/docs/agentmon.1"}) {
        std::string text = kit::ReadFile(std::string(AGENTMON_SOURCE_DIR) + doc);
        // The manual page writes a hyphen as \-, the README indents examples.
        const auto drop = [&text](const std::string& mark, std::size_t from, std::size_t count) {
            // Takes out `count` characters, starting `from` characters into each mark. With
            // ("\\-", 0, 1) the text SHA\-256 becomes SHA-256; with ("\n    ", 1, 4) the newline
            // stays and four spaces go. The search goes on one past the mark, so a line indented
            // by eight spaces loses only four.
            for (std::size_t at = text.find(mark); at != std::string::npos;
                 at = text.find(mark, at + 1)) {
                text.erase(at + from, count);
            }
        };
        drop("\\-", 0, 1);
        drop("\n    ", 1, 4);
        QVERIFY2(text.find(lines) != std::string::npos, doc);
        // This is the agent's side of the example, and it has to agree with the client's lines
        // above and with Operator().
        QVERIFY2(text.find("createUser operator SHA-256 \"operator auth phrase\" AES \"operator "
                           "priv phrase\"\nrouser operator priv\n") != std::string::npos,
                 doc);
        QVERIFY2(text.find("agentmon --target 127.0.0.1 --snmp-version 3") != std::string::npos,
                 doc);
    }
    TempDir folder;
    const std::string conf = folder.Write("snmp.conf", lines);
    QCOMPARE(::chmod(conf.c_str(), 0600), 0);

    // net-snmp's client takes the file as it is ...
    QCOMPARE(SnmpgetName(m_agent->Port(), {"-v", "3"},
                         {"SNMPCONFPATH=" + folder.Path(),
                          "MIBS=", "SNMP_PERSISTENT_DIR=" + folder.Path()}),
             std::string("STRING: \"") + e2e::kSystemName + "\"\n");
    // ... and so does the program, with --snmp-version 3 and nothing else.
    SnmpV3Choices choices;
    // Only the version is chosen, so the user, level, protocols and passphrases can come from
    // nowhere but the file.
    choices.version = SnmpVersionSetting::V3;
    const SecuritySetup setup =
        ChooseSecurity(choices, ReadSnmpConf(SnmpConfFiles(folder.Path().c_str(), nullptr)));
    QVERIFY(setup.problems.empty());
    SnmpConfigureSecurity(setup.security);
    // The null user keeps the settings just read from the file. RunConnected itself proves that
    // the agent accepts them, so the step only checks how they are described.
    RunConnected(nullptr, [&](AgentMonitorDlgTestAccess&, e2e::DialogPeers&) {
        QCOMPARE(SnmpDescribeSecurity(SnmpGetSecurity()),
                 std::string("SNMPv3, user operator, authPriv SHA-256/AES"));
    });
}

QTEST_MAIN(V3E2ETest)
#include "V3E2ETest.moc"

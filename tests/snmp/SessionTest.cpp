// Start-up, local address, Connect and teardown of the real dialog over the
// scripted SNMP layer.
#include "tests/support/DialogFixture.h"

#include <QtTest>

#include <cerrno>

namespace {

// The separator depends on whether anything has been written yet, so {"SnmpStartup", "SnmpOpen"}
// gives "SnmpStartup SnmpOpen" with no space at either end, and an empty list gives "".
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        out += (out.empty() ? "" : " ") + part;
    }
    return out;
}

// The calls from the first one named `name` on.
std::vector<std::string> CallsFrom(const std::string& name) {
    const auto& calls = fake::Calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // The search is held to position 0, so this is a prefix test. The "(" belongs to it:
        // without it a name would also match a longer call name that starts with the same letters.
        if (calls[i].rfind(name + "(", 0) == 0) {
            return {calls.begin() + static_cast<std::ptrdiff_t>(i), calls.end()};
        }
    }
    // No such call gives an empty list, which fails a comparison with the expected calls instead
    // of passing unnoticed.
    return {};
}

// Two GET items, so that the poll cycle has a second place to move to and a Connect that put it
// back to the start could be told from one that left it alone.
constexpr const char* kNameAndPlace =
    "GET,1.3.6.1.2.1.1.5.0,Name,,\nGET,1.3.6.1.2.1.1.6.0,Place,,\n";

// The call log writes handles as decimal numbers. The tests build their expected lines from
// handles read out of the running dialog, so they don't depend on which numbers the scripted layer
// gives out.
std::string H(std::uint32_t handle) {
    return std::to_string(handle);
}

} // namespace

// Lets the address list travel through a test table's column and back out through QFETCH. It has
// to stand at global scope and before the first use of the type in addColumn.
Q_DECLARE_METATYPE(std::vector<net::Ipv4Address>)

class SessionTest : public QObject {
    Q_OBJECT

private slots:
    void startUpOpensTheSessionAndTheClock();
    // A slot whose name ends in _data is not run as a test. QtTest calls it first to fill the
    // table, then runs the slot without the suffix once for each row.
    void startUpFailures_data();
    void startUpFailures();
    void localAddress_data();
    void localAddress();
    void connectBindsTargetCommunityAndTraps();
    void connectTwiceReleasesTheFirstInOrder();
    void connectFailures_data();
    void connectFailures();
    void emptyCommunity();
    void teardownReleasesEverythingInOrder();
};

void SessionTest::startUpOpensTheSessionAndTheClock() {
    DialogFixture f;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        // A failed QCOMPARE returns from the lambda, so the indexed reads below are reached only
        // when exactly these three calls were logged. It leaves just the lambda: the checks after
        // Run still take place.
        QCOMPARE(Join(fake::CallNames()), std::string("SnmpStartup SnmpOpen SnmpSetTranslateMode"));
        QCOMPARE(fake::Calls()[1], std::string("SnmpOpen(0)"));
        QCOMPARE(fake::Calls()[2], std::string("SnmpSetTranslateMode(2)"));
        QVERIFY(d.Session() != 0);
        QCOMPARE(d.Timer(), 1u);
        QCOMPARE(d.Status(), std::string("Not connect"));
    });
    QVERIFY(f.boxes.Texts().empty());
}

void SessionTest::startUpFailures_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("calls");
    QTest::newRow("startup") << "SnmpStartup"
                             << "Can not open SNMP service!\r\n"
                             << "SnmpStartup";
    QTest::newRow("open") << "SnmpOpen"
                          << "snmpOpen failure!\r\n"
                          << "SnmpStartup SnmpOpen";
}

void SessionTest::startUpFailures() {
    QFETCH(QString, failing);
    QFETCH(QString, box);
    QFETCH(QString, calls);
    DialogFixture f;
    // Has to be armed before Run, because the start-up calls are made inside it.
    fake::Fail(failing.toStdString());
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        QCOMPARE(Join(fake::CallNames()), calls.toStdString());
        QCOMPARE(d.Session(), 0u);
        QCOMPARE(d.Timer(), 0u); // no clock: no tick ever runs
        QCOMPARE(f.boxes.Texts(), std::vector<std::string>{box.toStdString()});

        // Every Connect reports the missing session and makes nothing.
        fake::ClearCalls();
        d.ConnectToLoopback();
        d.Connect();
        QVERIFY(fake::Calls().empty());
        // One box from start-up and one from each of the two Connects, in that order. The recorder
        // is not cleared between them, so the start-up box is still first.
        QCOMPARE(f.boxes.Texts(),
                 (std::vector<std::string>{box.toStdString(), "No valid Session!\r\n",
                                           "No valid Session!\r\n"}));
    });
    // Teardown releases nothing and still cleans up.
    QCOMPARE(Join(fake::CallNames()), std::string("SnmpCleanup"));
}

void SessionTest::localAddress_data() {
    using Addresses = std::vector<net::Ipv4Address>;
    QTest::addColumn<Addresses>("addresses");
    QTest::addColumn<int>("hostNameError");
    // An empty text in this column means that no box may appear; localAddress turns it into an
    // empty list.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("local");
    QTest::newRow("one") << Addresses{{127, 0, 0, 5}} << 0 << ""
                         << "127.0.0.5";
    QTest::newRow("last of several")
        << Addresses{{127, 0, 0, 2}, {127, 1, 2, 3}, {127, 0, 0, 4}} << 0 << ""
        << "127.0.0.4";
    // The system's resolver can give an address twice; the last one stays all the same.
    QTest::newRow("repeated") << Addresses{{127, 0, 0, 6}, {127, 0, 0, 6}} << 0 << ""
                              << "127.0.0.6";
    QTest::newRow("repeated around another")
        << Addresses{{127, 0, 0, 6}, {127, 0, 1, 1}, {127, 0, 0, 6}} << 0 << ""
        << "127.0.0.6";
    QTest::newRow("high bytes") << Addresses{{127, 200, 255, 254}} << 0 << ""
                                << "127.200.255.254";
    QTest::newRow("nothing resolves") << Addresses{} << 0 << "No host name!\r\n"
                                      << "0.0.0.0";
    QTest::newRow("no host name") << Addresses{{127, 0, 0, 5}} << EACCES
                                  << "gethostname failed, Error code: 13\r\n"
                                  << "0.0.0.0";
}

void SessionTest::localAddress() {
    QFETCH(std::vector<net::Ipv4Address>, addresses);
    QFETCH(int, hostNameError);
    QFETCH(QString, box);
    QFETCH(QString, local);
    DialogFixture f;
    // The resolver is scripted before Run because the dialog looks its address up while starting:
    // the value is already there when the lambda begins.
    f.resolver.hostName = "bench-7";
    f.resolver.addresses = addresses;
    f.resolver.hostNameError = hostNameError;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        QCOMPARE(d.LocalAddress(), local.toStdString());
        // A failed host name ends the lookup, so the resolver is never asked for addresses.
        // Otherwise it is asked exactly once, with the scripted name.
        QCOMPARE(f.resolver.asked,
                 hostNameError ? std::vector<std::string>{} : std::vector<std::string>{"bench-7"});
        // The session opens whatever the lookup gave.
        QVERIFY(d.Session() != 0);
        // Connect makes the local entity from the address kept.
        d.ConnectToLoopback();
        // Guards the index on the next line. The first entity made is the local one; the target
        // comes second.
        QVERIFY(!fake::CallsTo("SnmpStrToEntity").empty());
        QCOMPARE(fake::CallsTo("SnmpStrToEntity")[0],
                 "SnmpStrToEntity(" + H(d.Session()) + "," + local.toStdString() + ")");
    });
    QCOMPARE(f.boxes.Texts(), box.isEmpty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{box.toStdString()});
}

void SessionTest::connectBindsTargetCommunityAndTraps() {
    DialogFixture f;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        d.SetTarget(127, 0, 0, 9);
        fake::ClearCalls();
        d.Connect();
        // The handles are read after Connect, since it is Connect that makes the entities and the
        // context named in the expected calls.
        const std::string s = H(d.Session());
        const std::string local = H(d.LocalEntity());
        const std::string target = H(d.TargetEntity());
        const std::string context = H(d.Context());
        // The whole log is compared, so an added, missing or moved call fails here. The 6 in
        // SnmpStrToContext is the length of the community "harbor"; its text is checked separately
        // below.
        QCOMPARE(
            fake::Calls(),
            (std::vector<std::string>{
                "SnmpStrToEntity(" + s + ",127.0.0.1)", "SnmpStrToEntity(" + s + ",127.0.0.9)",
                "SnmpSetRetransmitMode(0)", "SnmpSetTimeout(" + local + ",100)",
                "SnmpSetRetry(" + local + ",0)", "SnmpStrToContext(" + s + ",6)",
                "SnmpRegister(" + s + "," + local + "," + target + "," + context + ",null,1)"}));
        QCOMPARE(fake::EntityText(d.TargetEntity()), std::string("127.0.0.9"));
        QCOMPARE(fake::ContextText(d.Context()), std::string("harbor"));

        // The community is read from the box at each Connect.
        d.SetCommunity("other one");
        d.Connect();
        QCOMPARE(fake::ContextText(d.Context()), std::string("other one"));
    });
    QVERIFY(f.boxes.Texts().empty());
}

void SessionTest::connectTwiceReleasesTheFirstInOrder() {
    DialogFixture f;
    f.RunConnected(kNameAndPlace, [&](AgentMonitorDlgTestAccess& d) {
        d.Tick();
        // Both handles outlive the tick that sent the request. Were they zero, the release list
        // built next would name nothing that Connect has to free.
        QVERIFY(d.Pdu() != 0 && d.Vbl() != 0);
        // Built before the second Connect, which replaces these handles. The session is not in the
        // list because it is kept from one Connect to the next.
        const std::vector<std::string> released = {"SnmpFreePdu(" + H(d.Pdu()) + ")",
                                                   "SnmpFreeVbl(" + H(d.Vbl()) + ")",
                                                   "SnmpFreeContext(" + H(d.Context()) + ")",
                                                   "SnmpFreeEntity(" + H(d.TargetEntity()) + ")",
                                                   "SnmpFreeEntity(" + H(d.LocalEntity()) + ")"};
        const int index = d.PollIndex();

        d.SetTarget(127, 0, 0, 2);
        fake::ClearCalls();
        d.Connect();
        std::vector<std::string> first(fake::Calls().begin(), fake::Calls().begin() + 5);
        QCOMPARE(first, released);
        // Call 5 is the first after the five releases: the old objects are gone before a new one
        // is made, and the new one is made in the same session.
        QCOMPARE(fake::Calls()[5], "SnmpStrToEntity(" + H(d.Session()) + ",127.0.0.1)");
        QCOMPARE(fake::EntityText(d.TargetEntity()), std::string("127.0.0.2"));
        QCOMPARE(d.Pdu(), 0u);
        QCOMPARE(d.Vbl(), 0u);
        QCOMPARE(d.PollIndex(), index);    // Connect leaves the poll cycle where it was
        QCOMPARE(fake::LiveHandles(), 4u); // session, two entities, context
        d.Tick();
        QCOMPARE(fake::Sent().back().destination, std::string("127.0.0.2"));
    });
    // Checked after Run, so the releases done at teardown are counted as well as those of the
    // second Connect.
    QCOMPARE(fake::BadReleases(), 0u);
}

void SessionTest::connectFailures_data() {
    QTest::addColumn<QString>("failing");
    // How many calls of that name get through before the failure. The target row skips one
    // SnmpStrToEntity, so the local entity is made and the second call fails, leaving one handle
    // held.
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("heldAfter"); // handles the failed Connect leaves held
    QTest::newRow("local entity") << "SnmpStrToEntity" << 0 << 0;
    QTest::newRow("target entity") << "SnmpStrToEntity" << 1 << 1;
    // From this row on both entities exist when the call fails, hence two handles. The context row
    // also leaves two, as no context was made.
    QTest::newRow("retransmit mode") << "SnmpSetRetransmitMode" << 0 << 2;
    QTest::newRow("time-out") << "SnmpSetTimeout" << 0 << 2;
    QTest::newRow("retry") << "SnmpSetRetry" << 0 << 2;
    QTest::newRow("context") << "SnmpStrToContext" << 0 << 2;
}

void SessionTest::connectFailures() {
    QFETCH(QString, failing);
    QFETCH(int, skip);
    QFETCH(int, heldAfter);
    DialogFixture f;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib("GET,1.3.6.1.2.1.1.5.0,Name,,\n"));
        d.SetTarget(127, 0, 0, 1);
        // The 1 limits this to a single failure, which is why the second Connect below can succeed
        // without the script being reset.
        fake::Fail(failing.toStdString(), 1, skip);
        d.Connect();
        QCOMPARE(d.Context(), 0u);
        // The added one is the session, which a failed Connect keeps: for the time-out row that
        // makes 1 + 2 = 3 live handles.
        QCOMPARE(fake::LiveHandles(), static_cast<std::size_t>(1 + heldAfter));
        QVERIFY(fake::CallsTo("SnmpRegister").empty());
        d.Ticks(3);
        QVERIFY(fake::Sent().empty()); // not connected: nothing goes out

        // The next Connect releases what the failed one held and gets through.
        d.Connect();
        QVERIFY(d.Context() != 0);
        QCOMPARE(fake::LiveHandles(), 4u);
        d.Tick();
        QCOMPARE(fake::Sent().size(), 1u);
    });
    QVERIFY(f.boxes.Texts().empty());
    f.ExpectNothingLeft();
}

void SessionTest::emptyCommunity() {
    DialogFixture f;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib("GET,1.3.6.1.2.1.1.5.0,Name,,\n"));
        d.SetTarget(127, 0, 0, 1);
        d.SetCommunity("");
        d.Connect();
        // Shown, and the context is made from the empty string all the same.
        QCOMPARE(f.boxes.Texts(), std::vector<std::string>{"Community name invalid!\r\n"});
        QCOMPARE(fake::CallsTo("SnmpStrToContext").back(),
                 "SnmpStrToContext(" + H(d.Session()) + ",0)");
        QVERIFY(d.Context() != 0);
        QCOMPARE(fake::CallsTo("SnmpRegister").size(), 1u);

        // A layer that refuses it leaves the dialog not connected, without another box.
        fake::Fail("SnmpStrToContext");
        d.Connect();
        QCOMPARE(d.Context(), 0u);
        // The second box is again the one about the empty community, shown by the second Connect.
        // The refused context adds none of its own.
        QCOMPARE(f.boxes.Texts().size(), 2u);
        d.Tick();
        QVERIFY(fake::Sent().empty());
    });
}

void SessionTest::teardownReleasesEverythingInOrder() {
    DialogFixture f;
    // Declared outside the lambda because the handles can be read only while the dialog lives,
    // while the releases are logged after the lambda has returned.
    std::vector<std::string> expected;
    f.RunConnected("GET,1.3.6.1.2.1.1.5.0,Name,,\n", [&](AgentMonitorDlgTestAccess& d) {
        d.Tick();
        // The objects made in the session go first, then the session, then the layer itself. The
        // first five match what a repeated Connect releases.
        expected = {"SnmpFreePdu(" + H(d.Pdu()) + ")",
                    "SnmpFreeVbl(" + H(d.Vbl()) + ")",
                    "SnmpFreeContext(" + H(d.Context()) + ")",
                    "SnmpFreeEntity(" + H(d.TargetEntity()) + ")",
                    "SnmpFreeEntity(" + H(d.LocalEntity()) + ")",
                    "SnmpClose(" + H(d.Session()) + ")",
                    "SnmpCleanup()"};
        fake::ClearCalls();
    });
    // The comparison runs to the end of the log, so a call made after SnmpCleanup would fail it
    // too.
    QCOMPARE(CallsFrom("SnmpFreePdu"), expected);
    f.ExpectNothingLeft();
}

QTEST_MAIN(SessionTest)
#include "SessionTest.moc"

// How the real dialog reads the agent's traps: the remembered snmpTrapOID.0
// value, the set and clear notifications, and when the Events list changes.
#include "tests/support/DialogFixture.h"

#include <QtTest>

#include <algorithm>
#include <bit>

namespace {

// The three alarm OIDs differ in their last number only, so a comparison that stopped short of the
// end would confuse them.
constexpr const char* kX = "1.3.6.1.4.1.476.1.42.3.4.1.1";
constexpr const char* kY = "1.3.6.1.4.1.476.1.42.3.4.1.2";
constexpr const char* kZ = "1.3.6.1.4.1.476.1.42.3.4.1.3";
// The Enterprise row lets an edge case offer an OID that is not one of the three alarms and still
// find it in the table.
constexpr const char* kMib = "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.1,N\n"
                             "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.2,M\n"
                             "TRAP,1.3.6.1.4.1.476.1.42.3.4.1.3,L\n"
                             "TRAP,1.3.6.1.4.1.476.1.42.3.3,Enterprise\n"
                             "TRAP,1.3.6.1.4.1.476.1.42.3.3.0.1,Set itself\n";

// Builds a row the way the fixture's Events() gives it: OID, " / ", then name.
std::string Row(const char* oid, const char* name) {
    return std::string(oid) + " / " + name;
}

// One message per tick, so each step is seen on its own.
void Deliver(AgentMonitorDlgTestAccess& d, const fake::Message& message) {
    // The message has to be queued first, because the dialog takes messages during a tick. One
    // queued after it would wait for the next tick.
    fake::Queue(message);
    d.Tick();
}

} // namespace

class TrapInterpretationTest : public QObject {
    Q_OBJECT

private slots:
    void workedExample();
    void trapsOfBothKindsAndInformsAreReadAlike();
    void edgeCases_data();
    void edgeCases();
    void trapsBeforeAnyFileChangeOnlyTheRememberedOid();
    void aStormWhileTheReaderShowsABoxIsShownWhole();
};

void TrapInterpretationTest::workedExample() {
    DialogFixture f;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(kMib));
        QCOMPARE(d.TrapOid(), std::string(""));

        // 1. Set X: one row.
        Deliver(d, Trap(kSetEvent, {kX}));
        // The remembered value is checked beside the list because it outlives the trap: later
        // traps without their own snmpTrapOID.0 are read under it.
        QCOMPARE(d.TrapOid(), std::string(kSetEvent));
        QCOMPARE(d.Events(), std::vector<std::string>{Row(kX, "N")});

        // 2. Set Y: on top.
        Deliver(d, Trap(kSetEvent, {kY}));
        QCOMPARE(d.Events(), (std::vector<std::string>{Row(kY, "M"), Row(kX, "N")}));

        // 3. Set X again: nothing changes, and the list is not rebuilt (a mark
        // put into it stays).
        d.SetEventText(1, 1, "marked");
        Deliver(d, Trap(kSetEvent, {kX}));
        QCOMPARE(d.Events(), (std::vector<std::string>{Row(kY, "M"), Row(kX, "marked")}));

        // 4. Clear X: Y alone.
        Deliver(d, Trap(kClearEvent, {kX}));
        QCOMPARE(d.TrapOid(), std::string(kClearEvent));
        QCOMPARE(d.Events(), std::vector<std::string>{Row(kY, "M")});

        // 5. Another notification: remembered, and its OID values change nothing.
        Deliver(d, Trap("1.3.6.1.6.3.1.1.5.3", {kY, kZ}));
        QCOMPARE(d.TrapOid(), std::string("1.3.6.1.6.3.1.1.5.3"));
        QCOMPARE(d.Events(), std::vector<std::string>{Row(kY, "M")});
    });
}

void TrapInterpretationTest::trapsOfBothKindsAndInformsAreReadAlike() {
    DialogFixture f;
    f.RunConnected(kMib, [&](AgentMonitorDlgTestAccess& d) {
        Deliver(d, Trap(kSetEvent, {kX}, SNMP_PDU_V1TRAP));
        Deliver(d, Trap(kSetEvent, {kY}, SNMP_PDU_TRAP));
        QCOMPARE(d.Events(), (std::vector<std::string>{Row(kY, "M"), Row(kX, "N")}));
        // The layer has answered an inform, so it counts as a trap would.
        Deliver(d, Trap(kClearEvent, {kX}, SNMP_PDU_INFORM));
        QCOMPARE(d.Events(), std::vector<std::string>{Row(kY, "M")});
        QCOMPARE(d.TrapOid(), std::string(kClearEvent));
        Deliver(d, Trap(kSetEvent, {kZ}, SNMP_PDU_INFORM));
        QCOMPARE(d.Events(), (std::vector<std::string>{Row(kZ, "L"), Row(kY, "M")}));
        // A response with the same bindings is no trap.
        Deliver(d, Trap(kClearEvent, {kY}, SNMP_PDU_RESPONSE));
        QCOMPARE(d.Events(), (std::vector<std::string>{Row(kZ, "L"), Row(kY, "M")}));
        QCOMPARE(d.TrapOid(), std::string(kSetEvent));
    });
}

using Bindings = std::vector<fake::Binding>;
// Lets a binding list be a column of the test table. It stands outside the unnamed namespace
// because the macro has to be used at global scope.
Q_DECLARE_METATYPE(Bindings)

void TrapInterpretationTest::edgeCases_data() {
    // `first` is delivered, then `second`; the Events list and the remembered
    // value after the second.
    QTest::addColumn<Bindings>("first");
    QTest::addColumn<Bindings>("second");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("trapOid");

    // These two say what the trap is: the binding's name marks it as the notification and its
    // value tells set from clear. The order of bindings within a trap matters, as the rows below
    // show.
    const fake::Binding setIt{kSnmpTrapOid, fake::Oid(kSetEvent)};
    const fake::Binding clearIt{kSnmpTrapOid, fake::Oid(kClearEvent)};
    // The binding's name is the same whatever alarm it carries and is itself no alarm, so a match
    // can come only from the value.
    auto event = [](const char* oid) { return fake::Binding{"1.3.6.1.2.1.1.1.0", fake::Oid(oid)}; };
    auto q = [](const char* oid, const char* name) {
        return QString::fromStdString(Row(oid, name));
    };

    // After the first trap X is active and set is remembered. In the second, Y comes before the
    // new notification and is set under the old one; then clear takes over and removes X, which
    // leaves Y.
    QTest::newRow("events before snmpTrapOID.0 take the previous value")
        << Bindings{setIt, event(kX)} << Bindings{event(kY), clearIt, event(kX)}
        << QStringList{q(kY, "M")} << kClearEvent;
    // With nothing remembered, X is neither set nor cleared. The second trap has no bindings at
    // all and must leave both results empty.
    QTest::newRow("no snmpTrapOID.0 at all before the first")
        << Bindings{event(kX)} << Bindings{} << QStringList{} << "";
    // The first trap gives Y, X. The second puts Z on top, then switches to clear within the same
    // trap and removes X, leaving Z, Y.
    QTest::newRow("a second snmpTrapOID.0 rules what follows")
        << Bindings{setIt, event(kX), event(kY)} << Bindings{setIt, event(kZ), clearIt, event(kX)}
        << QStringList{q(kZ, "L"), q(kY, "M")} << kClearEvent;
    // The string holds the clear notification's text, but only an OID value replaces the
    // remembered one. X is therefore set under the earlier set.
    QTest::newRow("snmpTrapOID.0 as a string is not an OID")
        << Bindings{setIt} << Bindings{{kSnmpTrapOid, fake::Octets(kClearEvent)}, event(kX)}
        << QStringList{q(kX, "N")} << kSetEvent;
    QTest::newRow("the notification itself is never an event")
        << Bindings{} << Bindings{setIt} << QStringList{} << kSetEvent;
    QTest::newRow("several events: the last on top")
        << Bindings{} << Bindings{setIt, event(kX), event(kY), event(kZ)}
        << QStringList{q(kZ, "L"), q(kY, "M"), q(kX, "N")} << kSetEvent;
    // The last binding is named X but carries an OID that no item has, so it adds no row. Matching
    // by name would have shown N here.
    QTest::newRow("any OID value is offered, by its value")
        << Bindings{}
        << Bindings{setIt,
                    {"1.3.6.1.6.3.1.1.4.3.0", fake::Oid("1.3.6.1.4.1.476.1.42.3.3")},
                    {kX, fake::Oid("1.3.6.1.4.1.99")}}
        << QStringList{q("1.3.6.1.4.1.476.1.42.3.3", "Enterprise")} << kSetEvent;
    QTest::newRow("values of other syntaxes are ignored")
        << Bindings{}
        << Bindings{setIt,
                    {kX, fake::Octets(kX)},
                    {kY, fake::Integer(1)},
                    {kZ, fake::Syntax(SNMP_SYNTAX_NOSUCHOBJECT)},
                    {kX, fake::Null()}}
        << QStringList{} << kSetEvent;
    QTest::newRow("clearing what is not active changes nothing")
        << Bindings{setIt, event(kX)} << Bindings{clearIt, event(kY), event(kZ)}
        << QStringList{q(kX, "N")} << kClearEvent;
    // The old set notification does not survive either: the remembered value becomes empty, so Y
    // is not added, while X stays as it was.
    QTest::newRow("a value too long for the field is kept as nothing")
        << Bindings{setIt, event(kX)}
        << Bindings{{kSnmpTrapOid, fake::Oid(kSetEvent + std::string(".") + LongOid(10))},
                    event(kY)}
        << QStringList{q(kX, "N")} << "";
    // The loop adds two characters a time, so it lands on 127 only from an odd length. The three
    // characters of ".11" shift the start from even to odd; the next string starts without them
    // and lands on 128.
    std::string longest = std::string(kSetEvent) + ".11";
    while (longest.size() < 127) {
        longest += ".1";
    }
    QTest::newRow("a value of 127 characters is kept")
        << Bindings{} << Bindings{{kSnmpTrapOid, fake::Oid(longest)}, event(kY)} << QStringList{}
        << QString::fromStdString(longest);
    std::string tooLong = kSetEvent;
    while (tooLong.size() < 128) {
        tooLong += ".1";
    }
    // With the row before, this fixes the limit: 127 characters are kept whole, 128 leave the
    // remembered value empty. Nothing is cut to fit, as a shortened OID could name something else.
    QTest::newRow("a value of 128 characters is kept as nothing")
        << Bindings{setIt, event(kX)} << Bindings{{kSnmpTrapOid, fake::Oid(tooLong)}, event(kY)}
        << QStringList{q(kX, "N")} << "";
    // Unlike a value that is merely too long for the field, one that cannot be turned into text
    // leaves the remembered set in place, so Y is still added. The last binding shows the same for
    // an event value.
    QTest::newRow("a value without text is passed over")
        << Bindings{setIt, event(kX)}
        << Bindings{{kSnmpTrapOid, fake::Oid(LongOid(100))},
                    event(kY),
                    {"1.3.6.1.2.1.1.1.0", fake::Oid(LongOid(100))}}
        << QStringList{q(kY, "M"), q(kX, "N")} << kSetEvent;
    // The value X is a good OID, yet it is passed over together with its unreadable name. Reading
    // goes on with the next binding, so Y is set.
    QTest::newRow("a name without text is passed over")
        << Bindings{setIt} << Bindings{{LongOid(100), fake::Oid(kX)}, event(kY)}
        << QStringList{q(kY, "M")} << kSetEvent;
}

void TrapInterpretationTest::edgeCases() {
    QFETCH(Bindings, first);
    QFETCH(Bindings, second);
    QFETCH(QStringList, events);
    QFETCH(QString, trapOid);
    DialogFixture f;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        d.Load(f.Mib(kMib));
        // Two separate traps in two ticks. An empty list is still sent, as a trap without
        // bindings.
        for (const Bindings& bindings : {first, second}) {
            fake::Message trap;
            trap.type = SNMP_PDU_TRAP;
            trap.bindings = bindings;
            Deliver(d, trap);
        }
        QStringList shown;
        for (const std::string& row : d.Events()) {
            shown << QString::fromStdString(row);
        }
        QCOMPARE(shown, events);
        QCOMPARE(QString::fromStdString(d.TrapOid()), trapOid);
    });
}

void TrapInterpretationTest::trapsBeforeAnyFileChangeOnlyTheRememberedOid() {
    DialogFixture f;
    f.Run([&](AgentMonitorDlgTestAccess& d) {
        // Without a loaded file there is no alarm to set or clear, but the notification is still
        // remembered.
        Deliver(d, Trap(kSetEvent, {kX}));
        Deliver(d, Trap(kClearEvent, {kX}));
        QVERIFY(d.Events().empty());
        QCOMPARE(d.TrapOid(), std::string(kClearEvent));
        // It is kept across a load, so a trap without snmpTrapOID.0 after it is read under it.
        d.Load(f.Mib(kMib));
        Deliver(d, Trap(kSetEvent, {kX}));
        fake::Message bare;
        bare.type = SNMP_PDU_TRAP;
        // Carries no snmpTrapOID.0, so Y is read under the set notification of the trap just
        // before it and goes on top of X.
        bare.bindings = {{kY, fake::Oid(kY)}};
        Deliver(d, bare);
        QCOMPARE(d.Events(), (std::vector<std::string>{Row(kY, "M"), Row(kX, "N")}));
    });
}

void TrapInterpretationTest::aStormWhileTheReaderShowsABoxIsShownWhole() {
    DialogFixture f;
    CAgentMonitorDlg dialog;
    RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
        // The blank line ends the load with a box once the three TRAP items are in.
        const std::string mib =
            std::string("TRAP,") + kX + ",N\nTRAP," + kY + ",M\nTRAP," + kZ + ",L\n\n";
        // While the box is open the clock goes on: a burst of set and clear
        // traps, taken by one tick, rebuilds the list then and there.
        std::vector<std::string> shownWhileOpen;
        const char* alarms[] = {kX, kY, kZ};
        const char* names[] = {"N", "M", "L"};
        std::vector<int> active; // newest first
        BoxRecorder box([&](const char*) {
            for (int j = 1; j <= 500; ++j) {
                // Trailing zero bits pick the alarm: odd j gives X, 2, 6, 10 and so on give Y,
                // multiples of 4 give Z. The min is needed from j = 8 on, where three zeros would
                // index past the three alarms.
                const int a = std::min(std::countr_zero(static_cast<unsigned>(j)), 2);
                const auto at = std::find(active.begin(), active.end(), a);
                // Sets an alarm that is off and clears one that is on, so each of the 500 traps
                // changes the table. X is switched 250 times and ends off; Y and Z are switched
                // 125 times each and end on, Z last, so Z stands above Y.
                fake::Queue(Trap(at == active.end() ? kSetEvent : kClearEvent, {alarms[a]}));
                if (at == active.end()) {
                    active.insert(active.begin(), a);
                } else {
                    active.erase(at);
                }
            }
            d.Tick();
            // Keeps the event loop running until the queue is empty or the wait runs out. On
            // failure it returns from the callback, and the list copied below stays empty and
            // fails its comparison.
            QTRY_COMPARE(fake::Queued(), std::size_t{0});
            shownWhileOpen = d.Events();
        });
        // The box opens inside this call, so the callback has run and filled both `active` and
        // `shownWhileOpen` by the time Load returns.
        d.Load(f.Mib(mib));
        std::vector<std::string> expected;
        for (const int a : active) {
            expected.push_back(Row(alarms[a], names[a]));
        }
        // Two empty lists would compare equal, so the burst has to end with alarms still active
        // for the comparisons to mean anything.
        QVERIFY(!expected.empty());
        QCOMPARE(shownWhileOpen, expected);
        QCOMPARE(d.Events(), expected); // the load's own rebuild shows the same table
        QCOMPARE(box.Texts(), std::vector<std::string>{"MODE cann't be empty at line 5"});
    });
}

QTEST_MAIN(TrapInterpretationTest)
#include "TrapInterpretationTest.moc"

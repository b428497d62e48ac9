// The rules that read a trap's bindings: which notification a remembered
// snmpTrapOID.0 value names (exact text only), and why a set or a clear that
// changed nothing changed nothing.
#include "events/TrapRules.h"
#include "tests/support/MibLoad.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TrapRulesTest, NotificationsAreNamedByTheirExactText) {
    struct Case {
        const char* trapOid;
        events::Notification expected;
    };
    const Case cases[] = {
        {"1.3.6.1.4.1.476.1.42.3.3.0.1", events::Notification::SetEvent},
        {"1.3.6.1.4.1.476.1.42.3.3.0.2", events::Notification::ClearEvent},
        {"1.3.6.1.4.1.476.1.42.3.3.0.3", events::Notification::Other},
        {"1.3.6.1.4.1.476.1.42.3.3.0.10", events::Notification::Other},
        {"1.3.6.1.4.1.476.1.42.3.3.0.01", events::Notification::Other},
        {".1.3.6.1.4.1.476.1.42.3.3.0.1", events::Notification::Other},
        {"1.3.6.1.4.1.476.1.42.3.3.0", events::Notification::Other},
        {"", events::Notification::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trapOid);
        EXPECT_EQ(events::NotificationOf(c.trapOid), c.expected);
    }
    EXPECT_TRUE(events::IsSnmpTrapOid("1.3.6.1.6.3.1.1.4.1.0"));
    for (const char* other : {"1.3.6.1.6.3.1.1.4.1", "1.3.6.1.6.3.1.1.4.1.0.0", "1.3.6.1.2.1.1.3.0",
                              ".1.3.6.1.6.3.1.1.4.1.0", ""}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(events::IsSnmpTrapOid(other));
    }
}

class TrapFactsTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<CMibConfig> config = std::make_unique<CMibConfig>();
};

// An active alarm keeps the name it was switched on with; a configured one
// that is not active reads its TRAP item's name (the first of equal OIDs);
// an OID of no TRAP item has neither.
TEST_F(TrapFactsTest, FactsAndTheStepsOfARefusal) {
    LoadText(*config, dir, "TRAP,A,alpha\nTRAP,B,beta\nTRAP,B,second beta\nGET,C,gamma,1,u\n");
    ASSERT_TRUE(config->AddEvent("A"));

    struct Case {
        const char* oid;
        bool active;
        bool configured;
        const char* name;
        watch::TrapStep refusedSet;
        watch::TrapStep refusedClear;
    };
    const Case cases[] = {
        {"A", true, true, "alpha", watch::TrapStep::AlreadyActive, watch::TrapStep::NotActive},
        {"B", false, true, "beta", watch::TrapStep::TableFull, watch::TrapStep::NotActive},
        {"C", false, false, "", watch::TrapStep::NoSuchAlarm, watch::TrapStep::NoSuchAlarm},
        {"a", false, false, "", watch::TrapStep::NoSuchAlarm, watch::TrapStep::NoSuchAlarm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oid);
        const events::EventFacts facts = events::LookUp(*config, c.oid);
        EXPECT_EQ(facts.active, c.active);
        EXPECT_EQ(facts.configured, c.configured);
        EXPECT_STREQ(facts.name, c.name);
        EXPECT_EQ(events::RefusedSet(facts), c.refusedSet);
        EXPECT_EQ(events::RefusedClear(facts), c.refusedClear);
    }
}

} // namespace

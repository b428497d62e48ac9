// The active-event table: newest first, freed slots reused first, refusals
// that change nothing, exact OID comparison.
#include "tests/support/MibLoad.h"
#include "tests/support/MibSamples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class EventTableTest : public ::testing::Test {
protected:
    void Load(const std::string& text) { LoadText(*config, dir, text); }

    // OIDs of the active list, newest first, read through GetEvent.
    std::vector<std::string> Active() {
        std::vector<std::string> oids;
        EventSlot slot{};
        for (int n = 0; config->GetEvent(n, &slot); ++n) {
            oids.emplace_back(slot.oid);
        }
        EXPECT_EQ(static_cast<int>(oids.size()), config->GetEventCount());
        return oids;
    }

    // A slot's `next` names the slot of the event after it on the active list.
    int NextOf(int position) {
        EventSlot slot{};
        EXPECT_TRUE(config->GetEvent(position, &slot));
        return slot.next;
    }

    TempDir dir;
    std::unique_ptr<CMibConfig> config = std::make_unique<CMibConfig>();
};

using Oids = std::vector<std::string>;

TEST_F(EventTableTest, NewTableIsEmptyAndRefusesEverything) {
    EXPECT_EQ(config->GetEventCount(), 0);
    EventSlot untouched;
    std::memset(&untouched, 'q', sizeof untouched);
    const EventSlot before = untouched;
    for (int n : {0, -1, 1, 99}) {
        EXPECT_FALSE(config->GetEvent(n, &untouched));
    }
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
    EXPECT_FALSE(config->AddEvent("1.3.6.1.6.3.1.1.5.3")); // no MIB file loaded
    EXPECT_FALSE(config->RemoveEvent("1.3.6.1.6.3.1.1.5.3"));
    EXPECT_FALSE(config->AddEvent(nullptr));
    EXPECT_FALSE(config->RemoveEvent(nullptr));
    EXPECT_EQ(config->GetEventCount(), 0);
}

TEST_F(EventTableTest, NewestFirstAndFreedSlotTakenByTheNextEvent) {
    Load("TRAP,A,alpha\nTRAP,B,beta\nTRAP,C,gamma\nTRAP,D,delta\nTRAP,E,epsilon\n");
    ASSERT_TRUE(config->AddEvent("A"));
    ASSERT_TRUE(config->AddEvent("B"));
    ASSERT_TRUE(config->AddEvent("C"));
    EXPECT_EQ(Active(), (Oids{"C", "B", "A"}));
    EXPECT_EQ(NextOf(2), -1);
    const int slotOfA = NextOf(1);
    const int slotOfB = NextOf(0);
    EXPECT_EQ(slotOfA, 0); // an emptied table hands out slot 0 first
    EXPECT_EQ(slotOfB, 1);

    ASSERT_TRUE(config->RemoveEvent("B"));
    EXPECT_EQ(Active(), (Oids{"C", "A"}));
    ASSERT_TRUE(config->AddEvent("D"));
    EXPECT_EQ(Active(), (Oids{"D", "C", "A"}));
    ASSERT_TRUE(config->AddEvent("E"));
    EXPECT_EQ(NextOf(0), slotOfB) << "D took B's slot";

    EventSlot top{};
    ASSERT_TRUE(config->GetEvent(1, &top));
    EXPECT_STREQ(top.oid, "D");
    EXPECT_STREQ(top.name, "delta");
}

// The look-up by OID that watchers use finds exactly the events GetEvent
// lists, the slot itself, and nothing once it is removed.
TEST_F(EventTableTest, FindActiveEventSeesWhatGetEventLists) {
    Load("TRAP,A,alpha\nTRAP,B,beta\nTRAP,C,gamma\n");
    ASSERT_TRUE(config->AddEvent("A"));
    ASSERT_TRUE(config->AddEvent("B"));
    ASSERT_TRUE(config->AddEvent("C"));
    ASSERT_TRUE(config->RemoveEvent("B")); // the middle of the chain
    for (const char* oid : {"A", "C"}) {
        SCOPED_TRACE(oid);
        const EventSlot* found = config->FindActiveEvent(oid);
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->oid, oid);
        EXPECT_STREQ(found->name, *oid == 'A' ? "alpha" : "gamma");
    }
    for (const char* oid : {"B", "a", "", "AB"}) {
        SCOPED_TRACE(oid);
        EXPECT_EQ(config->FindActiveEvent(oid), nullptr);
    }
    EXPECT_EQ(config->FindActiveEvent(nullptr), nullptr);
}

TEST_F(EventTableTest, FreedSlotsAreReusedLastFreedFirst) {
    Load(ManyRecords("TRAP", 6));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(config->AddEvent(("1." + std::to_string(i)).c_str()));
    }
    // Active: 1.3 (slot 3), 1.2 (slot 2), 1.1 (slot 1), 1.0 (slot 0).
    ASSERT_TRUE(config->RemoveEvent("1.1")); // middle of the list
    ASSERT_TRUE(config->RemoveEvent("1.3")); // head of the list
    EXPECT_EQ(Active(), (Oids{"1.2", "1.0"}));
    ASSERT_TRUE(config->AddEvent("1.4"));
    ASSERT_TRUE(config->AddEvent("1.5"));
    ASSERT_TRUE(config->AddEvent("1.1"));
    EXPECT_EQ(Active(), (Oids{"1.1", "1.5", "1.4", "1.2", "1.0"}));
    EXPECT_EQ(NextOf(1), 3); // 1.4 took slot 3, freed last
    EXPECT_EQ(NextOf(0), 1); // 1.5 took slot 1, freed before it
    EXPECT_EQ(NextOf(2), 2); // 1.2 kept its slot
    EXPECT_EQ(NextOf(3), 0);
}

TEST_F(EventTableTest, RefusalsChangeNothing) {
    Load("TRAP,A,alpha\nTRAP,B,beta\nTRAP, C,blank before\nTRAP,1.02,leading zero\n");
    ASSERT_TRUE(config->AddEvent("A"));
    ASSERT_TRUE(config->AddEvent("B"));
    const char* refused[] = {
        "A",   // already active: not moved to the top either
        "B",   // already active
        "C",   // the item's OID has a blank before it
        " C ", // nor does a blank after match
        "1.2", // no numeric normalisation
        "a",   // case counts
        "",
    };
    for (const char* oid : refused) {
        SCOPED_TRACE(oid);
        EXPECT_FALSE(config->AddEvent(oid));
        EXPECT_EQ(Active(), (Oids{"B", "A"}));
    }
    EXPECT_FALSE(config->RemoveEvent("C"));
    EXPECT_FALSE(config->RemoveEvent(" C"));
    EXPECT_EQ(Active(), (Oids{"B", "A"}));
    EXPECT_TRUE(config->AddEvent(" C"));
}

TEST_F(EventTableTest, FullTableRefusesAndTakesOneAgainAfterARemoval) {
    Load(ManyRecords("TRAP", 100));
    ASSERT_EQ(config->GetTrapCount(), 100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(config->AddEvent(("1." + std::to_string(i)).c_str())) << i;
    }
    EXPECT_EQ(config->GetEventCount(), 100);
    EXPECT_FALSE(config->AddEvent("1.50"));
    EXPECT_FALSE(config->AddEvent("1.100"));
    EXPECT_EQ(config->GetEventCount(), 100);
    EventSlot last{};
    ASSERT_TRUE(config->GetEvent(99, &last));
    EXPECT_STREQ(last.oid, "1.0");
    EXPECT_EQ(last.next, -1);
    EXPECT_FALSE(config->GetEvent(100, &last));

    ASSERT_TRUE(config->RemoveEvent("1.0"));
    EXPECT_EQ(config->GetEventCount(), 99);
    EXPECT_TRUE(config->AddEvent("1.0"));
    EXPECT_EQ(config->GetEventCount(), 100);
}

TEST_F(EventTableTest, NameComesFromTheFirstItemWithTheOid) {
    Load("TRAP,X,first %s\nTRAP,X,second\n");
    ASSERT_TRUE(config->AddEvent("X"));
    EventSlot slot{};
    ASSERT_TRUE(config->GetEvent(0, &slot));
    EXPECT_STREQ(slot.name, "first %s");
}

// TRAP items are found by their OID through an index: every item of a file
// with the most the loader takes (whose OIDs share long prefixes, so slots
// collide), the first of duplicates, nothing for a near miss, and after a
// load that ends at a broken record only what came before it.
TEST_F(EventTableTest, EveryTrapItemIsFoundByItsOidAndNothingElse) {
    Load(ManyRecords("TRAP", 99) + "TRAP,1.5,duplicate\n");
    for (int i = 0; i < 99; ++i) {
        const std::string oid = "1." + std::to_string(i);
        SCOPED_TRACE(oid);
        const MibItem* item = config->FindTrapItem(oid.c_str());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->oid, oid);
        EXPECT_EQ(item->name, "n" + std::to_string(i));
        EXPECT_TRUE(config->AddEvent(oid.c_str()));
    }
    for (const char* miss : {"1.99", "1.", "1", "1.1.0", "", "01.1", "1.1 "}) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(config->FindTrapItem(miss), nullptr);
        EXPECT_FALSE(config->AddEvent(miss));
    }
    EXPECT_EQ(config->FindTrapItem(nullptr), nullptr);

    Load("TRAP,A,alpha\nTRAP,,nothing\nTRAP,C,gamma\n"); // an empty OID ends the load
    ASSERT_NE(config->FindTrapItem("A"), nullptr);
    EXPECT_STREQ(config->FindTrapItem("A")->name, "alpha");
    EXPECT_EQ(config->FindTrapItem("C"), nullptr);
    EXPECT_EQ(config->FindTrapItem("1.5"), nullptr) << "the file before is gone";
}

TEST_F(EventTableTest, RemovingTheOnlyEventEmptiesTheTable) {
    Load("TRAP,A,alpha\n");
    ASSERT_TRUE(config->AddEvent("A"));
    EXPECT_TRUE(config->RemoveEvent("A"));
    EXPECT_FALSE(config->RemoveEvent("A"));
    EXPECT_EQ(config->GetEventCount(), 0);
    EXPECT_EQ(Active(), Oids{});
    EXPECT_TRUE(config->AddEvent("A"));
    EXPECT_EQ(NextOf(0), -1);
}

TEST_F(EventTableTest, ResetEmptiesTheTableAndRestoresSlotOrder) {
    Load(ManyRecords("TRAP", 3));
    ASSERT_TRUE(config->AddEvent("1.0"));
    ASSERT_TRUE(config->AddEvent("1.1"));
    ASSERT_TRUE(config->AddEvent("1.2"));
    ASSERT_TRUE(config->RemoveEvent("1.1")); // the free list now starts at slot 1
    config->ResetEvents();
    EXPECT_EQ(Active(), Oids{});
    ASSERT_TRUE(config->AddEvent("1.2"));
    ASSERT_TRUE(config->AddEvent("1.1"));
    EXPECT_EQ(NextOf(0), 0) << "after a reset the first event takes slot 0";
}

} // namespace

// The store's accessors: counts and copies of whole records.
#include "tests/support/MibLoad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Sets the whole object, padding included, so that SameBytes can compare raw memory and notice a
// write to any field.
MibItem Filled(char fill) {
    MibItem item;
    std::memset(&item, fill, sizeof item);
    return item;
}

bool SameBytes(const MibItem& a, const MibItem& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(MibConfigTest, NewStoreHasNoItems) {
    auto config = std::make_unique<CMibConfig>();
    EXPECT_EQ(config->GetItemCount(), 0);
    EXPECT_EQ(config->GetTrapCount(), 0);
    MibItem out = Filled('q');
    // Even index 0 is refused while the store is empty, and a refused call must leave the caller's
    // record as it was.
    EXPECT_FALSE(config->GetItem(0, out));
    EXPECT_TRUE(SameBytes(out, Filled('q')));
}

TEST(MibConfigTest, GetItemCopiesValidRecordsAndRefusesOthers) {
    TempDir dir;
    auto config = std::make_unique<CMibConfig>();
    ASSERT_TRUE(LoadText(*config, dir, "GET,1.2,first,10,kB\nGET,1.3,second,-2,%\nTRAP,9,t\n")
                    .boxes.empty());
    // GET and TRAP records are counted apart: three lines are loaded, two of them GET.
    ASSERT_EQ(config->GetItemCount(), 2);

    MibItem out = Filled('q');
    ASSERT_TRUE(config->GetItem(1, out));
    EXPECT_STREQ(out.oid, "1.3");
    EXPECT_STREQ(out.name, "second");
    // The text -2 comes back as 65536 - 2 = 65534.
    EXPECT_EQ(out.scale, 65534);
    EXPECT_STREQ(out.unit, "%");

    // The valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int index : {2, -1, 100, 1000}) {
        SCOPED_TRACE(index);
        MibItem untouched = Filled('q');
        EXPECT_FALSE(config->GetItem(index, untouched));
        EXPECT_TRUE(SameBytes(untouched, Filled('q')));
    }
    EXPECT_EQ(config->GetTrapItemForListing(1), nullptr);
    EXPECT_EQ(config->GetTrapItemForListing(-1), nullptr);
}

TEST(MibConfigTest, SecondLoadReplacesTheFirst) {
    TempDir dir;
    auto config = std::make_unique<CMibConfig>();
    LoadText(*config, dir, "GET,1,a,1,u\nGET,2,b,1,u\nTRAP,3,c\n");
    // Holds fewer records than the first load, so a leftover GET or TRAP record would show.
    LoadText(*config, dir, "GET,9,z,5,y\n");
    EXPECT_EQ(GetRecords(*config), (std::vector<Record>{{"9", "z", 5, "y"}}));
    EXPECT_TRUE(TrapRecords(*config).empty());
}

} // namespace

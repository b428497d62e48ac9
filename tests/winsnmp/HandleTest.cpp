// Handles: checked on every call, freed once, released by SnmpClose and
// SnmpCleanup; what SnmpGetVb hands out stays the list's.
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"
#include "tests/support/Loopback.h"
#include "tests/winsnmp/LayerCalls.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using winsnmp::test::MakeContext;
using winsnmp::test::MakeNullBinding;

// Gives each test a freshly started layer with one open session, and cleans up afterwards whatever
// handles the test left behind.
class Handles : public testing::Test {
protected:
    void SetUp() override {
        // Never the well-known ports: a registration that went through by
        // mistake would take port 162 of this machine.
        SnmpConfigurePorts({kit::FreeUdpPort(), kit::FreeUdpPort()});
        ASSERT_EQ(SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr), SNMPAPI_SUCCESS);
        session = SnmpOpen(nullptr, 0);
        ASSERT_NE(session, 0u);
    }
    void TearDown() override {
        SnmpCleanup();
        // Replaces the two ports picked in SetUp, so that they do not stay configured after the
        // test.
        SnmpConfigurePorts({});
    }

    HSNMP_CONTEXT context(const std::string& text) { return MakeContext(session, text); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
    // caller therefore receives 0 and has to cope with it.
    HSNMP_VBL nullBinding(const char* oidText) {
        const HSNMP_VBL vbl = MakeNullBinding(session, oidText);
        EXPECT_NE(vbl, 0u) << oidText;
        return vbl;
    }

    HSNMP_SESSION session = 0;
};

// Makes one handle of each kind and passes it to the wrong calls, then tries invented numbers,
// then frees each handle twice. The handles must survive the first two stages, or the successful
// frees in the third would fail.
TEST_F(Handles, FreedForeignAndMadeUpHandlesAreRefused) {
    const HSNMP_ENTITY entity = SnmpStrToEntity(session, "127.0.0.1");
    const HSNMP_CONTEXT ctx = context("public");
    const HSNMP_VBL vbl = nullBinding("1.3.6.1.2.1.1.3.0");
    const HSNMP_PDU pdu = SnmpCreatePdu(session, SNMP_PDU_GET, 1000, 0, 0, vbl);
    ASSERT_NE(entity, 0u);
    ASSERT_NE(ctx, 0u);
    ASSERT_NE(vbl, 0u);
    ASSERT_NE(pdu, 0u);

    // A handle of one kind is no handle of another.
    EXPECT_EQ(SnmpFreeContext(entity), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeEntity(ctx), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeVbl(pdu), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreePdu(vbl), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpClose(entity), SNMPAPI_FAILURE);
    // A positive check: the entity was just passed to SnmpFreeContext and SnmpClose, and it must
    // still be live and usable.
    EXPECT_EQ(SnmpSetTimeout(entity, 100), SNMPAPI_SUCCESS) << "the refusals changed nothing";

    // The last two values are close to a live handle: one is its successor, the other differs in a
    // single bit. Since the context is created right after the entity, plain consecutive numbering
    // would make entity + 1 a valid context and fail this loop.
    for (const std::uint32_t madeUp : {0u, 1u, 0xFFFFFFFFu, entity + 1, entity ^ 0x1000u}) {
        SCOPED_TRACE(madeUp);
        EXPECT_EQ(SnmpFreeEntity(madeUp), SNMPAPI_FAILURE);
        EXPECT_EQ(SnmpFreeContext(madeUp), SNMPAPI_FAILURE);
        EXPECT_EQ(SnmpFreeVbl(madeUp), SNMPAPI_FAILURE);
        EXPECT_EQ(SnmpFreePdu(madeUp), SNMPAPI_FAILURE);
        EXPECT_EQ(SnmpCountVbl(madeUp), 0u);
        EXPECT_EQ(SnmpSetRetry(madeUp, 0), SNMPAPI_FAILURE);
        if (madeUp != 0) { // 0 is "no list": an empty PDU
            EXPECT_EQ(SnmpCreatePdu(session, SNMP_PDU_GET, 1, 0, 0, madeUp), 0u);
        }
    }

    // The first free must succeed and the second must fail, for each of the four kinds. The list
    // is still there to be freed after the PDU, so freeing a PDU does not take along the list it
    // was made from.
    EXPECT_EQ(SnmpFreePdu(pdu), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpFreePdu(pdu), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeVbl(vbl), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpFreeVbl(vbl), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeContext(ctx), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpFreeContext(ctx), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeEntity(entity), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpFreeEntity(entity), SNMPAPI_FAILURE);

    // Freed handles stay refused even when their slot is taken again.
    smiOID name{};
    smiVALUE value{};
    // A count of 0 is also what an empty list gives, so SnmpGetVb is asked as well: it reports the
    // stale list as a failure.
    EXPECT_EQ(SnmpCountVbl(vbl), 0u);
    EXPECT_EQ(SnmpGetVb(vbl, 1, &name, &value), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpGetPduData(pdu, nullptr, nullptr, nullptr, nullptr, nullptr), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpSetTimeout(entity, 100), SNMPAPI_FAILURE);
    // The same address gives a new handle value. Freeing the old value must fail and leave the new
    // entity alone, which the last line shows by freeing it successfully.
    const HSNMP_ENTITY again = SnmpStrToEntity(session, "127.0.0.1");
    EXPECT_NE(again, entity);
    EXPECT_EQ(SnmpFreeEntity(entity), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeEntity(again), SNMPAPI_SUCCESS);
}

// Creates entities until the first 0 comes back. The test fixes a range rather than an exact
// capacity: between 1000 and 4999 entities must fit before creation is refused.
TEST_F(Handles, TheTableIsBoundedAndRecovers) {
    std::vector<HSNMP_ENTITY> made;
    for (int i = 0; i < 5000; ++i) {
        const HSNMP_ENTITY e = SnmpStrToEntity(session, "127.0.0.1");
        if (e == 0) {
            break;
        }
        made.push_back(e);
    }
    EXPECT_LT(made.size(), 5000u) << "creation must stop somewhere";
    EXPECT_GE(made.size(), 1000u);
    // With the table full, freeing one entity must make room for exactly the kind of call that
    // just failed. The new handle still has to differ from the freed one, so that an old copy
    // cannot reach the new entity.
    ASSERT_EQ(SnmpFreeEntity(made.back()), SNMPAPI_SUCCESS);
    const HSNMP_ENTITY reused = SnmpStrToEntity(session, "127.0.0.1");
    EXPECT_NE(reused, 0u);
    EXPECT_NE(reused, made.back());
}

// Fills one session with a handle of each kind and a second session with an entity, to show that
// closing the first reaches all of its own handles and none of the other's.
TEST_F(Handles, SnmpCloseReleasesItsSessionOnly) {
    const HSNMP_SESSION other = SnmpOpen(nullptr, 0);
    ASSERT_NE(other, 0u);
    const HSNMP_ENTITY mine = SnmpStrToEntity(session, "127.0.0.1");
    const HSNMP_CONTEXT myContext = context("a");
    const HSNMP_VBL myVbl = nullBinding("1.3.6");
    const HSNMP_PDU myPdu = SnmpCreatePdu(session, SNMP_PDU_GET, 1, 0, 0, myVbl);
    const HSNMP_ENTITY theirs = SnmpStrToEntity(other, "127.0.0.1");
    ASSERT_NE(myPdu, 0u);
    ASSERT_NE(theirs, 0u);

    // No handle was freed one by one before this call, so the refusals below can come only from
    // the close. The session handle itself is dead too: it can neither be closed again nor be used
    // to create an entity.
    EXPECT_EQ(SnmpClose(session), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpClose(session), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeEntity(mine), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeContext(myContext), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeVbl(myVbl), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreePdu(myPdu), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpStrToEntity(session, "127.0.0.1"), 0u);
    EXPECT_EQ(SnmpFreeEntity(theirs), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpClose(other), SNMPAPI_SUCCESS);
}

TEST_F(Handles, SnmpCleanupReleasesEverythingAndEndsTheService) {
    const HSNMP_ENTITY entity = SnmpStrToEntity(session, "127.0.0.1");
    smiOID oid{};
    ASSERT_EQ(SnmpStrToOid("1.3.6.1", &oid), 4u);
    ASSERT_EQ(SnmpCleanup(), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpFreeEntity(entity), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpClose(session), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_OID, &oid), SNMPAPI_FAILURE) << "already released";
    EXPECT_EQ(SnmpOpen(nullptr, 0), 0u) << "no session without SnmpStartup";
    EXPECT_EQ(SnmpSetTranslateMode(SNMPAPI_UNTRANSLATED_V2), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpCleanup(), SNMPAPI_SUCCESS) << "a second cleanup is harmless";

    // Restarts the service inside the test to show that cleanup is not final, and that handles
    // from before it are not revived by the new start.
    ASSERT_EQ(SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr), SNMPAPI_SUCCESS);
    session = SnmpOpen(nullptr, 0);
    EXPECT_NE(session, 0u);
    EXPECT_EQ(SnmpFreeEntity(entity), SNMPAPI_FAILURE) << "old handles stay dead after a restart";
}

TEST_F(Handles, DescriptorsAreFreedOnceAndOnlyOurs) {
    smiOID oid{};
    ASSERT_EQ(SnmpStrToOid("1.3.6.1", &oid), 4u);
    // Keeps the old pointer. The successful free below clears only the descriptor it is given, so
    // this copy is what tests a second free of the same memory with a pointer that is not null.
    smiOID copy = oid;
    // A syntax that does not match the descriptor is refused without releasing anything; otherwise
    // the correct call on the next line would fail.
    EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_OCTETS, &oid), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_OID, &oid), SNMPAPI_SUCCESS);
    EXPECT_EQ(oid.ptr, nullptr);
    EXPECT_EQ(oid.len, 0u);
    EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_OID, &oid), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_OID, &copy), SNMPAPI_FAILURE) << "double free";
    // An array of the test's own, which the layer never handed out. The call must refuse it and
    // also leave the pointer as it was, since the memory still belongs to the caller.
    smiUINT32 mine[] = {1, 3};
    smiOID foreign{2, mine};
    EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_OID, &foreign), SNMPAPI_FAILURE);
    EXPECT_EQ(foreign.ptr, mine);
    EXPECT_EQ(SnmpFreeDescriptor(SNMP_SYNTAX_OID, nullptr), SNMPAPI_FAILURE);
}

// Sends one value of each syntax from a list into a PDU and back out into a new list. Source
// objects are freed along the way, so a value that was shared rather than copied would no longer
// be readable at the end.
TEST_F(Handles, BindingsComeBackAsTheyWentIn) {
    smiUINT32 nameArcs[] = {1, 3, 6, 1, 4, 1, 99999, 1, 0};
    smiOID name{9, nameArcs};
    // The zero in the middle shows that the length counts and not a terminator: all six octets
    // must come back, where string handling would stop after four.
    smiBYTE text[] = {'p', 'u', 'm', 'p', 0, 'x'};
    smiBYTE ip[] = {10, 1, 2, 3};
    smiUINT32 valueArcs[] = {1, 3, 6, 1, 4, 1, 476};
    struct Row {
        const char* name;
        smiVALUE value;
    };
    std::vector<Row> rows;
    // Builds one row: sets the syntax and lets fill write the matching union member. A row copies
    // only pointers for strings and OIDs, so the arrays above must outlive rows.
    auto add = [&](const char* label, smiUINT32 syntax, auto fill) {
        smiVALUE v{};
        v.syntax = syntax;
        fill(v);
        rows.push_back({label, v});
    };
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the smallest value
    // cannot be spelled as a plain negative literal.
    add("INTEGER", SNMP_SYNTAX_INT, [](smiVALUE& v) { v.value.sNumber = -2147483647 - 1; });
    add("Counter32", SNMP_SYNTAX_CNTR32, [](smiVALUE& v) { v.value.uNumber = 4294967295u; });
    add("Gauge32", SNMP_SYNTAX_GAUGE32, [](smiVALUE& v) { v.value.uNumber = 7; });
    add("TimeTicks", SNMP_SYNTAX_TIMETICKS, [](smiVALUE& v) { v.value.uNumber = 123456; });
    add("UInteger32", SNMP_SYNTAX_UINT32, [](smiVALUE& v) { v.value.uNumber = 1; });
    // The two halves differ, so an exchange of high and low part would show up in the comparison.
    add("Counter64", SNMP_SYNTAX_CNTR64, [](smiVALUE& v) {
        v.value.hNumber.hipart = 0xDEADBEEF;
        v.value.hNumber.lopart = 0x01020304;
    });
    for (const smiUINT32 syntax :
         {SNMP_SYNTAX_OCTETS, SNMP_SYNTAX_BITS, SNMP_SYNTAX_OPAQUE, SNMP_SYNTAX_NSAPADDR}) {
        add("octets", syntax, [&](smiVALUE& v) { v.value.string = {sizeof text, text}; });
    }
    add("IpAddress", SNMP_SYNTAX_IPADDR, [&](smiVALUE& v) { v.value.string = {4, ip}; });
    add("OID", SNMP_SYNTAX_OID, [&](smiVALUE& v) { v.value.oid = {7, valueArcs}; });
    // These syntaxes carry no content. Only the syntax itself is compared for them, and they end
    // in the default case of the switch below.
    for (const smiUINT32 syntax : {SNMP_SYNTAX_NULL, SNMP_SYNTAX_NOSUCHOBJECT,
                                   SNMP_SYNTAX_NOSUCHINSTANCE, SNMP_SYNTAX_ENDOFMIBVIEW}) {
        add("empty", syntax, [](smiVALUE&) {});
    }
    for (Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << " " << row.value.syntax);
        const HSNMP_VBL vbl = SnmpCreateVbl(session, &name, &row.value);
        ASSERT_NE(vbl, 0u);
        const HSNMP_PDU pdu = SnmpCreatePdu(session, SNMP_PDU_GET, 1000, 0, 0, vbl);
        ASSERT_NE(pdu, 0u);
        // The list is freed before the PDU is read, and the PDU before the list taken from it.
        // This order is the point of the test: moved to the end, the two frees would prove nothing
        // about copies.
        ASSERT_EQ(SnmpFreeVbl(vbl), SNMPAPI_SUCCESS) << "the PDU keeps its own copy";
        HSNMP_VBL list = 0;
        smiINT type = 0;
        smiINT32 id = 0;
        ASSERT_EQ(SnmpGetPduData(pdu, &type, &id, nullptr, nullptr, &list), SNMPAPI_SUCCESS);
        ASSERT_EQ(SnmpFreePdu(pdu), SNMPAPI_SUCCESS) << "the list handed out is the caller's";
        EXPECT_EQ(type, SNMP_PDU_GET);
        EXPECT_EQ(id, 1000);
        ASSERT_EQ(SnmpCountVbl(list), 1u);
        smiOID gotName{};
        smiVALUE got{};
        ASSERT_EQ(SnmpGetVb(list, 1, &gotName, &got), SNMPAPI_SUCCESS);
        // Positions count from 1, so with one binding both 0 and 2 lie outside the list.
        EXPECT_EQ(SnmpGetVb(list, 0, &gotName, &got), SNMPAPI_FAILURE);
        EXPECT_EQ(SnmpGetVb(list, 2, &gotName, &got), SNMPAPI_FAILURE);
        // Read again after the two refusals, so the checks below rest on the output of a
        // successful call, and the refusals are shown not to have harmed the list.
        ASSERT_EQ(SnmpGetVb(list, 1, &gotName, &got), SNMPAPI_SUCCESS);
        ASSERT_EQ(gotName.len, 9u);
        EXPECT_EQ(std::memcmp(gotName.ptr, nameArcs, sizeof nameArcs), 0);
        EXPECT_NE(gotName.ptr, nameArcs) << "the list holds its own copy";
        ASSERT_EQ(got.syntax, row.value.syntax);
        const smiVALUE& in = row.value;
        // The syntax selects which union member is valid, so only that member may be compared.
        switch (got.syntax) {
        case SNMP_SYNTAX_INT:
            EXPECT_EQ(got.value.sNumber, in.value.sNumber);
            break;
        case SNMP_SYNTAX_CNTR64:
            EXPECT_EQ(got.value.hNumber.hipart, in.value.hNumber.hipart);
            EXPECT_EQ(got.value.hNumber.lopart, in.value.hNumber.lopart);
            break;
        case SNMP_SYNTAX_OID:
            ASSERT_EQ(got.value.oid.len, in.value.oid.len);
            EXPECT_EQ(std::memcmp(got.value.oid.ptr, valueArcs, sizeof valueArcs), 0);
            break;
        case SNMP_SYNTAX_OCTETS:
        case SNMP_SYNTAX_BITS:
        case SNMP_SYNTAX_OPAQUE:
        case SNMP_SYNTAX_NSAPADDR:
        case SNMP_SYNTAX_IPADDR:
            // The length is asserted before the contents, because memcmp reads that many octets
            // from both sides.
            ASSERT_EQ(got.value.string.len, in.value.string.len);
            EXPECT_EQ(std::memcmp(got.value.string.ptr, in.value.string.ptr, in.value.string.len),
                      0);
            break;
        case SNMP_SYNTAX_CNTR32:
        case SNMP_SYNTAX_GAUGE32:
        case SNMP_SYNTAX_TIMETICKS:
        case SNMP_SYNTAX_UINT32:
            EXPECT_EQ(got.value.uNumber, in.value.uNumber);
            break;
        default:
            break;
        }
        // The list came from SnmpGetPduData and belongs to the caller, so it must still be
        // freeable after its PDU is gone.
        EXPECT_EQ(SnmpFreeVbl(list), SNMPAPI_SUCCESS);
    }
}

// Spoils one thing at a time in an otherwise good call, so that a refusal points to a single rule.
// The last part shows which missing arguments are allowed and mean something empty.
TEST_F(Handles, BadBindingsAndPdusAreRefused) {
    // Larger than the longest name used below, so the 129-arc name points at real storage and is
    // refused for its length, one arc over the limit of 128. The arcs after the third are zero.
    smiUINT32 arcs[130] = {1, 3, 6};
    smiOID name{3, arcs};
    smiOID oneArc{1, arcs};
    // The first arc of an object identifier can only be 0, 1 or 2.
    smiUINT32 badFirstArcs[] = {3, 1};
    smiOID badFirst{2, badFirstArcs};
    smiOID tooLong{129, arcs};
    smiOID noPointer{3, nullptr};
    smiBYTE three[] = {1, 2, 3};

    EXPECT_EQ(SnmpCreateVbl(session, &oneArc, nullptr), 0u);
    EXPECT_EQ(SnmpCreateVbl(session, &badFirst, nullptr), 0u);
    EXPECT_EQ(SnmpCreateVbl(session, &tooLong, nullptr), 0u);
    EXPECT_EQ(SnmpCreateVbl(session, &noPointer, nullptr), 0u);
    smiVALUE v{};
    v.syntax = SNMP_SYNTAX_IPADDR;
    // An IpAddress is exactly four octets; this one has three.
    v.value.string = {3, three};
    EXPECT_EQ(SnmpCreateVbl(session, &name, &v), 0u);
    v.syntax = SNMP_SYNTAX_OCTETS;
    v.value.string = {3, nullptr};
    EXPECT_EQ(SnmpCreateVbl(session, &name, &v), 0u);
    v.syntax = SNMP_SYNTAX_OCTETS;
    // One more than 65535, while the array behind it has three octets. The refusal therefore has
    // to come from the length, before any octet is read.
    v.value.string = {65536, three};
    EXPECT_EQ(SnmpCreateVbl(session, &name, &v), 0u);
    v.syntax = SNMP_SYNTAX_OID;
    v.value.oid = tooLong;
    EXPECT_EQ(SnmpCreateVbl(session, &name, &v), 0u);
    v.syntax = 0x99;
    EXPECT_EQ(SnmpCreateVbl(session, &name, &v), 0u);
    EXPECT_EQ(SnmpCreateVbl(0, &name, nullptr), 0u);

    // A null name is no error: it asks for an empty list, which is a live handle with a count of
    // 0.
    const HSNMP_VBL none = SnmpCreateVbl(session, nullptr, nullptr);
    ASSERT_NE(none, 0u);
    EXPECT_EQ(SnmpCountVbl(none), 0u);
    // The same name that was refused with bad values above. With no value given, the binding is
    // stored with the NULL syntax.
    const HSNMP_VBL nullValue = SnmpCreateVbl(session, &name, nullptr);
    ASSERT_NE(nullValue, 0u);
    smiOID gotName{};
    smiVALUE got{};
    ASSERT_EQ(SnmpGetVb(nullValue, 1, &gotName, &got), SNMPAPI_SUCCESS);
    EXPECT_EQ(got.syntax, SNMP_SYNTAX_NULL);
    EXPECT_EQ(SnmpGetVb(nullValue, 1, nullptr, &got), SNMPAPI_FAILURE);

    // This PDU type can be received but not created here, although the session and the list are
    // both valid.
    EXPECT_EQ(SnmpCreatePdu(session, SNMP_PDU_V1TRAP, 1, 0, 0, nullValue), 0u);
    EXPECT_EQ(SnmpCreatePdu(session, 0xA9, 1, 0, 0, nullValue), 0u);
    EXPECT_EQ(SnmpCreatePdu(0, SNMP_PDU_GET, 1, 0, 0, nullValue), 0u);
    const HSNMP_PDU empty = SnmpCreatePdu(session, SNMP_PDU_GET, 1, 0, 0, 0);
    ASSERT_NE(empty, 0u);
    HSNMP_VBL list = 0;
    ASSERT_EQ(SnmpGetPduData(empty, nullptr, nullptr, nullptr, nullptr, &list), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpCountVbl(list), 0u);
}

TEST_F(Handles, ContextsEntitiesAndSettings) {
    EXPECT_NE(context(""), 0u);
    EXPECT_NE(context(std::string(255, 'c')), 0u);
    // One octet beyond the longest community accepted, 255.
    EXPECT_EQ(context(std::string(256, 'c')), 0u);
    // The explicit length 3 keeps the zero octet and the 'b', which a plain C string would cut
    // off.
    EXPECT_NE(context(std::string("a\0b", 3)), 0u) << "any octets";
    smiOCTETS noPointer{3, nullptr};
    EXPECT_EQ(SnmpStrToContext(session, &noPointer), 0u);
    EXPECT_EQ(SnmpStrToContext(session, nullptr), 0u);
    smiOCTETS ok{0, nullptr};
    EXPECT_EQ(SnmpStrToContext(0, &ok), 0u);

    EXPECT_EQ(SnmpStrToEntity(0, "127.0.0.1"), 0u);
    EXPECT_EQ(SnmpStrToEntity(session, nullptr), 0u);
    EXPECT_EQ(SnmpStrToEntity(session, "127.0.0.1.1"), 0u);
    const HSNMP_ENTITY entity = SnmpStrToEntity(session, "0.0.0.0");
    ASSERT_NE(entity, 0u);

    EXPECT_EQ(SnmpSetTranslateMode(SNMPAPI_UNTRANSLATED_V2), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpSetTranslateMode(0), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpSetRetransmitMode(SNMPAPI_OFF), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpSetRetransmitMode(SNMPAPI_ON), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpSetTimeout(entity, 100), SNMPAPI_SUCCESS);
    EXPECT_EQ(SnmpSetRetry(entity, 0), SNMPAPI_SUCCESS);
    const HSNMP_ENTITY freed = SnmpStrToEntity(session, "127.0.0.1");
    ASSERT_EQ(SnmpFreeEntity(freed), SNMPAPI_SUCCESS);
    // Covers a handle that never existed and one that was live until just now; the same calls
    // succeeded on the live entity above.
    for (const HSNMP_ENTITY notLive : {HSNMP_ENTITY{0}, freed}) {
        SCOPED_TRACE(notLive);
        EXPECT_EQ(SnmpSetTimeout(notLive, 100), SNMPAPI_FAILURE);
        EXPECT_EQ(SnmpSetRetry(notLive, 0), SNMPAPI_FAILURE);
    }

    const HSNMP_CONTEXT ctx = context("public");
    smiUINT32 arcs[] = {1, 3};
    smiOID filter{2, arcs};
    // Each refusal is told apart by SnmpGetLastError.
    EXPECT_EQ(SnmpGetLastError(session), SNMPAPI_NOERROR);
    // From here on one argument is wrong per call, with the others valid: the filter, an entity,
    // the context, the mode and finally the session. The error code is read right after each call,
    // before the next one can replace it.
    EXPECT_EQ(SnmpRegister(session, entity, entity, ctx, &filter, SNMPAPI_ON), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpGetLastError(session), SNMPAPI_OPERATION_INVALID);
    EXPECT_EQ(SnmpRegister(session, entity, 0, ctx, nullptr, SNMPAPI_ON), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpGetLastError(session), SNMPAPI_ENTITY_INVALID);
    EXPECT_EQ(SnmpRegister(session, entity, entity, 0, nullptr, SNMPAPI_ON), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpGetLastError(session), SNMPAPI_CONTEXT_INVALID);
    EXPECT_EQ(SnmpRegister(session, entity, entity, ctx, nullptr, 2), SNMPAPI_FAILURE);
    EXPECT_EQ(SnmpGetLastError(session), SNMPAPI_MODE_INVALID);
    EXPECT_EQ(SnmpRegister(0, entity, entity, ctx, nullptr, SNMPAPI_ON), SNMPAPI_FAILURE);
    // With no valid session to store it in, the error is read back through session 0.
    EXPECT_EQ(SnmpGetLastError(0), SNMPAPI_SESSION_INVALID);
    // The registrations above were all refused because of their arguments, so none got as far as
    // opening a port and there is no failure to report.
    SnmpTrapPortFailure failure;
    EXPECT_FALSE(SnmpGetTrapPortFailure(session, failure)) << "no trap port was tried";
}

} // namespace

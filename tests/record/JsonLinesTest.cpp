// The --log file: one JSON object per line, parsed back by a JSON parser;
// its fields in a fixed order; appended to and never truncated; rotated by
// copytruncate; lines held until the flush; never a line joined to another;
// a slow reader waited for, a lasting failure reported; symbolic links; and
// what happens when it cannot be opened or written.
#include "record/JsonLines.h"
#include "record/LogText.h"
#include "record/Utf8.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// n tells entries apart: it moves the time on by n milliseconds and sets the port to 40000 + n, so
// tests recognise a line by its port (40002 is Sample(2)). The cast to 16 bits keeps that true up
// to n = 25535. `notified` false leaves the notification out, `set` false the action.
record::LogEntry Sample(int n, bool notified = true, bool set = true) {
    record::LogEntry entry;
    // Microseconds since the epoch, while the line shows milliseconds: n = 0 is written as
    // 22:13:20.123 with the last 456 dropped, and n = 1 as .124.
    entry.timeMicros = 1700000000123456 + n * 1000;
    entry.hasSource = true;
    entry.address = 0x7F000001;
    entry.port = static_cast<std::uint16_t>(40000 + n);
    entry.version = 1;
    entry.pdu = SNMP_PDU_TRAP;
    // No syntax is given here, so the binding goes out as an OCTET STRING and gets no "elapsed"
    // field, unlike the bindings added with SNMP_SYNTAX_TIMETICKS further down.
    entry.AddBinding("1.3.6.1.2.1.1.3.0", "4200");
    entry.AddBinding("1.3.6.1.6.3.1.1.4.1.0", "1.3.6.1.4.1.476.1.42.3.3.0.1");
    if (notified) {
        entry.SetNotification("1.3.6.1.4.1.476.1.42.3.3.0.1");
    }
    entry.AddBinding("1.3.6.1.4.1.476.1.42.3.4.1.1", "1.3.6.1.4.1.476.1.42.3.4.1.1");
    if (set) {
        // The quotes and the backslash in the name make any line with this action go through the
        // escaping, in "alarm" as well as in "did".
        entry.AddAction(watch::TrapStep::Set, "1.3.6.1.4.1.476.1.42.3.4.1.1", "Fan \"A\"\\1");
    }
    return entry;
}

// Splits at '\n' and drops it. An empty text gives no lines, and a last piece without a '\n'
// counts like any other, so a count alone does not show that the last line was ended.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The checks do not stop the test: after a failure the caller goes on with an empty object, and
// the message carries the line. Anything behind the closing brace is a parse error as well, so two
// objects joined on one line do not pass.
QJsonObject Parse(const std::string& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    EXPECT_TRUE(document.isObject()) << line;
    return document.object();
}

// The keys of a line's top-level object in the order they stand.
std::vector<std::string> KeyOrder(const std::string& line, const QJsonObject& object) {
    // QJsonObject gives its keys sorted by name, not as they were written, so their order is taken
    // from the place of each one in the text. The search finds the first match, which holds as
    // long as no nested object has a key named like a top-level one. The closing quote and colon
    // keep "notification" from matching "notificationName".
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const QString& key : object.keys()) {
        const std::string quoted = "\"" + key.toStdString() + "\":";
        found.emplace_back(line.find(quoted), key.toStdString());
    }
    // The pairs sort by their first member, the position in the line; the key's text would decide
    // only between equal positions.
    std::sort(found.begin(), found.end());
    std::vector<std::string> keys;
    for (const auto& [at, key] : found) {
        keys.push_back(key);
    }
    return keys;
}

// The line of an entry with `text` as its notification, a binding's name and
// value, and an action's alarm and name.
std::string LineWithTextEverywhere(const std::string& text) {
    // The name also lands in the "did" text, so one call puts `text` in the line six times. The
    // fields not set here keep their defaults, and the line comes back without a '\n', since
    // AppendJsonLine adds none.
    record::LogEntry entry;
    entry.SetNotification(text);
    entry.AddBinding(text, text);
    entry.AddAction(watch::TrapStep::Set, text, text);
    std::string line;
    record::AppendJsonLine(entry, line);
    return line;
}

// Three entries that differ in version, PDU, source, notification and actions go through one file
// and are read back field by field. Values that are absent must still leave their key in the line,
// as null, an empty text or an empty array.
TEST(JsonLines, EachMessageIsOneObjectWithItsFieldsInOrder) {
    TempDir dir;
    const std::string path = dir.Path() + "/traps.jsonl";
    record::JsonLinesFile file;
    ASSERT_TRUE(file.Open(path)) << file.Error();
    // Starts with the notification Sample sets, which the later SetNotification replaces, and
    // without an action, so that the one added below is the only one.
    record::LogEntry v1 = Sample(1, true, false);
    v1.version = 0;
    v1.pdu = SNMP_PDU_V1TRAP;
    v1.SetNotification("1.3.6.1.6.3.1.1.5.3"); // the last one counts
    v1.AddBinding("1.3.6.1.4.1.9.1", "tab\there, \"quoted\" \\ done");
    v1.AddAction(watch::TrapStep::NoSuchAlarm, "1.3.6.1.4.1.9.2", "");
    // Address and port stay filled in; only hasSource is cleared. The nulls checked at the end
    // therefore show that this flag decides, not the values.
    record::LogEntry unknown = Sample(2, false, false);
    unknown.hasSource = false;
    unknown.pdu = SNMP_PDU_INFORM;
    for (const record::LogEntry& entry : {Sample(0), v1, unknown}) {
        ASSERT_TRUE(file.Write(entry)) << file.Error();
        // Written through at once: the line is in the file before the next one.
        EXPECT_EQ(kit::ReadFile(path).back(), '\n');
    }
    const std::vector<std::string> lines = Lines(kit::ReadFile(path));
    ASSERT_EQ(lines.size(), 3u);

    // The whole list is compared, so a key that is missing, added or moved in any of the three
    // lines fails here.
    const std::vector<std::string> order = {
        "time",         "source",           "port",     "version", "pdu",
        "notification", "notificationName", "bindings", "actions", "did"};
    for (const std::string& line : lines) {
        EXPECT_EQ(KeyOrder(line, Parse(line)), order);
    }

    const QJsonObject first = Parse(lines[0]);
    EXPECT_EQ(first["time"].toString(), "2023-11-14T22:13:20.123Z");
    EXPECT_EQ(first["source"].toString(), "127.0.0.1");
    EXPECT_EQ(first["port"].toInt(), 40000);
    EXPECT_EQ(first["version"].toString(), "SNMPv2c");
    EXPECT_EQ(first["pdu"].toString(), "SNMPv2-Trap");
    EXPECT_EQ(first["notification"].toString(), "1.3.6.1.4.1.476.1.42.3.3.0.1");
    // The name is worked out from the notification's OID alone; nothing in the entry sets it.
    EXPECT_EQ(first["notificationName"].toString(), "setEvent");
    const QJsonArray bindings = first["bindings"].toArray();
    ASSERT_EQ(bindings.size(), 3);
    EXPECT_EQ(bindings[0].toObject()["oid"].toString(), "1.3.6.1.2.1.1.3.0");
    EXPECT_EQ(bindings[0].toObject()["value"].toString(), "4200");
    EXPECT_EQ(bindings[2].toObject()["value"].toString(), "1.3.6.1.4.1.476.1.42.3.4.1.1");
    // at(): out of range it is Undefined, so a short array fails the checks
    // instead of crashing the test.
    const QJsonObject action = first["actions"].toArray().at(0).toObject();
    EXPECT_EQ(action["action"].toString(), "set");
    EXPECT_EQ(action["oid"].toString(), "1.3.6.1.4.1.476.1.42.3.4.1.1");
    EXPECT_EQ(action["alarm"].toString(), "Fan \"A\"\\1");
    // Two layers of quoting: "did" puts plain quotes around the name without escaping those inside
    // it, and only the JSON string escapes. Once parsed, the text reads set "Fan "A"\1".
    EXPECT_EQ(first["did"].toString(), "set \"Fan \"A\"\\1\"");

    const QJsonObject second = Parse(lines[1]);
    EXPECT_EQ(second["time"].toString(), "2023-11-14T22:13:20.124Z");
    EXPECT_EQ(second["version"].toString(), "SNMPv1");
    EXPECT_EQ(second["pdu"].toString(), "SNMPv1 Trap");
    EXPECT_EQ(second["notificationName"].toString(), "linkDown");
    // Index 3 is the binding added after the three from Sample. Tab, quote and backslash come back
    // as they went in.
    EXPECT_EQ(second["bindings"].toArray().at(3).toObject()["value"].toString(),
              "tab\there, \"quoted\" \\ done");
    // An OID that matches no alarm is still listed as an action, but it adds no words of its own
    // to "did", which reads as if there had been no action.
    EXPECT_EQ(second["actions"].toArray().at(0).toObject()["action"].toString(), "noSuchAlarm");
    EXPECT_EQ(second["did"].toString(), "matched no alarm");

    const QJsonObject third = Parse(lines[2]);
    EXPECT_TRUE(third["source"].isNull());
    EXPECT_TRUE(third["port"].isNull());
    EXPECT_EQ(third["pdu"].toString(), "Inform");
    EXPECT_EQ(third["notification"].toString(), "");
    EXPECT_EQ(third["notificationName"].toString(), "");
    EXPECT_TRUE(third["actions"].toArray().isEmpty());
    // An Inform adds "; inform answered" after whatever the actions gave, here after the text for
    // no action.
    EXPECT_EQ(third["did"].toString(), "matched no alarm; inform answered");
}

// The exact bytes of a line, for entries holding every class of byte a text
// can (controls, quotes, backslashes, UTF-8, bytes that are not UTF-8), every
// version, PDU, syntax, action and named notification, and the edges of the
// numbers: the line is what readers of older files parse, so it never changes.
TEST(JsonLines, EachEntryIsWrittenAsExactlyTheseBytes) {
    // Each block adds one entry, and `expected` below holds its line at the same index. A new case
    // needs its line at the matching place.
    std::vector<record::LogEntry> cases;
    { // every byte class a text can hold, in a value, an OID and an alarm name
        record::LogEntry e;
        e.timeMicros = 1700000000123456;
        e.hasSource = true;
        e.address = 0x7F000001;
        e.port = 40000;
        e.pdu = SNMP_PDU_TRAP;
        // TimeTicks are hundredths of a second, which the line also spells out as "elapsed": 4200
        // gives 42 seconds, "0d 0:00:42.00".
        e.AddBinding("1.3.6.1.2.1.1.3.0", "4200", SNMP_SYNTAX_TIMETICKS);
        e.AddBinding("1.3.6.1.6.3.1.1.4.1.0", "1.3.6.1.4.1.476.1.42.3.3.0.1", SNMP_SYNTAX_OID);
        e.SetNotification("1.3.6.1.4.1.476.1.42.3.3.0.1");
        std::string every;
        for (int c = 1; c < 0x100; ++c) {
            every += static_cast<char>(c);
        }
        e.AddBinding("1.3.6.1.4.1.9.1", every);
        // Two-, three- and four-byte UTF-8 characters, then a lead byte without its follower and a
        // byte UTF-8 never uses. All of them must pass through unchanged: the line neither repairs
        // nor escapes them.
        e.AddBinding("1.3.6.1.4.1.9.2",
                     "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 bad \xc3 \xff end");
        e.AddBinding("1.3.6.1.4.1.9.3", "\"\\\"\\\\", SNMP_SYNTAX_OCTETS);
        // The last argument marks the value as hex text, which the line reports as
        // "encoding":"hex". Without it that key is left out altogether.
        e.AddBinding("1.3.6.1.4.1.9.4", "0x00ff10", SNMP_SYNTAX_OCTETS, true);
        e.AddAction(watch::TrapStep::Set, "1.3.6.1.4.1.9.5", "Fan \"A\"\\1\t\x7f\xc3\xa9");
        cases.push_back(e);
    }
    { // no source, no notification, nothing at all
        // The version is not set, and the default is written as SNMPv2c. With hasSource left
        // alone, source and port come out as null.
        record::LogEntry e;
        e.timeMicros = 0;
        e.pdu = SNMP_PDU_INFORM;
        cases.push_back(e);
    }
    { // the edges of the numbers: before the epoch, the last address and port
        record::LogEntry e;
        // One microsecond before the epoch must round down to 1969-12-31T23:59:59.999. Division
        // that rounds towards zero would give 1970-01-01T00:00:00.000.
        e.timeMicros = -1;
        e.hasSource = true;
        e.address = 0xFFFFFFFF;
        e.port = 65535;
        e.version = 0;
        e.pdu = SNMP_PDU_V1TRAP;
        e.SetNotification("1.3.6.1.6.3.1.1.5.6");
        // The largest 32-bit count: 42949672.95 seconds are 497 days and 8872.95 seconds, written
        // as "497d 2:27:52.95".
        e.AddBinding("1.3.6.1.2.1.1.3.0", "4294967295", SNMP_SYNTAX_TIMETICKS);
        // "elapsed" is worked out from the digits at the start of the value. This text has none
        // and gives zero, while "123abc" on the next line counts as 123 and gives 1.23 seconds.
        e.AddBinding("1.3.6.1.2.1.1.3.0", "(community hidden)", SNMP_SYNTAX_TIMETICKS);
        e.AddBinding("1.3.6.1.2.1.1.3.0", "123abc", SNMP_SYNTAX_TIMETICKS);
        // The unreadable flag wins over the syntax it is combined with, so the type is
        // "unreadable" and not OCTET STRING. The hex mark is written even though the value is
        // empty.
        e.AddBinding("1.3.6.1.4.1.9.6", "", SNMP_SYNTAX_OCTETS | SNMP_SYNTAX_UNREADABLE, true);
        e.AddBinding("1.3.6.1.4.1.9.7", "-5", SNMP_SYNTAX_INT);
        // A syntax without a name in the line's table is written as "unknown" rather than left out
        // or refused.
        e.AddBinding("1.3.6.1.4.1.9.8", "?", 0x77);
        // With other actions in the entry, "did" leaves this one out and begins with "already
        // active". The array "actions" still lists it first.
        e.AddAction(watch::TrapStep::NoSuchAlarm, "1.3.6.1.4.1.9.9", "");
        e.AddAction(watch::TrapStep::AlreadyActive, "1.3.6.1.4.1.9.10", "Door");
        // An empty alarm name keeps its quotes in "did", which then reads cleared "".
        e.AddAction(watch::TrapStep::Cleared, "1.3.6.1.4.1.9.11", "");
        e.AddAction(watch::TrapStep::NotActive, "1.3.6.1.4.1.9.12", "Power");
        e.AddAction(watch::TrapStep::TableFull, "1.3.6.1.4.1.9.13", "Full \"x\"");
        cases.push_back(e);
    }
    { // the other versions and PDUs, and each notification with a name
        record::LogEntry e;
        e.timeMicros = 253402300799999999; // the last microsecond of year 9999
        e.hasSource = true;
        e.address = 0;
        e.port = 0;
        e.version = 3;
        e.pdu = SNMP_PDU_INFORM;
        for (const char* oid : {"1.3.6.1.6.3.1.1.5.1", "1.3.6.1.6.3.1.1.5.2", "1.3.6.1.6.3.1.1.5.3",
                                "1.3.6.1.6.3.1.1.5.4", "1.3.6.1.6.3.1.1.5.5", "1.3.6.1.6.3.1.1.5.7",
                                "1.3.6.1.6.3.1.1.5.10", "1.3.6.1.4.1.476.1.42.3.3.0.2"}) {
            // Each pass replaces the notification, so the line's "notification" and
            // "notificationName" are those of the last OID, clearEvent. The others appear as the
            // values of the bindings, which pile up in the order of the loop.
            e.SetNotification(oid);
            e.AddBinding("1.3.6.1.6.3.1.1.4.1.0", oid, SNMP_SYNTAX_OID);
        }
        e.AddAction(watch::TrapStep::Set, "1.3.6.1.4.1.9.14", "A");
        e.AddAction(watch::TrapStep::Cleared, "1.3.6.1.4.1.9.15", "B");
        cases.push_back(e);
    }
    {
        record::LogEntry e;
        e.timeMicros = 1767225599999000;
        // Neither version 2 nor PDU 0 has a name, so both are written as "?" and the line stays
        // valid JSON. No Inform means no "; inform answered" either.
        e.version = 2;
        e.pdu = 0;
        e.SetNotification("1.3.6.1.6.3.1.1.5.4");
        cases.push_back(e);
    }
    const std::vector<std::string> expected = {
        "{\"time\":\"2023-11-14T22:13:20.123Z\",\"source\":\"127.0.0.1\",\"port\":40000,\"ver"
        "sion\":\"SNMPv2c\",\"pdu\":\"SNMPv2-Trap\",\"notification\":\"1.3.6.1.4.1.476.1.42.3"
        ".3.0.1\",\"notificationName\":\"setEvent\",\"bindings\":[{\"oid\":\"1.3.6.1.2.1.1.3."
        "0\",\"type\":\"TimeTicks\",\"value\":\"4200\",\"elapsed\":\"0d 0:00:42.00\"},{\"oid"
        "\":\"1.3.6.1.6.3.1.1.4.1.0\",\"type\":\"OBJECT IDENTIFIER\",\"value\":\"1.3.6.1.4.1."
        "476.1.42.3.3.0.1\"},{\"oid\":\"1.3.6.1.4.1.9.1\",\"type\":\"OCTET STRING\",\"value\""
        ":\"\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\u0008\\t\\n\\u000b\\u000c\\r\\"
        "u000e\\u000f\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\"
        "u001a\\u001b\\u001c\\u001d\\u001e\\u001f !\\\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGH"
        "IJKLMNOPQRSTUVWXYZ[\\\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\177\200\201\202\203\204"
        "\205\206\207\210\211\212\213\214\215\216\217\220\221\222\223\224\225\226\227\230\231"
        "\232\233\234\235\236\237\240\241\242\243\244\245\246\247\250\251\252\253\254\255\256"
        "\257\260\261\262\263\264\265\266\267\270\271\272\273\274\275\276\277\300\301\302\303"
        "\304\305\306\307\310\311\312\313\314\315\316\317\320\321\322\323\324\325\326\327\330"
        "\331\332\333\334\335\336\337\340\341\342\343\344\345\346\347\350\351\352\353\354\355"
        "\356\357\360\361\362\363\364\365\366\367\370\371\372\373\374\375\376\377\"},{\"oid\""
        ":\"1.3.6.1.4.1.9.2\",\"type\":\"OCTET STRING\",\"value\":\"caf\303\251 \342\202\254 "
        "\360\237\230\200 bad \303 \377 end\"},{\"oid\":\"1.3.6.1.4.1.9.3\",\"type\":\"OCTET "
        "STRING\",\"value\":\"\\\"\\\\\\\"\\\\\\\\\"},{\"oid\":\"1.3.6.1.4.1.9.4\",\"type\":"
        "\"OCTET STRING\",\"value\":\"0x00ff10\",\"encoding\":\"hex\"}],\"actions\":[{\"actio"
        "n\":\"set\",\"oid\":\"1.3.6.1.4.1.9.5\",\"alarm\":\"Fan \\\"A\\\"\\\\1\\t\177\303"
        "\251\"}],\"did\":\"set \\\"Fan \\\"A\\\"\\\\1\\t\177\303\251\\\"\"}",
        "{\"time\":\"1970-01-01T00:00:00.000Z\",\"source\":null,\"port\":null,\"version\":\"S"
        "NMPv2c\",\"pdu\":\"Inform\",\"notification\":\"\",\"notificationName\":\"\",\"bindin"
        "gs\":[],\"actions\":[],\"did\":\"matched no alarm; inform answered\"}",
        "{\"time\":\"1969-12-31T23:59:59.999Z\",\"source\":\"255.255.255.255\",\"port\":65535"
        ",\"version\":\"SNMPv1\",\"pdu\":\"SNMPv1 Trap\",\"notification\":\"1.3.6.1.6.3.1.1.5"
        ".6\",\"notificationName\":\"egpNeighborLoss\",\"bindings\":[{\"oid\":\"1.3.6.1.2.1.1"
        ".3.0\",\"type\":\"TimeTicks\",\"value\":\"4294967295\",\"elapsed\":\"497d 2:27:52.95"
        "\"},{\"oid\":\"1.3.6.1.2.1.1.3.0\",\"type\":\"TimeTicks\",\"value\":\"(community hid"
        "den)\",\"elapsed\":\"0d 0:00:00.00\"},{\"oid\":\"1.3.6.1.2.1.1.3.0\",\"type\":\"Time"
        "Ticks\",\"value\":\"123abc\",\"elapsed\":\"0d 0:00:01.23\"},{\"oid\":\"1.3.6.1.4.1.9"
        ".6\",\"type\":\"unreadable\",\"value\":\"\",\"encoding\":\"hex\"},{\"oid\":\"1.3.6.1"
        ".4.1.9.7\",\"type\":\"INTEGER\",\"value\":\"-5\"},{\"oid\":\"1.3.6.1.4.1.9.8\",\"typ"
        "e\":\"unknown\",\"value\":\"?\"}],\"actions\":[{\"action\":\"noSuchAlarm\",\"oid\":"
        "\"1.3.6.1.4.1.9.9\",\"alarm\":\"\"},{\"action\":\"alreadyActive\",\"oid\":\"1.3.6.1."
        "4.1.9.10\",\"alarm\":\"Door\"},{\"action\":\"cleared\",\"oid\":\"1.3.6.1.4.1.9.11\","
        "\"alarm\":\"\"},{\"action\":\"notActive\",\"oid\":\"1.3.6.1.4.1.9.12\",\"alarm\":\"P"
        "ower\"},{\"action\":\"tableFull\",\"oid\":\"1.3.6.1.4.1.9.13\",\"alarm\":\"Full \\\""
        "x\\\"\"}],\"did\":\"already active \\\"Door\\\"; cleared \\\"\\\"; not active \\\"Po"
        "wer\\\"; no free slot for \\\"Full \\\"x\\\"\\\"\"}",
        "{\"time\":\"9999-12-31T23:59:59.999Z\",\"source\":\"0.0.0.0\",\"port\":0,\"version\""
        ":\"SNMPv3\",\"pdu\":\"Inform\",\"notification\":\"1.3.6.1.4.1.476.1.42.3.3.0.2\",\"n"
        "otificationName\":\"clearEvent\",\"bindings\":[{\"oid\":\"1.3.6.1.6.3.1.1.4.1.0\",\""
        "type\":\"OBJECT IDENTIFIER\",\"value\":\"1.3.6.1.6.3.1.1.5.1\"},{\"oid\":\"1.3.6.1.6"
        ".3.1.1.4.1.0\",\"type\":\"OBJECT IDENTIFIER\",\"value\":\"1.3.6.1.6.3.1.1.5.2\"},{\""
        "oid\":\"1.3.6.1.6.3.1.1.4.1.0\",\"type\":\"OBJECT IDENTIFIER\",\"value\":\"1.3.6.1.6"
        ".3.1.1.5.3\"},{\"oid\":\"1.3.6.1.6.3.1.1.4.1.0\",\"type\":\"OBJECT IDENTIFIER\",\"va"
        "lue\":\"1.3.6.1.6.3.1.1.5.4\"},{\"oid\":\"1.3.6.1.6.3.1.1.4.1.0\",\"type\":\"OBJECT "
        "IDENTIFIER\",\"value\":\"1.3.6.1.6.3.1.1.5.5\"},{\"oid\":\"1.3.6.1.6.3.1.1.4.1.0\","
        "\"type\":\"OBJECT IDENTIFIER\",\"value\":\"1.3.6.1.6.3.1.1.5.7\"},{\"oid\":\"1.3.6.1"
        ".6.3.1.1.4.1.0\",\"type\":\"OBJECT IDENTIFIER\",\"value\":\"1.3.6.1.6.3.1.1.5.10\"},"
        "{\"oid\":\"1.3.6.1.6.3.1.1.4.1.0\",\"type\":\"OBJECT IDENTIFIER\",\"value\":\"1.3.6."
        "1.4.1.476.1.42.3.3.0.2\"}],\"actions\":[{\"action\":\"set\",\"oid\":\"1.3.6.1.4.1.9."
        "14\",\"alarm\":\"A\"},{\"action\":\"cleared\",\"oid\":\"1.3.6.1.4.1.9.15\",\"alarm\""
        ":\"B\"}],\"did\":\"set \\\"A\\\"; cleared \\\"B\\\"; inform answered\"}",
        "{\"time\":\"2025-12-31T23:59:59.999Z\",\"source\":null,\"port\":null,\"version\":\"?"
        "\",\"pdu\":\"?\",\"notification\":\"1.3.6.1.6.3.1.1.5.4\",\"notificationName\":\"lin"
        "kUp\",\"bindings\":[],\"actions\":[],\"did\":\"matched no alarm\"}",
    };
    // Checked with ASSERT because the loop uses one index for both vectors and would read past the
    // end of the shorter `expected`.
    ASSERT_EQ(cases.size(), expected.size());
    std::string all;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // The bracket stands for text already in the buffer. It must still be there afterwards,
        // which shows that the line is appended and the string not cleared first.
        std::string line = "[";
        record::AppendJsonLine(cases[i], line);
        EXPECT_EQ(line, "[" + expected[i]);
        // Appended after what is there, as the file's lines are.
        record::AppendJsonLine(cases[i], all);
        all += '\n';
        // Only a line that ValidUtf8 gives back unchanged is parsed. The first case carries bytes
        // that are not UTF-8, which a JSON parser need not accept, so for it the comparison of
        // bytes above is the check.
        if (record::ValidUtf8(expected[i]) == expected[i]) {
            Parse(expected[i]); // a JSON parser reads it back
        }
    }
    std::string joined;
    for (const std::string& line : expected) {
        joined += line + '\n';
    }
    // Compares the buffer that took all the lines one after another, so a line that damaged an
    // earlier one would show even if each was right alone.
    EXPECT_EQ(all, joined);
}

// Every ASCII byte at every place of a text, alone and next to another
// that needs escaping, reads back as it was, in each of the entry's texts;
// and no control byte is left in the line as it is.
TEST(JsonLines, EveryByteAtEveryPlaceReadsBackAsItWas) {
    // Staying below 0x80 keeps the text valid UTF-8, so that what the parser returns can be
    // compared with it byte for byte.
    for (int byte = 1; byte < 0x80; ++byte) {
        // Places 0 to 17 of a text of 20 cover every offset in a run of 16 bytes and the first two
        // after it, where copying in steps changes from one step to the next.
        for (std::size_t at = 0; at < 18; ++at) {
            for (const bool quoteToo : {false, true}) {
                SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at
                                                << (quoteToo ? " with a quote" : " alone"));
                std::string text(20, 'p');
                text[at] = static_cast<char>(byte);
                if (quoteToo) {
                    // Nine places further on, wrapping at 20: for `at` 0 the quote goes to 9, for
                    // 17 to 6. It never falls on `at` itself, so the byte under test is not
                    // overwritten.
                    text[(at + 9) % text.size()] = '"';
                }
                const std::string line = LineWithTextEverywhere(text);
                EXPECT_EQ(
                    std::count_if(line.begin(), line.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                    0);
                const QJsonObject read = Parse(line);
                EXPECT_EQ(read["notification"].toString().toStdString(), text);
                const QJsonArray bindings = read["bindings"].toArray();
                ASSERT_EQ(bindings.size(), 1) << line;
                EXPECT_EQ(bindings.at(0).toObject()["oid"].toString().toStdString(), text);
                EXPECT_EQ(bindings.at(0).toObject()["value"].toString().toStdString(), text);
                const QJsonArray actions = read["actions"].toArray();
                ASSERT_EQ(actions.size(), 1) << line;
                EXPECT_EQ(actions.at(0).toObject()["oid"].toString().toStdString(), text);
                EXPECT_EQ(actions.at(0).toObject()["alarm"].toString().toStdString(), text);
            }
        }
    }
}

// The line is written into room asked for once, by its bound: the texts
// that grow the most when escaped, in every place (an alarm name also in
// the "did" text), the longest words and numbers, and more actions than
// the line holds from its one pass over the entry. The file's lines are
// those lines, byte for byte, however large.
TEST(JsonLines, NoLinePassesItsBoundAndTheFileHoldsTheseLines) {
    const std::string control(300, '\x01'); // six bytes each in a JSON string
    const std::string quotes(300, '"');     // two each
    const std::string plain(300, '7');
    std::vector<record::LogEntry> cases;
    // Three texts times five action counts make fifteen entries. With 40 actions the control text
    // alone takes 40 times 1800 bytes in the OIDs of the actions.
    for (const std::string* text : {&control, &quotes, &plain}) {
        for (const std::size_t actions : {0u, 1u, 8u, 9u, 40u}) {
            record::LogEntry e;
            // From here to the PDU each field gets a value of full width: a time at the end of
            // year 9999, an address of four three-digit numbers, a five-digit port. The bound must
            // hold with all of them at once.
            e.timeMicros = 253402300799999999;
            e.hasSource = true;
            e.address = 0xFFFFFFFF;
            e.port = 65535;
            e.version = 3;
            e.pdu = SNMP_PDU_INFORM;
            e.SetNotification(*text);
            e.AddBinding("1.3.6.1.2.1.1.3.0", "4294967295", SNMP_SYNTAX_TIMETICKS);
            e.AddBinding(*text, *text, SNMP_SYNTAX_NOSUCHINSTANCE, true);
            e.AddBinding(*text, *text, SNMP_SYNTAX_UNREADABLE | SNMP_SYNTAX_TIMETICKS, true);
            for (std::size_t i = 0; i < actions; ++i) {
                const auto kind =
                    i % 2 == 0 ? watch::TrapStep::TableFull : watch::TrapStep::AlreadyActive;
                // Names grow with the index and end in it: action 0 is called "0", action 39 has
                // 39 characters of the text and then "39". Together with the alternating kind,
                // that makes a swapped, lost or repeated action visible.
                e.AddAction(kind, *text, text->substr(0, i) + std::to_string(i));
            }
            cases.push_back(e);
        }
    }
    TempDir dir;
    const std::string path = dir.Path() + "/traps.jsonl";
    record::JsonLinesFile file;
    ASSERT_TRUE(file.Open(path));
    std::string expected;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const record::LogEntry& entry = cases[c];
        std::string line;
        record::AppendJsonLine(entry, line);
        // The bound may be generous but must never be too small, since the room for the line is
        // taken from it. An addition to the line's format has to be counted in JsonLineBound too.
        EXPECT_LE(line.size(), record::JsonLineBound(entry));
        // Each action in its place and in the "did" text, however many.
        const QJsonObject read = Parse(line);
        const QJsonArray actions = read["actions"].toArray();
        ASSERT_EQ(static_cast<std::size_t>(actions.size()), entry.ActionCount());
        std::string did;
        std::size_t i = 0;
        // Walks the entry's own actions next to the parsed array, and builds the expected "did"
        // text from ActionText with "; " between the parts.
        entry.ForEachAction([&](const record::ActionView& action) {
            const QJsonObject written = actions.at(static_cast<qsizetype>(i++)).toObject();
            EXPECT_EQ(written["alarm"].toString().toStdString(), action.name);
            EXPECT_EQ(written["action"].toString().toStdString(), record::ActionKey(action.kind));
            did += (did.empty() ? "" : "; ") + record::ActionText(action);
        });
        EXPECT_EQ(read["did"].toString().toStdString(),
                  (did.empty() ? "matched no alarm" : did) + "; inform answered");
        // Add only gathers the line in memory. All fifteen go out with the single Flush after the
        // loop, so the file comparison also covers a large batch.
        ASSERT_TRUE(file.Add(entry));
        expected += line + '\n';
    }
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(kit::ReadFile(path), expected);
}

// Texts are copied by their length in steps of 4, 8 and 16 bytes; every
// length reads back whole, in each place a text stands.
TEST(JsonLines, TextsOfEveryLengthAreCopiedWhole) {
    // From the empty text to 70 bytes: past four full steps of 16, with every possible remainder
    // left over at the end.
    for (std::size_t length = 0; length <= 70; ++length) {
        SCOPED_TRACE(length);
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            // The letters repeat every 26 bytes, which is no multiple of 4, 8 or 16, so a step
            // copied twice or from the wrong place gives a different text.
            text += static_cast<char>('a' + i % 26);
        }
        const QJsonObject read = Parse(LineWithTextEverywhere(text));
        EXPECT_EQ(read["notification"].toString().toStdString(), text);
        const QJsonObject binding = read["bindings"].toArray().at(0).toObject();
        EXPECT_EQ(binding["oid"].toString().toStdString(), text);
        EXPECT_EQ(binding["value"].toString().toStdString(), text);
        const QJsonObject action = read["actions"].toArray().at(0).toObject();
        EXPECT_EQ(action["oid"].toString().toStdString(), text);
        EXPECT_EQ(action["alarm"].toString().toStdString(), text);
        EXPECT_EQ(read["did"].toString().toStdString(), "set \"" + text + "\"");
    }
}

// The recorder hands over the layer's rendering of an OID as such; the
// line is the one the same texts give as any other texts.
TEST(JsonLines, TheLayersOidTextsAreWrittenAsAnyOtherText) {
    // The last number is the largest a sub-identifier can hold, ten digits long. The smiOID values
    // below only point into these two arrays, so the arrays must outlive them.
    smiUINT32 name[] = {1, 3, 6, 1, 4, 1, 476, 1, 42, 3, 4, 2, 4294967295u};
    smiUINT32 value[] = {1, 3, 6, 1, 4, 1, 476, 1, 42, 3, 3, 0, 1};
    const smiOID nameOid{static_cast<smiUINT32>(std::size(name)), name};
    const smiOID valueOid{static_cast<smiUINT32>(std::size(value)), value};
    record::DottedOid dottedName;
    record::DottedOid dottedValue;
    dottedName.Render(nameOid);
    dottedValue.Render(valueOid);
    const std::string nameText = "1.3.6.1.4.1.476.1.42.3.4.2.4294967295";
    const std::string valueText = "1.3.6.1.4.1.476.1.42.3.3.0.1";
    // If the rendering itself were wrong, the two entries below would differ for a reason that has
    // nothing to do with the line, so the test stops here first.
    ASSERT_EQ(dottedName.View(), nameText);
    ASSERT_EQ(dottedValue.View(), valueText);

    record::LogEntry fromLayer = Sample(1, false, false);
    fromLayer.SetNotification(dottedValue);
    // A rendered OID given as a value brings its type with it. The entry made from plain texts has
    // to name SNMP_SYNTAX_OID for the same binding, or its line would say OCTET STRING.
    fromLayer.AddBinding(dottedName, dottedValue);
    fromLayer.AddBinding(dottedName, "a \"quoted\"\ttext");
    fromLayer.AddAction(watch::TrapStep::Set, dottedName, "Fan \"A\"");
    record::LogEntry fromTexts = Sample(1, false, false);
    fromTexts.SetNotification(valueText);
    fromTexts.AddBinding(nameText, valueText, SNMP_SYNTAX_OID);
    fromTexts.AddBinding(nameText, "a \"quoted\"\ttext");
    fromTexts.AddAction(watch::TrapStep::Set, nameText, "Fan \"A\"");
    std::string layerLine;
    std::string textLine;
    record::AppendJsonLine(fromLayer, layerLine);
    record::AppendJsonLine(fromTexts, textLine);
    EXPECT_EQ(layerLine, textLine);
    EXPECT_EQ(Parse(layerLine)["notification"].toString().toStdString(), valueText);
}

// Each inner scope stands for one run: its file object is gone before the next one opens the same
// path.
TEST(JsonLines, AnotherRunAppendsAndNothingIsEverTruncated) {
    TempDir dir;
    const std::string path = dir.Write("traps.jsonl", "kept from before\n");
    {
        record::JsonLinesFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write(Sample(0)));
        ASSERT_TRUE(file.Write(Sample(1)));
    }
    {
        record::JsonLinesFile again;
        ASSERT_TRUE(again.Open(path));
        ASSERT_TRUE(again.Write(Sample(2)));
    }
    const std::vector<std::string> lines = Lines(kit::ReadFile(path));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "kept from before");
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(Parse(lines[static_cast<std::size_t>(i)])["port"].toInt(), 40000 + i - 1);
    }
}

TEST(JsonLines, NewFileIsPrivateAndTheDescriptorAppendsAndClosesOnExec) {
    TempDir dir;
    const std::string path = dir.Path() + "/new.jsonl";
    // With an empty mask the new file shows exactly the mode that was asked for. Under a strict
    // mask such as 077 even a file created with 0666 would look private.
    const mode_t oldMask = ::umask(0);
    record::JsonLinesFile file;
    // The result is kept and checked only after the old mask is back, because a failed ASSERT
    // leaves the test at once and would leave the empty mask to the tests that follow.
    const bool opened = file.Open(path);
    ::umask(oldMask);
    ASSERT_TRUE(opened);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // 07777 keeps the permission bits together with set-user, set-group and sticky, and drops the
    // file type.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // The kernel's view of the descriptor that names the file.
    bool seen = false;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The form with an error code does not throw when an entry cannot be read. It gives an
        // empty path, which does not match, and the loop moves on.
        if (std::filesystem::read_symlink(fd.path(), error).string() != path) {
            continue;
        }
        seen = true;
        std::istringstream fdinfo(
            kit::ReadFile("/proc/self/fdinfo/" + fd.path().filename().string()));
        std::string key;
        std::string flags;
        // fdinfo is a list of "key: value" pairs. The loop reads pair by pair and stops with the
        // value of "flags:" in `flags`.
        while (fdinfo >> key >> flags && key != "flags:") {
        }
        // The kernel prints the flags in octal, hence base 8. On x86, for example, O_APPEND is
        // 02000 and O_CLOEXEC 02000000.
        const unsigned long bits = std::stoul(flags, nullptr, 8);
        EXPECT_NE(bits & unsigned{O_APPEND}, 0u) << flags;
        EXPECT_NE(bits & unsigned{O_CLOEXEC}, 0u) << flags;
        EXPECT_EQ(bits & unsigned{O_TRUNC}, 0u) << flags;
    }
    // Without a matching descriptor the loop would check nothing and the test would pass empty.
    EXPECT_TRUE(seen);
}

TEST(JsonLines, CopytruncateStartsTheFileAgainWithoutAHole) {
    TempDir dir;
    const std::string path = dir.Path() + "/traps.jsonl";
    record::JsonLinesFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write(Sample(0)));
    ASSERT_TRUE(file.Write(Sample(1)));
    // What logrotate's copytruncate does: copy, then truncate in place.
    std::filesystem::copy_file(path, path + ".1");
    // The file shrinks under a descriptor that stays open. Because of O_APPEND the next write goes
    // to the new end, offset 0; with a kept offset it would land behind the two old lines and
    // leave zero bytes before it.
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    ASSERT_TRUE(file.Write(Sample(2)));

    const std::string now = kit::ReadFile(path);
    EXPECT_EQ(now.find('\0'), std::string::npos);
    const std::vector<std::string> lines = Lines(now);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Parse(lines[0])["port"].toInt(), 40002);
    // The copy holds the two lines from before the cut, so no entry was lost or written twice.
    EXPECT_EQ(Lines(kit::ReadFile(path + ".1")).size(), 2u);
}

TEST(JsonLines, APathThatCannotBeOpenedSaysWhy) {
    TempDir dir;
    const std::string regular = dir.Write("plain", "x");
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.Path() + "/missing/traps.jsonl", "No such file or directory"},
        {regular + "/traps.jsonl", "Not a directory"},
        {dir.Path(), "Is a directory"},
        {fifo, "No such device or address"}, // no reader: refused at once, never waited for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        record::JsonLinesFile file;
        // Each path gets a new object. A failed Open leaves it closed, with the system's error
        // text as the reason, and Write then returns false instead of trying.
        EXPECT_FALSE(file.Open(c.path));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Error(), c.reason);
        EXPECT_FALSE(file.Write(Sample(0)));
    }
}

TEST(JsonLines, APipeWhoseReaderLeftEndsTheFileNotTheProgram) {
    TempDir dir;
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader must be there first, since opening the pipe for writing without one is refused.
    // O_NONBLOCK lets this open return although there is no writer yet.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    record::JsonLinesFile file;
    ASSERT_TRUE(file.Open(fifo)) << file.Error();
    ASSERT_TRUE(file.Write(Sample(0)));
    char line[4096];
    const ssize_t got = ::read(reader, line, sizeof line);
    ASSERT_GT(got, 0);
    // One read returns the whole line with its newline; the -1 leaves the newline out.
    EXPECT_EQ(Parse(std::string(line, static_cast<std::size_t>(got) - 1))["port"].toInt(), 40000);
    ::close(reader);
    // Without the guard, SIGPIPE would end this test program here.
    EXPECT_FALSE(file.Write(Sample(1)));
    EXPECT_EQ(file.Error(), "Broken pipe");
    EXPECT_FALSE(file.IsOpen());
    // A signal raised while it is held back stays pending and would strike as soon as it is let
    // through. So it is not enough to survive the write: SIGPIPE must also be taken off the
    // pending set.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(JsonLines, TheFirstFailedWriteEndsTheFile) {
    record::JsonLinesFile file;
    // On Linux /dev/full opens like a file but refuses every write with ENOSPC, so the open
    // succeeds and the first Write fails. The second fails because the file is closed by then.
    ASSERT_TRUE(file.Open("/dev/full"));
    EXPECT_FALSE(file.Write(Sample(0)));
    EXPECT_EQ(file.Error(), "No space left on device");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write(Sample(1)));
}

TEST(JsonLines, LinesWaitForTheFlushAndGoOutTogether) {
    TempDir dir;
    const std::string path = dir.Path() + "/traps.jsonl";
    record::JsonLinesFile file;
    ASSERT_TRUE(file.Open(path));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(file.Add(Sample(i)));
    }
    EXPECT_EQ(kit::ReadFile(path), "");
    // The file exists and is empty while the three lines are counted as waiting. Flush must bring
    // that count to zero and keep the order in which they were added.
    EXPECT_GT(file.Waiting(), 0u);
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(file.Waiting(), 0u);
    const std::vector<std::string> lines = Lines(kit::ReadFile(path));
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Parse(lines[static_cast<std::size_t>(i)])["port"].toInt(), 40000 + i);
    }
}

// Whatever the file ends with, this run's first line is a line of its own.
TEST(JsonLines, TheFirstLineOfARunStartsOnAFreshLine) {
    const struct {
        const char* before;
        std::size_t linesBefore;
    } cases[] = {
        {"", 0},
        {"{\"time\":\"whole\"}\n", 1},
        {"{\"time\":\"2023-11-14T22:13", 1}, // a line cut off by a full disk
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TempDir dir;
        const std::string path = dir.Write("traps.jsonl", c.before);
        record::JsonLinesFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write(Sample(7)));
        const std::string text = kit::ReadFile(path);
        // Whatever stood in the file stays as it was; at most a newline comes between it and the
        // new line.
        EXPECT_EQ(text.substr(0, std::strlen(c.before)), c.before);
        const std::vector<std::string> lines = Lines(text);
        // The exact count rules out both a joined line and an empty one: the whole line and the
        // cut one each give two lines, the empty file gives one.
        ASSERT_EQ(lines.size(), c.linesBefore + 1);
        EXPECT_EQ(Parse(lines.back())["port"].toInt(), 40007);
    }
}

// A real half-way failure: the process's file size limit lets the write put
// part of a line in the file and refuses the rest (EFBIG, and SIGXFSZ, which
// would end the program if it were not held).
TEST(JsonLines, AWriteThatFailsHalfWayLeavesNoLineForTheNextRunToJoin) {
    TempDir dir;
    const std::string path = dir.Path() + "/traps.jsonl";
    {
        record::JsonLinesFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write(Sample(0)));
        // The size after the first line is the base for the limit, so the second write has room
        // for exactly 40 bytes whatever the length of a line is.
        const auto full = static_cast<rlim_t>(kit::ReadFile(path).size());
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // Only the soft limit is lowered. The hard one is copied as it stands, so the process may
        // raise the soft limit again without special rights.
        rlimit limit = before;
        limit.rlim_cur = full + 40; // room for part of the next line only
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        // The result is checked only after the limit is back. The limit holds for the whole
        // process, and leaving the test before that would make later writes to larger files fail
        // too.
        const bool written = file.Write(Sample(1));
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
        EXPECT_FALSE(written);
        EXPECT_EQ(file.Error(), "File too large");
        EXPECT_FALSE(file.IsOpen());
        // The system took the 40 bytes that fitted and refused the rest. They stay in the file,
        // without a newline after them.
        EXPECT_EQ(kit::ReadFile(path).size(), full + 40);
        sigset_t pending;
        sigpending(&pending);
        EXPECT_EQ(sigismember(&pending, SIGXFSZ), 0);
    }
    // The next run finds a file that does not end in '\n' and must end that line first. The three
    // lines are then Sample(0), the 40 bytes and Sample(2).
    record::JsonLinesFile next;
    ASSERT_TRUE(next.Open(path));
    ASSERT_TRUE(next.Write(Sample(2)));
    const std::vector<std::string> lines = Lines(kit::ReadFile(path));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Parse(lines[0])["port"].toInt(), 40000);
    EXPECT_EQ(lines[1].size(), 40u); // the cut line, alone on its line
    EXPECT_EQ(Parse(lines[2])["port"].toInt(), 40002);
}

// A pipe whose reader is slow: what does not fit waits, and every line
// arrives whole and in order once the reader takes it; a reader that takes
// nothing for long ends the file, saying so.
TEST(JsonLines, ASlowReaderIsWaitedForAndOnlyALastingStallEndsTheFile) {
    TempDir dir;
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::int64_t now = 0;
    // The file asks this function for the time, in milliseconds, so the test can let seconds pass
    // without waiting. It refers to `now`, which is declared first and so outlives the file.
    record::JsonLinesFile file([&now] { return now; });
    ASSERT_TRUE(file.Open(fifo)) << file.Error();
    const auto readAll = [reader] {
        std::string got;
        char buffer[65536];
        // The reader does not block: with the pipe empty, read returns -1 and the loop ends with
        // what was there.
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    };
    // Far more than the pipe holds (64 KiB).
    const int count = 1000;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(file.Add(Sample(i)));
    }
    std::string got;
    // Each round sends what the pipe takes and then empties it. The limit of 1000 rounds only
    // keeps the test from running for ever if nothing moves any more.
    for (int round = 0; file.Waiting() > 0 && round < 1000; ++round) {
        ASSERT_TRUE(file.Flush()) << file.Error();
        // Two such steps already add up to the stall limit, so the loop passes only if the count
        // starts again whenever the reader has taken something.
        now += 5000; // half the stall limit between two flushes, with progress
        got += readAll();
    }
    EXPECT_EQ(file.Waiting(), 0u);
    got += readAll();
    const std::vector<std::string> lines = Lines(got);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(count));
    // Every 97th line is enough: its port must match its index, so a line lost, doubled or out of
    // order before it would show.
    for (int i = 0; i < count; i += 97) {
        EXPECT_EQ(Parse(lines[static_cast<std::size_t>(i)])["port"].toInt(), 40000 + i);
    }

    // Now the reader takes nothing: the pipe fills, then the stall counts.
    while (file.Waiting() == 0) {
        ASSERT_TRUE(file.Write(Sample(1)));
    }
    EXPECT_TRUE(file.IsOpen());
    // The clock has stood still since the pipe filled, so this is one millisecond short of the
    // limit and the file stays open. The next millisecond reaches it exactly, and the flush fails.
    now += record::JsonLinesFile::kStallMillis - 1;
    EXPECT_TRUE(file.Flush());
    now += 1;
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Error(), "the reader took nothing for 10 seconds");
    ::close(reader);
}

TEST(JsonLines, ASymbolicLinkIsFollowedOnlyWhenItIsTheOperatorsOwn) {
    TempDir dir;
    const std::string target = dir.Write("target.jsonl", "");
    const std::string own = dir.Path() + "/own.jsonl";
    ASSERT_EQ(::symlink(target.c_str(), own.c_str()), 0);
    {
        record::JsonLinesFile file;
        // A link owned by the user who runs the program is followed, and the line ends up in the
        // file it points to.
        ASSERT_TRUE(file.Open(own)) << file.Error();
        ASSERT_TRUE(file.Write(Sample(0)));
        EXPECT_EQ(Lines(kit::ReadFile(target)).size(), 1u);
    }
    // Another user's link, such as one left in /tmp for whoever logs there.
    std::string foreign = dir.Path() + "/foreign.jsonl";
    if (::geteuid() == 0) {
        ASSERT_EQ(::symlink(target.c_str(), foreign.c_str()), 0);
        // lchown changes the owner of the link itself; chown would follow it and change the target
        // instead.
        ASSERT_EQ(::lchown(foreign.c_str(), 65534, 65534), 0);
    } else {
        // Without the right to give a link away, one of the system's will do.
        foreign.clear();
        for (const char* path : {"/bin", "/lib", "/sbin"}) {
            struct stat info {};
            // lstat describes the link and not what it points to, which is needed both to see that
            // it is one and to learn who owns it.
            if (::lstat(path, &info) == 0 && S_ISLNK(info.st_mode) && info.st_uid != ::geteuid()) {
                foreign = path;
                break;
            }
        }
        if (foreign.empty()) {
            // Ends the test here as skipped. The checks on the user's own link have run by then.
            GTEST_SKIP() << "no symbolic link of another user's here";
        }
    }
    record::JsonLinesFile file;
    EXPECT_FALSE(file.Open(foreign));
    // The reason must be the owner, even where the link leads to a directory, as the system's
    // links may. The target keeps its single line from the first part.
    EXPECT_EQ(file.Error(), "it is a symbolic link owned by another user, which is not followed");
    EXPECT_EQ(Lines(kit::ReadFile(target)).size(), 1u);
}

} // namespace

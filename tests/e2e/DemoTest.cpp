// The demo's pieces fit together: every GET item of examples/demo.csv is
// answered by the demo agent as the README promises, the demo's own agent
// script answers again after a restart, and the trap generator sends the
// demo's set and clear traps in both versions.
#include "tests/support/Files.h"
#include "tests/support/Loopback.h"
#include "tests/support/Process.h"
#include "tests/support/SnmpPeers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct Item {
    std::string mode;
    std::string oid;
    std::string name;
};

std::vector<Item> DemoItems() {
    std::ifstream in(std::string(AGENTMON_SOURCE_DIR) + "/examples/demo.csv");
    std::vector<Item> items;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        Item item;
        std::getline(fields, item.mode, ',');
        std::getline(fields, item.oid, ',');
        std::getline(fields, item.name, ',');
        items.push_back(item);
    }
    return items;
}

TEST(Demo, EveryGetItemHasTheKindOfAnswerItStandsFor) {
    // By name in the file: the kind of value the agent must give.
    const std::map<std::string, std::string> expected = {
        {"Up time", "Timeticks:"},
        {"System name", "STRING: \"agentmon-demo\""},
        {"System object", "OID:"},
        {"lo octets in", "Counter32:"},
        {"lo octets out", "Counter32:"},
        {"lo octets in (64-bit)", "Counter64:"},
        {"lo kilobytes out (64-bit)", "Counter64:"},
        {"Loopback address", "IpAddress: 127.0.0.1"},
        {"Missing object", "No Such Object"},
    };
    kit::Snmpd agent;
    ASSERT_TRUE(agent.Start()) << agent.Log();
    int gets = 0;
    for (const Item& item : DemoItems()) {
        if (item.mode != "GET") {
            continue;
        }
        SCOPED_TRACE(item.name);
        ++gets;
        ASSERT_EQ(expected.count(item.name), 1u);
        std::string value;
        ASSERT_TRUE(kit::SnmpGet(agent.Port(), kit::kCommunity, item.oid, &value));
        EXPECT_EQ(value.rfind(expected.at(item.name), 0), 0u) << value;
    }
    EXPECT_EQ(gets, static_cast<int>(expected.size()));
}

// snmpd rewrites the snmpd.conf of its persistent folder as it stops; were
// the settings kept there, the agent started again would answer nothing.
TEST(Demo, AgentScriptAnswersAgainAfterARestart) {
    TempDir state;
    const std::uint16_t port = kit::FreeUdpPort();
    const std::string settings = state.Path() + "/snmpd.conf";
    std::string first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "started again");
        kit::Process agent({std::string(AGENTMON_SOURCE_DIR) + "/examples/demo-agent", state.Path(),
                            std::to_string(port)});
        ASSERT_TRUE(agent.Running());
        std::string name;
        for (int attempt = 0; attempt < 100 && name.empty(); ++attempt) {
            if (!kit::SnmpGet(port, kit::kCommunity, "1.3.6.1.2.1.1.5.0", &name)) {
                name.clear();
            }
        }
        EXPECT_EQ(name, "STRING: \"agentmon-demo\"") << kit::ReadFile(state.Path() + "/snmpd.log");
        agent.Stop(); // SIGTERM: snmpd saves its state and ends
        // What snmpd wrote as it stopped went to its own folder.
        EXPECT_TRUE(std::filesystem::exists(state.Path() + "/persist/snmpd.conf"));
        if (run == 0) {
            first = kit::ReadFile(settings);
        } else {
            EXPECT_EQ(kit::ReadFile(settings), first);
        }
    }
}

TEST(Demo, TrapGeneratorSetsAndClearsTheDemoEventsInBothVersions) {
    std::vector<std::string> events;
    for (const Item& item : DemoItems()) {
        if (item.mode == "TRAP") {
            events.push_back(item.oid);
        }
    }
    ASSERT_EQ(events.size(), 4u);

    kit::UdpPeer receiver;
    ASSERT_TRUE(receiver.Ok());
    kit::Process generator({std::string(AGENTMON_SOURCE_DIR) + "/examples/demo-traps",
                            std::to_string(receiver.Port()), "0.1"});
    ASSERT_TRUE(generator.Running());

    // The first four traps: set 0 (v2c), set 1 (v1), set 2 (v2c), clear 0 (v1).
    std::vector<std::string> datagrams;
    while (datagrams.size() < 4) {
        const auto datagram = receiver.Receive(std::chrono::seconds(5));
        if (!datagram) {
            break;
        }
        if (!datagram->bytes.empty()) {
            datagrams.emplace_back(datagram->bytes.begin(), datagram->bytes.end());
        }
    }
    generator.Stop();

    ASSERT_EQ(datagrams.size(), 4u);
    const char versions[] = {1, 0, 1, 0};
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(datagrams[i][4], versions[i]);
    }
    // The last sub-identifiers of the event OIDs, as the generator's steps name them.
    EXPECT_NE(datagrams[0].find(std::string("\x03\x04\x01\x01", 4)), std::string::npos);
    EXPECT_NE(datagrams[1].find(std::string("\x03\x04\x01\x02", 4)), std::string::npos);
    EXPECT_NE(datagrams[2].find(std::string("\x03\x04\x01\x03", 4)), std::string::npos);
    EXPECT_NE(datagrams[3].find(std::string("\x03\x04\x01\x01", 4)), std::string::npos);
    // SNMPv1 says set or clear by its specific-trap number, SNMPv2c by snmpTrapOID.0's value.
    EXPECT_NE(datagrams[0].find(std::string("\x2a\x03\x03\x00\x01", 5)), std::string::npos);
    EXPECT_NE(datagrams[2].find(std::string("\x2a\x03\x03\x00\x01", 5)), std::string::npos);
    EXPECT_NE(datagrams[3].find(std::string("\x02\x01\x02", 3)), std::string::npos);
}

} // namespace

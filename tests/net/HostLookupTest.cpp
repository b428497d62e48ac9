#include "platform/net/HostLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// Only names that resolve without a name server: numeric texts and localhost.
struct NumericCase {
    const char* name;
    net::Ipv4Address expected;
};

// Named by its text: printed as raw bytes, the record's padding would be read.
void PrintTo(const NumericCase& c, std::ostream* out) {
    *out << c.name;
}

class NumericNames : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericNames, ComeBackAsOneAddressFirstNumberFirst) {
    net::SystemResolver resolver;
    const auto addresses = resolver.Ipv4Addresses(GetParam().name);
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(addresses[0], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Loopback, NumericNames,
                         ::testing::Values(NumericCase{"127.0.0.1", {127, 0, 0, 1}},
                                           NumericCase{"127.1.2.3", {127, 1, 2, 3}},
                                           NumericCase{"127.255.0.254", {127, 255, 0, 254}}));

// Whether /etc/hosts has a line naming localhost: without one, nothing on a
// stock Debian resolves the name (no name server answers for it).
bool HostsNameLocalhost() {
    std::ifstream hosts("/etc/hosts");
    std::string line;
    while (std::getline(hosts, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        words >> word; // the address
        while (words >> word) {
            if (word == "localhost") {
                return true;
            }
        }
    }
    return false;
}

// The resolver gives the system's list as it is, repeats included: with the
// usual "::1 localhost ip6-localhost ip6-loopback" line in /etc/hosts, the C
// library answers an IPv4 lookup of localhost with 127.0.0.1 twice.
TEST(SystemResolver, LocalhostGivesTheLoopbackAddressOnly) {
    net::SystemResolver resolver;
    const auto addresses = resolver.Ipv4Addresses("localhost");
    if (addresses.empty() && !HostsNameLocalhost()) {
        GTEST_SKIP() << "localhost does not resolve here: /etc/hosts has no line naming it";
    }
    const net::Ipv4Address loopback{127, 0, 0, 1};
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), loopback),
              static_cast<std::ptrdiff_t>(addresses.size()));
}

TEST(SystemResolver, HostNameIsTerminatedOrReportsTheError) {
    net::SystemResolver resolver;
    char name[256];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(resolver.HostName(name, sizeof name), 0);
    EXPECT_NE(std::memchr(name, '\0', sizeof name), nullptr);
    EXPECT_GT(std::strlen(name), 0u);

    char tiny[1] = {'x'};
    EXPECT_NE(resolver.HostName(tiny, sizeof tiny), 0);
    EXPECT_EQ(resolver.HostName(name, 0), EINVAL);
}

class Scripted : public net::Resolver {
public:
    int HostName(char* buffer, std::size_t size) override {
        std::snprintf(buffer, size, "scripted");
        return 0;
    }
    std::vector<net::Ipv4Address> Ipv4Addresses(const char*) override { return {{127, 0, 0, 9}}; }
};

TEST(Resolver, InstalledOneIsUsedUntilTheSystemsIsRestored) {
    Scripted scripted;
    net::Resolver* previous = net::SetResolver(&scripted);
    EXPECT_EQ(&net::CurrentResolver(), &scripted);
    EXPECT_EQ(net::CurrentResolver().Ipv4Addresses("anything"),
              (std::vector<net::Ipv4Address>{{127, 0, 0, 9}}));
    EXPECT_EQ(net::SetResolver(previous), &scripted);
    EXPECT_NE(&net::CurrentResolver(), &scripted);
    EXPECT_EQ(net::CurrentResolver().Ipv4Addresses("127.0.0.1"),
              (std::vector<net::Ipv4Address>{{127, 0, 0, 1}}));
}

} // namespace

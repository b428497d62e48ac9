// A resolver whose host name and addresses a test sets, installed for the
// life of the object; no name server is ever asked.
#pragma once

#include "platform/net/HostLookup.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace fake {

class ScriptedResolver : public net::Resolver {
public:
    ScriptedResolver() : m_previous(net::SetResolver(this)) {}
    ~ScriptedResolver() override { net::SetResolver(m_previous); }
    ScriptedResolver(const ScriptedResolver&) = delete;
    ScriptedResolver& operator=(const ScriptedResolver&) = delete;

    std::string hostName = "workstation";
    int hostNameError = 0; // an errno value to report instead of the name
    std::vector<net::Ipv4Address> addresses{{127, 0, 0, 1}};
    std::vector<std::string> asked; // the names looked up, in order

    int HostName(char* buffer, std::size_t size) override {
        if (hostNameError != 0) {
            return hostNameError;
        }
        if (hostName.size() + 1 > size) {
            return ENAMETOOLONG;
        }
        std::snprintf(buffer, size, "%s", hostName.c_str());
        return 0;
    }

    std::vector<net::Ipv4Address> Ipv4Addresses(const char* name) override {
        asked.emplace_back(name ? name : "");
        return addresses;
    }

private:
    net::Resolver* m_previous;
};

} // namespace fake

// The workstation's host name and the IPv4 addresses the resolver gives for a
// name. Calls go through a replaceable resolver so that tests can script what
// the machine "is" without asking any name server.
#pragma once

#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <vector>

namespace net {

using Ipv4Address = std::array<BYTE, 4>; // first number of the dotted form first

class Resolver {
public:
    virtual ~Resolver() = default;
    // Writes the zero-terminated host name into buffer; 0 on success, else an errno value.
    virtual int HostName(char* buffer, std::size_t size) = 0;
    // The name's IPv4 addresses in the resolver's order, as it gives them: an
    // address may come more than once (the C library maps an /etc/hosts line
    // for ::1 to 127.0.0.1 in an IPv4 lookup). Empty when nothing resolves.
    virtual std::vector<Ipv4Address> Ipv4Addresses(const char* name) = 0;
};

// The resolver in use: the system's unless a test installed another.
Resolver& CurrentResolver();
// Installs `resolver` (null restores the system's) and returns the previous one.
Resolver* SetResolver(Resolver* resolver);

// gethostname and getaddrinfo (AF_INET).
class SystemResolver : public Resolver {
public:
    int HostName(char* buffer, std::size_t size) override;
    std::vector<Ipv4Address> Ipv4Addresses(const char* name) override;
};

} // namespace net

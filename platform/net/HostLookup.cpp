/*
 * Answers host name and IPv4 lookups through one process-wide resolver pointer. While it is null,
 * CurrentResolver falls back to a system resolver that asks the C library. The pointer is not
 * owned, so an installed resolver must outlive its use here.
 */
#include "platform/net/HostLookup.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

SystemResolver& System() {
    static SystemResolver resolver;
    return resolver;
}

Resolver*& Installed() {
    static Resolver* resolver = nullptr;
    return resolver;
}

} // namespace

Resolver& CurrentResolver() {
    Resolver* resolver = Installed();
    return resolver ? *resolver : System();
}

Resolver* SetResolver(Resolver* resolver) {
    Resolver* previous = Installed();
    Installed() = resolver;
    // With nothing installed the system resolver itself is returned, so the result is never null
    // and can be passed back to restore the same behaviour.
    return previous ? previous : &System();
}

int SystemResolver::HostName(char* buffer, std::size_t size) {
    if (size == 0) {
        return EINVAL;
    }
    if (gethostname(buffer, size) != 0) {
        // A result of 0 would read as success, so a failure that left errno at 0 becomes EINVAL.
        return errno != 0 ? errno : EINVAL;
    }
    // POSIX leaves a truncated name possibly unterminated.
    if (std::memchr(buffer, '\0', size) == nullptr) {
        return ENAMETOOLONG;
    }
    return 0;
}

std::vector<Ipv4Address> SystemResolver::Ipv4Addresses(const char* name) {
    std::vector<Ipv4Address> addresses;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type, or every address comes back once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (name == nullptr || getaddrinfo(name, nullptr, &hints, &list) != 0) {
        return addresses;
    }
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr ||
            entry->ai_addrlen < sizeof(sockaddr_in)) {
            continue;
        }
        sockaddr_in in{};
        std::memcpy(&in, entry->ai_addr, sizeof in);
        Ipv4Address address{};
        std::memcpy(address.data(), &in.sin_addr.s_addr, address.size()); // network order
        addresses.push_back(address);
    }
    freeaddrinfo(list);
    return addresses;
}

} // namespace net

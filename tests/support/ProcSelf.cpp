/*
 * Joins two views the kernel gives under /proc: the socket inodes behind this process's
 * descriptors, and the UDP table, whose rows carry an inode, a local address and a drop count. The
 * per-port drop total is summed over that join, and the memory figures come from a scan of the
 * status file. Each call reads /proc afresh, and a file that cannot be opened gives 0 or an empty
 * list.
 */
#include "tests/support/ProcSelf.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace kit {

namespace {

std::uint64_t StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        // The colon in the prefix keeps a longer field name from matching; stoull skips the blanks
        // and stops at the unit, so "VmRSS:   5120 kB" gives 5120.
        if (line.rfind(prefix, 0) == 0) {
            return std::stoull(line.substr(prefix.size()));
        }
    }
    return 0;
}

} // namespace

std::vector<UdpSocket> OwnUdpSockets() {
    std::set<unsigned long> inodes;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir)) {
            char target[64] = {};
            const std::string path = std::string("/proc/self/fd/") + entry->d_name;
            // readlink adds no terminator: the zeroed buffer and the byte held back supply it for
            // sscanf.
            const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
            unsigned long inode = 0;
            if (n > 0 && std::sscanf(target, "socket:[%lu]", &inode) == 1) {
                inodes.insert(inode);
            }
        }
        closedir(dir);
    }
    std::vector<UdpSocket> sockets;
    std::ifstream table("/proc/self/net/udp");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        std::string references, pointer;
        std::uint64_t drops = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode >> references >> pointer >> drops;
        unsigned address = 0;
        unsigned port = 0;
        if (inodes.count(inode) == 0 || std::sscanf(local.c_str(), "%x:%x", &address, &port) != 2) {
            continue;
        }
        sockets.push_back({ntohl(address), static_cast<std::uint16_t>(port), drops});
    }
    return sockets;
}

std::uint64_t KernelDrops(std::uint16_t port) {
    std::uint64_t drops = 0;
    for (const UdpSocket& s : OwnUdpSockets()) {
        if (s.port == port) {
            drops += s.drops;
        }
    }
    return drops;
}

std::uint64_t ResidentKb() {
    return StatusKb("VmRSS");
}

std::uint64_t PeakResidentKb() {
    return StatusKb("VmHWM");
}

} // namespace kit

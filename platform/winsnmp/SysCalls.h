// Every system call of the transport goes through this table, so tests can
// put in functions that fail with EINTR or EAGAIN or return short results.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace winsnmp {

struct SysCalls {
    int (*socket)(int domain, int type, int protocol);
    int (*bind)(int fd, const sockaddr* address, socklen_t length);
    int (*setsockopt)(int fd, int level, int name, const void* value, socklen_t length);
    int (*getsockname)(int fd, sockaddr* address, socklen_t* length);
    ssize_t (*sendto)(int fd, const void* data, size_t size, int flags, const sockaddr* to,
                      socklen_t length);
    int (*recvmmsg)(int fd, mmsghdr* messages, unsigned int count, int flags, timespec* timeout);
    int (*poll)(pollfd* fds, nfds_t count, int timeout);
    int (*eventfd)(unsigned int initial, int flags);
    ssize_t (*read)(int fd, void* data, size_t size);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*close)(int fd);
};

// The table in use; the real calls unless a test installed its own.
const SysCalls& Sys();
const SysCalls& RealSysCalls();
// Installs `calls` (which must outlive its use) or, with nullptr, the real ones.
// Meant for tests, before sessions are opened or while none is busy.
void InstallSysCalls(const SysCalls* calls);

} // namespace winsnmp

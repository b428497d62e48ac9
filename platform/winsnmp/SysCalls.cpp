/*
 * Keeps the current system call table behind one atomic pointer. Sys() reads it anew on each call,
 * so an installed table applies from the next Sys(), while references already taken still use the
 * old one.
 */
#include "platform/winsnmp/SysCalls.h"

#include <atomic>
#include <sys/eventfd.h>
#include <unistd.h>

namespace winsnmp {

namespace {

const SysCalls kReal{
    ::socket, ::bind,    ::setsockopt, ::getsockname, ::sendto, ::recvmmsg,
    ::poll,   ::eventfd, ::read,       ::write,       ::close,
};

std::atomic<const SysCalls*> g_current{&kReal};

} // namespace

const SysCalls& Sys() {
    return *g_current.load(std::memory_order_acquire);
}

const SysCalls& RealSysCalls() {
    return kReal;
}

void InstallSysCalls(const SysCalls* calls) {
    // Release pairs with the acquire in Sys(): a thread that sees the new pointer also sees the
    // table's contents filled in before.
    g_current.store(calls != nullptr ? calls : &kReal, std::memory_order_release);
}

} // namespace winsnmp

// What one recvmmsg(2) call fills: room for kSize datagrams of the largest
// size with their senders, and for each the kernel's count of datagrams it
// dropped on the socket (SO_RXQ_OVFL). One system call per batch instead of
// one per datagram is most of what the receive thread saves in a storm.
#pragma once

#include <sys/socket.h>

#include <netinet/in.h>

#include "platform/winsnmp/SnmpModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace winsnmp {

class ReceiveBatch {
public:
    static constexpr unsigned kSize = 32;

    ReceiveBatch();

    // Ready for the next call: lengths and control data reset.
    mmsghdr* Prepare();
    unsigned Size() const { return kSize; }

    const std::uint8_t* Data(unsigned i) const { return m_data.get() + i * kStride; }
    std::size_t Length(unsigned i) const { return m_headers[i].msg_len; }
    const sockaddr_in& From(unsigned i) const { return m_from[i]; }
    socklen_t FromLength(unsigned i) const { return m_headers[i].msg_hdr.msg_namelen; }
    // The socket's drop count that came with datagram i, if the kernel gave one.
    std::optional<std::uint32_t> KernelDrops(unsigned i) const;

private:
    // Room for one control message carrying a 32-bit count, as unsigned ints
    // so that it is aligned for cmsghdr.
    static constexpr std::size_t kControlWords =
        (CMSG_SPACE(sizeof(std::uint32_t)) + sizeof(unsigned) - 1) / sizeof(unsigned);

    // The largest datagram and one byte more, which tells a cut one.
    static constexpr std::size_t kStride = kMaxDatagram + 1;

    // Not cleared: the pages of a slot become resident only as far as
    // datagrams fill them, so small traps keep a few pages of the 2 MiB.
    std::unique_ptr<std::uint8_t[]> m_data;
    std::vector<mmsghdr> m_headers;
    std::vector<iovec> m_vectors;
    std::vector<sockaddr_in> m_from;
    std::vector<unsigned> m_control;
};

} // namespace winsnmp

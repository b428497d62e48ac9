/*
 * Lays out the buffers for a recvmmsg call and finds the kernel's drop count in what came back.
 * Prepare must run before each call, and it resets the lengths, so a batch's results have to be
 * read before the next Prepare.
 */
#include "platform/winsnmp/ReceiveBatch.h"

#include <cstring>

namespace winsnmp {

ReceiveBatch::ReceiveBatch()
    : m_data(new std::uint8_t[kSize * kStride]), m_headers(kSize), m_vectors(kSize), m_from(kSize),
      m_control(kSize * kControlWords) {}

mmsghdr* ReceiveBatch::Prepare() {
    for (unsigned i = 0; i < kSize; ++i) {
        m_vectors[i] = {m_data.get() + i * kStride, kStride};
        msghdr& h = m_headers[i].msg_hdr;
        h.msg_name = &m_from[i];
        // The kernel overwrites this length, msg_controllen and msg_flags with what it delivered,
        // so each is set anew.
        h.msg_namelen = sizeof(sockaddr_in);
        h.msg_iov = &m_vectors[i];
        h.msg_iovlen = 1;
        h.msg_control = m_control.data() + i * kControlWords;
        h.msg_controllen = kControlWords * sizeof(unsigned);
        h.msg_flags = 0;
        m_headers[i].msg_len = 0;
    }
    return m_headers.data();
}

std::optional<std::uint32_t> ReceiveBatch::KernelDrops(unsigned i) const {
    // CMSG_NXTHDR takes a non-const header, though it only reads it.
    auto* header = const_cast<msghdr*>(&m_headers[i].msg_hdr);
    for (cmsghdr* c = CMSG_FIRSTHDR(header); c != nullptr; c = CMSG_NXTHDR(header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL &&
            c->cmsg_len >= CMSG_LEN(sizeof(std::uint32_t))) {
            std::uint32_t count = 0;
            // Copied bytewise, as CMSG_DATA need not be aligned for the count.
            std::memcpy(&count, CMSG_DATA(c), sizeof count);
            return count;
        }
    }
    return std::nullopt;
}

} // namespace winsnmp

/*
 * Appends BER elements to the end of the caller's buffer and leaves what it already holds in
 * place. The length stands before the contents, so integers and OIDs are first built in a buffer
 * of their own and then handed to PutTlv, which writes tag, length and contents. A nested
 * structure is built the same way, from the inside out.
 */
#include "platform/winsnmp/BerWriter.h"

#include <algorithm>

namespace winsnmp {

namespace {

// From 128 on, an octet with the count of length octets goes first: 300 becomes 82 01 2C.
void PutLength(Octets& out, std::size_t length) {
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
        return;
    }
    std::uint8_t digits[sizeof(std::size_t)];
    std::size_t count = 0;
    for (std::size_t rest = length; rest != 0; rest >>= 8) {
        digits[count++] = static_cast<std::uint8_t>(rest & 0xFFu);
    }
    out.push_back(static_cast<std::uint8_t>(0x80u | count));
    while (count > 0) {
        out.push_back(digits[--count]);
    }
}

// Seven bits to an octet, high group first, the top bit set on all but the last: 311 becomes 82
// 37.
void PutBase128(Octets& out, std::uint64_t value) {
    std::uint8_t digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<std::uint8_t>(value & 0x7Fu);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.push_back(static_cast<std::uint8_t>(digits[--count] | 0x80u));
    }
    out.push_back(digits[0]);
}

} // namespace

// `contents` must not lie inside `out`, whose storage may move before the copy.
void PutTlv(Octets& out, std::uint8_t tag, std::span<const std::uint8_t> contents) {
    // Tag, at most five length octets for any datagram, then the contents;
    // growing geometrically, as push_back would, keeps long lists linear.
    const std::size_t need = out.size() + 6 + contents.size();
    if (need > out.capacity()) {
        out.reserve(std::max(need, 2 * out.capacity()));
    }
    out.push_back(tag);
    PutLength(out, contents.size());
    out.insert(out.end(), contents.begin(), contents.end());
}

void PutSigned(Octets& out, std::uint8_t tag, std::int64_t value) {
    std::uint8_t bytes[8];
    const auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    }
    // A leading octet goes while the next one still shows the same sign: 128 stays 00 80, -128
    // becomes 80.
    std::size_t first = 0;
    while (first < 7 && ((bytes[first] == 0x00 && (bytes[first + 1] & 0x80u) == 0) ||
                         (bytes[first] == 0xFF && (bytes[first + 1] & 0x80u) != 0))) {
        ++first;
    }
    PutTlv(out, tag, std::span<const std::uint8_t>(bytes + first, 8 - first));
}

void PutUnsigned(Octets& out, std::uint8_t tag, std::uint64_t value) {
    std::uint8_t bytes[9];
    // The zero in front keeps a value with its top bit set from reading as negative.
    bytes[0] = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i + 1] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
    }
    std::size_t first = 0;
    while (first < 8 && bytes[first] == 0x00 && (bytes[first + 1] & 0x80u) == 0) {
        ++first;
    }
    PutTlv(out, tag, std::span<const std::uint8_t>(bytes + first, 9 - first));
}

bool IsEncodableOid(const Oid& oid) {
    if (oid.size() < 2 || oid.size() > kMaxOidLength || oid[0] > 2) {
        return false;
    }
    // Under 0, a second arc of 40 would encode just as 1.0 does.
    return oid[0] == 2 || oid[1] < 40;
}

bool PutOid(Octets& out, std::uint8_t tag, const Oid& oid) {
    if (!IsEncodableOid(oid)) {
        return false;
    }
    Octets contents;
    contents.reserve(oid.size() * 2);
    // Summed in 64 bits, because 2.4294967295 gives 4294967375.
    PutBase128(contents, std::uint64_t{oid[0]} * 40 + oid[1]);
    for (std::size_t i = 2; i < oid.size(); ++i) {
        PutBase128(contents, oid[i]);
    }
    PutTlv(out, tag, contents);
    return true;
}

} // namespace winsnmp

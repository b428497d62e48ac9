/*
 * Steps over BER elements whose length has the long form and decodes the contents of integers and
 * object identifiers. NextLongForm hands out a view of the contents and moves m_rest past the
 * element; the value decoders work on such views and keep no state. Failures come back as a
 * DecodeError, and the caller's output is written only on success. Storing and merely checking an
 * OID share one template, so both apply the same rules.
 */
#include "platform/winsnmp/BerReader.h"

#include <algorithm>

namespace winsnmp {

const char* ToString(DecodeError error) {
    switch (error) {
    case DecodeError::None:
        return "none";
    case DecodeError::Truncated:
        return "truncated";
    case DecodeError::HighTagNumber:
        return "high tag number";
    case DecodeError::IndefiniteLength:
        return "indefinite length";
    case DecodeError::LengthTooLong:
        return "length too long";
    case DecodeError::UnexpectedTag:
        return "unexpected tag";
    case DecodeError::TrailingData:
        return "trailing data";
    case DecodeError::BadInteger:
        return "bad integer";
    case DecodeError::IntegerRange:
        return "integer out of range";
    case DecodeError::BadNull:
        return "bad null";
    case DecodeError::BadOid:
        return "bad object identifier";
    case DecodeError::OidArcRange:
        return "sub-identifier out of range";
    case DecodeError::OidTooLong:
        return "too many sub-identifiers";
    case DecodeError::BadIpAddress:
        return "bad IpAddress";
    case DecodeError::ConstructedValue:
        return "constructed value";
    case DecodeError::BadPduType:
        return "bad PDU type";
    case DecodeError::BadTrapField:
        return "bad trap field";
    case DecodeError::UnsupportedVersion:
        return "unsupported version";
    case DecodeError::BadV3Header:
        return "bad SNMPv3 header";
    case DecodeError::BadSecurityModel:
        return "unknown security model";
    case DecodeError::BadSecurityParams:
        return "bad USM security parameters";
    }
    // Reached only by a value outside the cases above; with no default label, a compiler can warn
    // about an enumerator that has no text.
    return "?";
}

// On entry m_rest must hold at least the tag and the first length octet, and that octet must not
// be a short length, whose low bits would be taken for a count of octets. On error m_rest stays
// where it was.
DecodeError BerReader::NextLongForm(Bytes& contents) {
    std::size_t pos = 1;
    std::size_t length = m_rest[pos++];
    if (length == 0x80) {
        return DecodeError::IndefiniteLength;
    }
    // The low seven bits count the length octets that follow: 82 01 00 has two of them and means
    // 256 octets of contents.
    const std::size_t count = length & 0x7Fu;
    if (count > 4) {
        return DecodeError::LengthTooLong;
    }
    if (m_rest.size() - pos < count) {
        return DecodeError::Truncated;
    }
    length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        length = (length << 8) | m_rest[pos++];
    }
    // pos never exceeds the size here, so the subtraction cannot wrap, whereas pos + length could
    // where size_t has 32 bits.
    if (m_rest.size() - pos < length) {
        return DecodeError::Truncated;
    }
    contents = m_rest.subspan(pos, length);
    m_rest = m_rest.subspan(pos + length);
    return DecodeError::None;
}

namespace {

// Drops leading octets that only repeat the sign.
Bytes StripSignPadding(Bytes c) {
    // 00 00 7F becomes 7F, but 00 80 keeps its 00, without which 128 would read as -128. One octet
    // is left at least.
    while (c.size() > 1 &&
           ((c[0] == 0x00 && (c[1] & 0x80u) == 0) || (c[0] == 0xFF && (c[1] & 0x80u) != 0))) {
        c = c.subspan(1);
    }
    return c;
}

} // namespace

DecodeError DecodeSignedLong(Bytes contents, std::int64_t min, std::int64_t max,
                             std::int64_t& out) {
    if (contents.empty()) {
        return DecodeError::BadInteger;
    }
    const Bytes c = StripSignPadding(contents);
    // Measured after stripping, so a small number with long padding still passes.
    if (c.size() > 8) {
        return DecodeError::IntegerRange;
    }
    const bool negative = (c[0] & 0x80u) != 0;
    // Starting from all ones extends the sign of a short negative value: FF 7F ends as
    // 0xFFFFFFFFFFFFFF7F, which is -129.
    std::uint64_t bits = negative ? ~std::uint64_t{0} : 0;
    for (const std::uint8_t b : c) {
        bits = (bits << 8) | b;
    }
    const auto value = static_cast<std::int64_t>(bits);
    if (value < min || value > max) {
        return DecodeError::IntegerRange;
    }
    out = value;
    return DecodeError::None;
}

DecodeError DecodeUnsignedLong(Bytes contents, std::uint64_t max, std::uint64_t& out) {
    if (contents.empty()) {
        return DecodeError::BadInteger;
    }
    Bytes c = StripSignPadding(contents);
    if ((c[0] & 0x80u) != 0) {
        return DecodeError::IntegerRange; // negative
    }
    // A 00 still in front of other octets only keeps the sign positive. Dropping it lets 2^64 - 1,
    // sent as 00 and eight FF octets, pass the size test below.
    if (c.size() > 1 && c[0] == 0x00) {
        c = c.subspan(1);
    }
    if (c.size() > 8) {
        return DecodeError::IntegerRange;
    }
    std::uint64_t value = 0;
    for (const std::uint8_t b : c) {
        value = (value << 8) | b;
    }
    if (value > max) {
        return DecodeError::IntegerRange;
    }
    out = value;
    return DecodeError::None;
}

namespace {

// The sub-identifiers of OBJECT IDENTIFIER contents into arcs (when kStore;
// a check only counts them). Most sub-identifiers after the first are below
// 128, one octet each, and take the short way.
template <bool kStore>
DecodeError ReadArcs(Bytes contents, std::uint32_t* arcs, std::size_t& count) {
    // A set high bit promises another octet; refusing it at the end is what lets readLong read on
    // without comparing against end.
    if (contents.empty() || (contents.back() & 0x80u) != 0) {
        return DecodeError::BadOid;
    }
    constexpr std::uint64_t kArcMax = 0xFFFFFFFFu;
    // The last octet has its high bit clear, so no sub-identifier runs past it.
    const std::uint8_t* at = contents.data();
    const std::uint8_t* const end = at + contents.size();
    // A sub-identifier of more than one octet, from its first octet `b`.
    const auto readLong = [&at](std::uint8_t b, std::uint64_t limit,
                                std::uint64_t& value) -> DecodeError {
        if (b == 0x80) {
            return DecodeError::BadOid; // X.690 8.19.2: no padding octets
        }
        value = b & 0x7Fu;
        while ((b & 0x80u) != 0) {
            b = *at++;
            value = (value << 7) | (b & 0x7Fu);
            // Testing after each octet keeps value far below 64 bits, so the next shift loses
            // nothing. For 86 8D 20 value goes 6, 781, 100000.
            if (value > limit) {
                return DecodeError::OidArcRange;
            }
        }
        return DecodeError::None;
    };
    // The first encoded value holds two arcs: 40 * X + Y, Y unbounded for X = 2.
    std::uint64_t value = 0;
    // The limit is 80 higher than for other arcs because 2.Y is sent as 80 + Y, and Y may itself
    // reach kArcMax.
    const DecodeError firstError = readLong(*at++, kArcMax + 80, value);
    if (firstError != DecodeError::None) {
        return firstError;
    }
    // 43 gives 1 and 43 - 40 = 3, so 1.3; 120 gives 2.40, since from 80 on the first arc stays 2.
    const std::uint64_t first = value < 40 ? 0 : (value < 80 ? 1 : 2);
    if constexpr (kStore) {
        arcs[0] = static_cast<std::uint32_t>(first);
        arcs[1] = static_cast<std::uint32_t>(value - first * 40);
    }
    std::size_t n = 2;
    while (at < end) {
        const std::uint8_t b = *at++;
        if (b < 0x80) {
            value = b;
        } else {
            const DecodeError error = readLong(b, kArcMax, value);
            if (error != DecodeError::None) {
                return error;
            }
        }
        // Comes before the store, as DecodeOid's vector has no more than kMaxOidLength places.
        if (n >= kMaxOidLength) {
            return DecodeError::OidTooLong;
        }
        if constexpr (kStore) {
            arcs[n] = static_cast<std::uint32_t>(value);
        }
        ++n;
    }
    count = n;
    return DecodeError::None;
}

} // namespace

DecodeError DecodeOid(Bytes contents, Oid& out) {
    // Read straight into the vector that is handed out: each octet ends at
    // most one sub-identifier, and the first holds two arcs, so the octets
    // plus one bound the count.
    Oid arcs(std::min<std::size_t>(contents.size() + 1, kMaxOidLength));
    std::size_t count = 0;
    // Empty contents get a vector of one place, too small for the first two arcs, but ReadArcs
    // refuses them before it stores. 2B 06 01 gets four places and fills them with 1.3.6.1.
    const DecodeError error = ReadArcs<true>(contents, arcs.data(), count);
    if (error == DecodeError::None) {
        arcs.resize(count);
        out = std::move(arcs);
    }
    return error;
}

DecodeError CheckOid(Bytes contents, std::size_t& length) {
    // The null pointer is never written through, because the stores are compiled only for kStore.
    return ReadArcs<false>(contents, nullptr, length);
}

} // namespace winsnmp

/*
 * Turns SNMPv3 datagrams into V3Message values and back, without keys or digests of its own.
 * Decoding an encrypted message takes two steps: DecodeV3Message leaves the ciphertext in
 * `encrypted`, and once decrypted it goes through DecodeScopedPdu; a plain one is read in a single
 * pass. Encoding runs the other way, EncodeScopedPdu first and its octets, encrypted or not, into
 * EncodeV3Message. Both message functions report where the digest's octets lie in the datagram, so
 * that it can be blanked, computed or filled in place. Outputs are written only on success.
 */
#include "platform/winsnmp/V3Message.h"

#include "platform/winsnmp/BerWriter.h"
#include "platform/winsnmp/DecodeTry.h"
#include "platform/winsnmp/MessageCodec.h"

#include <limits>

namespace winsnmp {

namespace {

constexpr std::uint8_t kTagInteger = 0x02;
constexpr std::uint8_t kTagOctets = 0x04;
constexpr std::uint8_t kTagSequence = 0x30;
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// An INTEGER in [min, 2^31-1]; below `min` is `outOfRange`.
DecodeError ReadNonNegative(BerReader& reader, std::int64_t min, DecodeError outOfRange,
                            std::int32_t& out) {
    Bytes contents;
    TRY(reader.Expect(kTagInteger, contents));
    std::int64_t value = 0;
    // Negatives are let through here so that they reach the test below and get the field's own
    // error: a version of -1 gives UnsupportedVersion.
    TRY(DecodeSigned(contents, std::numeric_limits<std::int32_t>::min(), kInt32Max, value));
    if (value < min) {
        return outOfRange;
    }
    out = static_cast<std::int32_t>(value);
    return DecodeError::None;
}

DecodeError ReadOctets(BerReader& reader, std::size_t max, Octets& out) {
    Bytes contents;
    TRY(reader.Expect(kTagOctets, contents));
    if (contents.size() > max) {
        return DecodeError::BadSecurityParams;
    }
    out.assign(contents.begin(), contents.end());
    return DecodeError::None;
}

// `base` is where the security parameters start in the datagram, which makes `authOffset` count
// from the datagram's first octet. `out` is filled field by field and may be left half written on
// an error, so the caller passes a message it will discard.
DecodeError ReadUsm(Bytes securityParameters, std::size_t base, UsmParameters& out,
                    std::size_t& authOffset) {
    Bytes body;
    TRY(ExpectWhole(securityParameters, kTagSequence, body));
    BerReader reader(body);
    TRY(ReadOctets(reader, kMaxEngineId, out.engineId));
    // An empty engine ID is accepted because a discovery probe carries none.
    if (!out.engineId.empty() && out.engineId.size() < kMinEngineId) {
        return DecodeError::BadSecurityParams;
    }
    TRY(ReadNonNegative(reader, 0, DecodeError::BadSecurityParams, out.engineBoots));
    TRY(ReadNonNegative(reader, 0, DecodeError::BadSecurityParams, out.engineTime));
    TRY(ReadOctets(reader, kMaxUserName, out.userName));
    Bytes auth;
    TRY(reader.Expect(kTagOctets, auth));
    // The longest digest kept is HMAC-SHA-512's 48 octets (RFC 7860).
    constexpr std::size_t kMaxAuthParameters = 48;
    if (auth.size() > kMaxAuthParameters) {
        return DecodeError::BadSecurityParams;
    }
    out.authParameters.assign(auth.begin(), auth.end());
    // `auth` is a view into the same buffer, so the pointer difference is its position. With a
    // 12-octet engine ID, one-octet boots and time and a 4-octet user name, the digest starts at 2
    // + 14 + 3 + 3 + 6 + 2 = 30 past `base`.
    authOffset = base + static_cast<std::size_t>(auth.data() - securityParameters.data());
    // Salts are 8 octets; a longer one is refused by the privacy check, but
    // nothing above a few octets more is worth keeping.
    constexpr std::size_t kMaxPrivParameters = 32;
    TRY(ReadOctets(reader, kMaxPrivParameters, out.privParameters));
    return reader.Empty() ? DecodeError::None : DecodeError::TrailingData;
}

DecodeError ReadScopedBody(Bytes body, ScopedPdu& out) {
    BerReader reader(body);
    ScopedPdu scoped;
    TRY(ReadOctets(reader, kMaxEngineId, scoped.contextEngineId));
    Bytes name;
    TRY(reader.Expect(kTagOctets, name));
    scoped.contextName.assign(name.begin(), name.end());
    std::uint8_t tag = 0;
    Bytes pdu;
    TRY(reader.Next(tag, pdu));
    TRY(DecodePdu(tag, pdu, scoped.pdu));
    if (!reader.Empty()) {
        return DecodeError::TrailingData;
    }
    out = std::move(scoped);
    return DecodeError::None;
}

void PutOctets(Octets& out, const Octets& octets) {
    PutTlv(out, kTagOctets, octets);
}

} // namespace

// Looks no further than the version, so true does not mean that DecodeV3Message will accept the
// datagram.
bool IsV3Datagram(Bytes datagram) {
    BerReader outer(datagram);
    std::uint8_t tag = 0;
    Bytes body;
    if (outer.Next(tag, body) != DecodeError::None || tag != kTagSequence) {
        return false;
    }
    BerReader reader(body);
    Bytes version;
    return reader.Expect(kTagInteger, version) == DecodeError::None && version.size() == 1 &&
           version[0] == kVersion3;
}

DecodeError DecodeV3Message(Bytes datagram, V3Message& out, std::size_t& authOffset) {
    Bytes body;
    TRY(ExpectWhole(datagram, kTagSequence, body));
    BerReader reader(body);
    std::int32_t version = 0;
    TRY(ReadNonNegative(reader, 0, DecodeError::UnsupportedVersion, version));
    if (version != kVersion3) {
        return DecodeError::UnsupportedVersion;
    }
    V3Message message;
    Bytes global;
    TRY(reader.Expect(kTagSequence, global));
    BerReader header(global);
    TRY(ReadNonNegative(header, 0, DecodeError::BadV3Header, message.msgId));
    TRY(ReadNonNegative(header, kMinMaxSize, DecodeError::BadV3Header, message.maxSize));
    Bytes flags;
    TRY(header.Expect(kTagOctets, flags));
    if (flags.size() != 1) {
        return DecodeError::BadV3Header;
    }
    message.flags = flags[0];
    // The mask leaves other flag bits, such as reportable, out of the decision; only privacy
    // without authentication is refused.
    if ((message.flags & (kFlagAuth | kFlagPriv)) == kFlagPriv) {
        return DecodeError::BadV3Header; // RFC 3412 section 7.2 step 5
    }
    TRY(ReadNonNegative(header, 1, DecodeError::BadV3Header, message.securityModel));
    if (!header.Empty()) {
        return DecodeError::TrailingData;
    }
    // Must precede ReadUsm, since the layout of the security parameters depends on the model.
    if (message.securityModel != kSecurityModelUsm) {
        return DecodeError::BadSecurityModel;
    }
    Bytes security;
    TRY(reader.Expect(kTagOctets, security));
    std::size_t offset = 0;
    TRY(ReadUsm(security, static_cast<std::size_t>(security.data() - datagram.data()), message.usm,
                offset));
    // `scoped` keeps its defaults for an encrypted message until the caller has decrypted it.
    if ((message.flags & kFlagPriv) != 0) {
        Bytes encrypted;
        TRY(reader.Expect(kTagOctets, encrypted));
        message.encrypted.assign(encrypted.begin(), encrypted.end());
    } else {
        Bytes scoped;
        TRY(reader.Expect(kTagSequence, scoped));
        TRY(ReadScopedBody(scoped, message.scoped));
    }
    if (!reader.Empty()) {
        return DecodeError::TrailingData;
    }
    out = std::move(message);
    authOffset = offset;
    return DecodeError::None;
}

// A block cipher can leave padding behind the sequence, whose own length tells where it ends: 61
// octets padded to 64 leave 3, ignored with `allowPadding` and TrailingData without.
DecodeError DecodeScopedPdu(Bytes bytes, bool allowPadding, ScopedPdu& out) {
    BerReader outer(bytes);
    Bytes body;
    TRY(outer.Expect(kTagSequence, body));
    if (!allowPadding && !outer.Empty()) {
        return DecodeError::TrailingData;
    }
    return ReadScopedBody(body, out);
}

bool EncodeScopedPdu(const ScopedPdu& scoped, Octets& out) {
    Octets body;
    PutOctets(body, scoped.contextEngineId);
    PutOctets(body, scoped.contextName);
    if (!EncodePdu(scoped.pdu, body)) {
        return false;
    }
    Octets bytes;
    PutTlv(bytes, kTagSequence, body);
    out = std::move(bytes);
    return true;
}

// `authParameters` must already have the digest's final length, since every enclosing length
// counts it; the digest can then be written over it at `authOffset`.
bool EncodeV3Message(const V3Message& message, const Octets& data, Octets& out,
                     std::size_t& authOffset) {
    // Built from the inside out; the digest's place is counted on the way.
    Octets usm;
    PutOctets(usm, message.usm.engineId);
    PutSigned(usm, kTagInteger, message.usm.engineBoots);
    PutSigned(usm, kTagInteger, message.usm.engineTime);
    PutOctets(usm, message.usm.userName);
    PutOctets(usm, message.usm.authParameters);
    // Right only before the next field is appended, while the digest is the last thing in `usm`:
    // 40 octets less a 12-octet digest gives 28.
    std::size_t offset = usm.size() - message.usm.authParameters.size();
    PutOctets(usm, message.usm.privParameters);
    Octets usmSequence;
    PutTlv(usmSequence, kTagSequence, usm);
    // Adds the size of the sequence's header, 2 octets for contents under 128.
    offset += usmSequence.size() - usm.size();

    Octets global;
    PutSigned(global, kTagInteger, message.msgId);
    PutSigned(global, kTagInteger, message.maxSize);
    PutOctets(global, Octets{message.flags});
    PutSigned(global, kTagInteger, message.securityModel);

    Octets body;
    PutSigned(body, kTagInteger, kVersion3);
    PutTlv(body, kTagSequence, global);
    const std::size_t beforeSecurity = body.size();
    PutTlv(body, kTagOctets, usmSequence);
    // Adds what precedes the security parameters, then their OCTET STRING header.
    offset += beforeSecurity + (body.size() - beforeSecurity - usmSequence.size());
    if ((message.flags & kFlagPriv) != 0) {
        PutOctets(body, data);
    } else {
        // Plain data already carries its SEQUENCE tag from EncodeScopedPdu, so it goes in
        // unwrapped.
        body.insert(body.end(), data.begin(), data.end());
    }
    Octets bytes;
    PutTlv(bytes, kTagSequence, body);
    if (bytes.size() > kMaxDatagram) {
        return false;
    }
    // The outer header's size is known only now: 2 octets for a 100-octet body, 3 for a 200-octet
    // one.
    offset += bytes.size() - body.size();
    out = std::move(bytes);
    authOffset = offset;
    return true;
}

} // namespace winsnmp

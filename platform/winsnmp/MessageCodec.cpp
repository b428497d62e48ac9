/*
 * Turns SNMPv1 and SNMPv2c messages from bytes into the model's structures and back. Reading goes
 * inward from the outer sequence through version, community and PDU to the bindings; the first
 * error ends it, and left-over bytes inside a message, PDU or binding are an error too. The
 * readers are templates over one flag, which lets a full decoding and a mere check share their
 * tests. Writing builds the contents of each level in a buffer of its own before wrapping them in
 * tag and length. Both directions ask the same function which PDU types a version may carry.
 */
#include "platform/winsnmp/MessageCodec.h"

#include "platform/winsnmp/BerWriter.h"
#include "platform/winsnmp/DecodeTry.h"
#include "platform/winsnmp/TrapTranslation.h"

#include <algorithm>
#include <limits>

namespace winsnmp {

namespace {

constexpr std::uint8_t kTagInteger = 0x02;
constexpr std::uint8_t kTagOctets = 0x04;
constexpr std::uint8_t kTagOid = 0x06;
constexpr std::uint8_t kTagSequence = 0x30;
constexpr std::uint8_t kTagIpAddress = 0x40;
constexpr std::uint8_t kTagTimeTicks = 0x43;

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kUint32Max = std::numeric_limits<std::uint32_t>::max();

DecodeError ReadInt32(BerReader& reader, std::int32_t& out) {
    Bytes contents;
    TRY(reader.Expect(kTagInteger, contents));
    std::int64_t value = 0;
    TRY(DecodeSigned(contents, kInt32Min, kInt32Max, value));
    // The limits given to DecodeSigned are those of 32 bits, so the cast loses nothing.
    out = static_cast<std::int32_t>(value);
    return DecodeError::None;
}

// Reading a message goes one way for a decoding (kKeep: every part kept)
// and another for a check (CheckMessage: only what judging needs, nothing
// allocated); the checks are the same code in both, so that the two accept
// exactly the same bytes.

template <bool kKeep> DecodeError ReadOid(BerReader& reader, Oid& out, std::size_t& length) {
    Bytes contents;
    TRY(reader.Expect(kTagOid, contents));
    // A check builds no OID that it could measure, so CheckOid reports the length instead. CheckIn
    // needs it for a trap's enterprise.
    if constexpr (kKeep) {
        TRY(DecodeOid(contents, out));
        length = out.size();
        return DecodeError::None;
    } else {
        return CheckOid(contents, length);
    }
}

// The BER bit that marks contents made of nested elements: the sequence tag 0x30 has it (0x10 with
// 0x20 added), while 0x47 does not.
constexpr std::uint8_t kConstructed = 0x20;

// Kept as bytes under SNMP_SYNTAX_UNREADABLE; see WinSnmp.h.
template <bool kKeep> DecodeError Unreadable(std::uint8_t tag, Bytes contents, Value& out) {
    if constexpr (kKeep) {
        // The tag stays in the low octet beneath the marker, where PutValue finds it again to send
        // the value back under the same tag.
        out.syntax = SNMP_SYNTAX_UNREADABLE | tag;
        out.octets.assign(contents.begin(), contents.end());
    }
    return DecodeError::None;
}

template <bool kKeep> DecodeError KeepOctets(Bytes contents, Value& out) {
    if constexpr (kKeep) {
        out.octets.assign(contents.begin(), contents.end());
    }
    return DecodeError::None;
}

template <bool kKeep> DecodeError DecodeValue(std::uint8_t tag, Bytes contents, Value& out) {
    // Syntax and numbers are stored in a check too, as they need no allocation; only octets and
    // OIDs depend on kKeep.
    out.syntax = tag;
    switch (tag) {
    case SNMP_SYNTAX_INT: {
        std::int64_t value = 0;
        TRY(DecodeSigned(contents, kInt32Min, kInt32Max, value));
        out.integer = static_cast<std::int32_t>(value);
        return DecodeError::None;
    }
    case SNMP_SYNTAX_BITS:
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_NSAPADDR:
        return KeepOctets<kKeep>(contents, out);
    case SNMP_SYNTAX_IPADDR:
        if (contents.size() != 4) {
            return Unreadable<kKeep>(tag, contents, out);
        }
        return KeepOctets<kKeep>(contents, out);
    case SNMP_SYNTAX_NULL:
    case SNMP_SYNTAX_NOSUCHOBJECT:
    case SNMP_SYNTAX_NOSUCHINSTANCE:
    case SNMP_SYNTAX_ENDOFMIBVIEW:
        // These types say everything with their tag, so a single octet of contents is an error and
        // the whole message goes.
        return contents.empty() ? DecodeError::None : DecodeError::BadNull;
    case SNMP_SYNTAX_OID: {
        if constexpr (kKeep) {
            return DecodeOid(contents, out.oid);
        } else {
            std::size_t length = 0;
            return CheckOid(contents, length);
        }
    }
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
        // The limit is what sets these apart from Counter64: 4294967296 is one too many here, but
        // fits there.
        return DecodeUnsigned(contents, kUint32Max, out.unsig);
    case SNMP_SYNTAX_CNTR64:
        return DecodeUnsigned(contents, std::numeric_limits<std::uint64_t>::max(), out.unsig);
    default:
        // No SNMP value is constructed: contents that would have to be read
        // as nested elements make the message's structure unsure, so it goes.
        if ((tag & kConstructed) != 0) {
            return DecodeError::ConstructedValue;
        }
        return Unreadable<kKeep>(tag, contents, out);
    }
}

// The number of items in a binding list, for reserving; a bad item stops
// the count (the decoding reports it). No more than well-formed bindings
// (7 octets at the least) can fill.
std::size_t CountBindings(Bytes list) {
    // The smallest is 30 05 06 01 00 05 00: two octets of sequence header, three for a one-octet
    // OID and two for a NULL.
    constexpr std::size_t kSmallestBinding = 7;
    std::size_t count = 0;
    for (BerReader scan(list); !scan.Empty(); ++count) {
        std::uint8_t tag = 0;
        Bytes item;
        if (scan.Next(tag, item) != DecodeError::None) {
            break;
        }
    }
    // The cap keeps a list of tiny items from reserving far more than it can hold: 70 octets of
    // empty sequences (30 00) count as 35 items, but room is made for 10.
    return std::min(count, list.size() / kSmallestBinding);
}

// `spare`: room for bindings that the caller adds after decoding.
template <bool kKeep>
DecodeError ReadBindings(BerReader& reader, std::vector<VarBind>& out, std::size_t spare) {
    Bytes list;
    TRY(reader.Expect(kTagSequence, list));
    if constexpr (kKeep) {
        // One reservation covers the list and what the translation adds, so the bindings need not
        // move as the vector grows.
        out.reserve(CountBindings(list) + spare);
    }
    // A check reads every binding into this one, which keeps nothing.
    VarBind scratch;
    BerReader items(list);
    while (!items.Empty()) {
        Bytes item;
        TRY(items.Expect(kTagSequence, item));
        BerReader fields(item);
        // Decoded in place: on an error the whole message is dropped anyway.
        VarBind& binding = kKeep ? out.emplace_back() : scratch;
        std::size_t length = 0;
        TRY(ReadOid<kKeep>(fields, binding.name, length));
        std::uint8_t tag = 0;
        Bytes contents;
        TRY(fields.Next(tag, contents));
        TRY(DecodeValue<kKeep>(tag, contents, binding.value));
        // A binding is a name and a value and nothing else, so a third element fails the message.
        if (!fields.Empty()) {
            return DecodeError::TrailingData;
        }
    }
    return DecodeError::None;
}

template <bool kKeep>
DecodeError ReadV1Trap(BerReader& reader, V1TrapFields& out, std::size_t& enterpriseLength) {
    // The fields come in the order in which PutPdu writes them, so a change to one side needs the
    // same change to the other.
    TRY(ReadOid<kKeep>(reader, out.enterprise, enterpriseLength));
    Bytes contents;
    TRY(reader.Expect(kTagIpAddress, contents));
    // An IpAddress of another length inside a binding is kept as unreadable, but this fixed field
    // has room for four octets only, so here the message fails.
    if (contents.size() != 4) {
        return DecodeError::BadIpAddress;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        out.agentAddr[i] = contents[i];
    }
    TRY(ReadInt32(reader, out.genericTrap));
    TRY(ReadInt32(reader, out.specificTrap));
    TRY(reader.Expect(kTagTimeTicks, contents));
    std::uint64_t ticks = 0;
    TRY(DecodeUnsigned(contents, kUint32Max, ticks));
    out.timeStamp = static_cast<std::uint32_t>(ticks);
    return DecodeError::None;
}

template <bool kKeep>
DecodeError ReadPdu(std::uint8_t tag, Bytes contents, Pdu& out, std::size_t& enterpriseLength) {
    out.type = tag;
    BerReader reader(contents);
    // An SNMPv1 trap has a head of its own in place of the three integers. GetBulk takes the
    // common branch: its non-repeaters and max-repetitions land in errorStatus and errorIndex.
    if (tag == SNMP_PDU_V1TRAP) {
        TRY(ReadV1Trap<kKeep>(reader, out.trap, enterpriseLength));
    } else {
        TRY(ReadInt32(reader, out.requestId));
        TRY(ReadInt32(reader, out.errorStatus));
        TRY(ReadInt32(reader, out.errorIndex));
    }
    // An SNMPv1 trap is translated next, in the same list.
    const std::size_t spare = tag == SNMP_PDU_V1TRAP ? kV1TrapSpareBindings : 0;
    TRY(ReadBindings<kKeep>(reader, out.bindings, spare));
    return reader.Empty() ? DecodeError::None : DecodeError::TrailingData;
}

// The message's frame; its PDU in `pdu`. On an error the parts read so far
// are left in `out` and `pdu`, for the callers to throw away.
template <bool kKeep>
DecodeError ReadMessage(Bytes datagram, Message& out, Bytes& community, Pdu& pdu,
                        std::size_t& enterpriseLength) {
    Bytes body;
    TRY(ExpectWhole(datagram, kTagSequence, body));
    BerReader reader(body);
    TRY(ReadInt32(reader, out.version));
    // Tested before the next field is read, since an SNMPv3 message has a sequence where the
    // community would be: it should be reported as an unsupported version, not as a wrong tag.
    if (out.version != kVersion1 && out.version != kVersion2c) {
        return DecodeError::UnsupportedVersion;
    }
    TRY(reader.Expect(kTagOctets, community));
    // `community` is a view into the datagram. A kept message gets its own copy, so that it can
    // outlive the buffer.
    if constexpr (kKeep) {
        out.community.assign(community.begin(), community.end());
    }
    std::uint8_t tag = 0;
    Bytes contents;
    TRY(reader.Next(tag, contents));
    // The tag decides which layout ReadPdu expects, so it is settled first. An SNMPv1 trap inside
    // an SNMPv2c message stops here.
    if (!PduAllowed(out.version, tag)) {
        return DecodeError::BadPduType;
    }
    TRY(ReadPdu<kKeep>(tag, contents, pdu, enterpriseLength));
    return reader.Empty() ? DecodeError::None : DecodeError::TrailingData;
}

#undef TRY

bool PutValue(Octets& out, const Value& value) {
    // Only the low octet is the tag. The switch looks at the whole syntax, so an unreadable value,
    // with its marker above the tag, falls to the default case even when its tag is that of a
    // known type.
    const auto tag = static_cast<std::uint8_t>(value.syntax);
    switch (value.syntax) {
    case SNMP_SYNTAX_INT:
        PutSigned(out, tag, value.integer);
        return true;
    case SNMP_SYNTAX_BITS:
        // RFC 3417 section 8: BITS travels as an OCTET STRING.
        PutTlv(out, static_cast<std::uint8_t>(SNMP_SYNTAX_OCTETS), value.octets);
        return true;
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_NSAPADDR:
        PutTlv(out, tag, value.octets);
        return true;
    case SNMP_SYNTAX_IPADDR:
        // An address that arrived with another length carries the unreadable marker and does not
        // come this way; this refuses one that was built with the wrong length.
        if (value.octets.size() != 4) {
            return false;
        }
        PutTlv(out, tag, value.octets);
        return true;
    case SNMP_SYNTAX_NULL:
    case SNMP_SYNTAX_NOSUCHOBJECT:
    case SNMP_SYNTAX_NOSUCHINSTANCE:
    case SNMP_SYNTAX_ENDOFMIBVIEW:
        PutTlv(out, tag, {});
        return true;
    case SNMP_SYNTAX_OID:
        return PutOid(out, tag, value.oid);
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
        // `unsig` is 64 bits wide and shared with Counter64, so a value too large for these types
        // is refused rather than cut short.
        if (value.unsig > kUint32Max) {
            return false;
        }
        PutUnsigned(out, tag, value.unsig);
        return true;
    case SNMP_SYNTAX_CNTR64:
        PutUnsigned(out, tag, value.unsig);
        return true;
    default:
        // Sent back as it came (an inform's Response repeats its bindings).
        if ((value.syntax & ~0xFFu) == SNMP_SYNTAX_UNREADABLE && (tag & kConstructed) == 0) {
            PutTlv(out, tag, value.octets);
            return true;
        }
        return false;
    }
}

bool PutBindings(Octets& out, const std::vector<VarBind>& bindings) {
    // BER puts a length ahead of its contents, so the list is finished apart and then wrapped. A
    // binding that cannot be encoded leaves `out` as it was.
    Octets list;
    for (const VarBind& binding : bindings) {
        Octets item;
        if (!PutOid(item, kTagOid, binding.name) || !PutValue(item, binding.value)) {
            return false;
        }
        PutTlv(list, kTagSequence, item);
    }
    PutTlv(out, kTagSequence, list);
    return true;
}

bool PutPdu(Octets& out, const Pdu& pdu) {
    Octets contents;
    if (pdu.type == SNMP_PDU_V1TRAP) {
        if (!PutOid(contents, kTagOid, pdu.trap.enterprise)) {
            return false;
        }
        PutTlv(contents, kTagIpAddress, pdu.trap.agentAddr);
        PutSigned(contents, kTagInteger, pdu.trap.genericTrap);
        PutSigned(contents, kTagInteger, pdu.trap.specificTrap);
        PutUnsigned(contents, kTagTimeTicks, pdu.trap.timeStamp);
    } else {
        PutSigned(contents, kTagInteger, pdu.requestId);
        PutSigned(contents, kTagInteger, pdu.errorStatus);
        PutSigned(contents, kTagInteger, pdu.errorIndex);
    }
    if (!PutBindings(contents, pdu.bindings)) {
        return false;
    }
    // The first write to `out`, made once all the contents have been encoded, so a failure above
    // adds nothing to it.
    PutTlv(out, static_cast<std::uint8_t>(pdu.type), contents);
    return true;
}

} // namespace

// A version other than these two is refused for every type, kVersion3 included. PDUs for SNMPv3
// are therefore asked about as SNMPv2c, as DecodePdu and EncodePdu do, and a message that
// TakeInSecured has marked as version 3 cannot go through EncodeMessage.
bool PduAllowed(std::int32_t version, int type) {
    switch (type) {
    case SNMP_PDU_GET:
    case SNMP_PDU_GETNEXT:
    case SNMP_PDU_RESPONSE:
    case SNMP_PDU_SET:
        return version == kVersion1 || version == kVersion2c;
    case SNMP_PDU_V1TRAP:
        return version == kVersion1;
    case SNMP_PDU_GETBULK:
    case SNMP_PDU_INFORM:
    case SNMP_PDU_TRAP:
    case SNMP_PDU_REPORT:
        return version == kVersion2c;
    default:
        return false;
    }
}

DecodeError DecodeMessage(Bytes datagram, Message& out) {
    Message message;
    Bytes community;
    std::size_t enterpriseLength = 0;
    const DecodeError error =
        ReadMessage<true>(datagram, message, community, message.pdu, enterpriseLength);
    if (error == DecodeError::None) {
        out = std::move(message);
    }
    return error;
}

DecodeError CheckMessage(Bytes datagram, MessageHead& out) {
    // Only the PDU's fixed fields are written: the binding lists stay empty.
    Message frame;
    Pdu pdu;
    MessageHead head;
    const DecodeError error =
        ReadMessage<false>(datagram, frame, head.community, pdu, head.enterpriseLength);
    if (error == DecodeError::None) {
        // The community is already in `head`, where ReadMessage put it. Fields that the PDU does
        // not have keep their defaults: a trap of SNMPv1 leaves requestId alone, and other types
        // leave the two trap numbers alone.
        head.version = frame.version;
        head.pduType = pdu.type;
        head.requestId = pdu.requestId;
        head.genericTrap = pdu.trap.genericTrap;
        head.specificTrap = pdu.trap.specificTrap;
        out = head;
    }
    return error;
}

bool EncodeMessage(const Message& message, Octets& out) {
    if (!PduAllowed(message.version, message.pdu.type)) {
        return false;
    }
    Octets body;
    PutSigned(body, kTagInteger, message.version);
    PutTlv(body, kTagOctets, message.community);
    if (!PutPdu(body, message.pdu)) {
        return false;
    }
    Octets bytes;
    PutTlv(bytes, kTagSequence, body);
    // Measured on the finished message, because the outer tag and length count as well: a body of
    // exactly kMaxDatagram octets is already too long.
    if (bytes.size() > kMaxDatagram) {
        return false;
    }
    out = std::move(bytes);
    return true;
}

DecodeError DecodePdu(std::uint8_t tag, Bytes contents, Pdu& out) {
    // Asking as SNMPv2c rules out the SNMPv1 trap, so ReadPdu takes its common branch and
    // enterpriseLength stays 0.
    if (!PduAllowed(kVersion2c, tag)) {
        return DecodeError::BadPduType;
    }
    Pdu pdu;
    std::size_t enterpriseLength = 0;
    const DecodeError error = ReadPdu<true>(tag, contents, pdu, enterpriseLength);
    if (error == DecodeError::None) {
        out = std::move(pdu);
    }
    return error;
}

// The PDU is appended to whatever `out` already holds, unlike EncodeMessage, which replaces it.
bool EncodePdu(const Pdu& pdu, Octets& out) {
    return PduAllowed(kVersion2c, pdu.type) && PutPdu(out, pdu);
}

} // namespace winsnmp

#include "platform/winsnmp/MessageCodec.h"

#include "platform/winsnmp/BerWriter.h"
#include "platform/winsnmp/DecodeTry.h"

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
    out = static_cast<std::int32_t>(value);
    return DecodeError::None;
}

DecodeError ReadOid(BerReader& reader, Oid& out) {
    Bytes contents;
    TRY(reader.Expect(kTagOid, contents));
    return DecodeOid(contents, out);
}

constexpr std::uint8_t kConstructed = 0x20;

// Kept as bytes under SNMP_SYNTAX_UNREADABLE; see WinSnmp.h.
DecodeError Unreadable(std::uint8_t tag, Bytes contents, Value& out) {
    out.syntax = SNMP_SYNTAX_UNREADABLE | tag;
    out.octets.assign(contents.begin(), contents.end());
    return DecodeError::None;
}

DecodeError DecodeValue(std::uint8_t tag, Bytes contents, Value& out) {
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
        out.octets.assign(contents.begin(), contents.end());
        return DecodeError::None;
    case SNMP_SYNTAX_IPADDR:
        if (contents.size() != 4) {
            return Unreadable(tag, contents, out);
        }
        out.octets.assign(contents.begin(), contents.end());
        return DecodeError::None;
    case SNMP_SYNTAX_NULL:
    case SNMP_SYNTAX_NOSUCHOBJECT:
    case SNMP_SYNTAX_NOSUCHINSTANCE:
    case SNMP_SYNTAX_ENDOFMIBVIEW:
        return contents.empty() ? DecodeError::None : DecodeError::BadNull;
    case SNMP_SYNTAX_OID:
        return DecodeOid(contents, out.oid);
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
        return DecodeUnsigned(contents, kUint32Max, out.unsig);
    case SNMP_SYNTAX_CNTR64:
        return DecodeUnsigned(contents, std::numeric_limits<std::uint64_t>::max(), out.unsig);
    default:
        // No SNMP value is constructed: contents that would have to be read
        // as nested elements make the message's structure unsure, so it goes.
        if ((tag & kConstructed) != 0) {
            return DecodeError::ConstructedValue;
        }
        return Unreadable(tag, contents, out);
    }
}

DecodeError ReadBindings(BerReader& reader, std::vector<VarBind>& out) {
    Bytes list;
    TRY(reader.Expect(kTagSequence, list));
    // Counting the items first saves growing the list binding by binding; a
    // bad item stops the count, and the decoding below reports it. No more
    // is reserved than well-formed bindings (7 octets at the least) can fill.
    constexpr std::size_t kSmallestBinding = 7;
    std::size_t count = 0;
    for (BerReader scan(list); !scan.Empty(); ++count) {
        std::uint8_t tag = 0;
        Bytes item;
        if (scan.Next(tag, item) != DecodeError::None) {
            break;
        }
    }
    out.reserve(std::min(count, list.size() / kSmallestBinding));
    BerReader items(list);
    while (!items.Empty()) {
        Bytes item;
        TRY(items.Expect(kTagSequence, item));
        BerReader fields(item);
        // Decoded in place: on an error the whole message is dropped anyway.
        VarBind& binding = out.emplace_back();
        TRY(ReadOid(fields, binding.name));
        std::uint8_t tag = 0;
        Bytes contents;
        TRY(fields.Next(tag, contents));
        TRY(DecodeValue(tag, contents, binding.value));
        if (!fields.Empty()) {
            return DecodeError::TrailingData;
        }
    }
    return DecodeError::None;
}

DecodeError ReadV1Trap(BerReader& reader, V1TrapFields& out) {
    TRY(ReadOid(reader, out.enterprise));
    Bytes contents;
    TRY(reader.Expect(kTagIpAddress, contents));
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

DecodeError ReadPdu(std::uint8_t tag, Bytes contents, Pdu& out) {
    out.type = tag;
    BerReader reader(contents);
    if (tag == SNMP_PDU_V1TRAP) {
        TRY(ReadV1Trap(reader, out.trap));
    } else {
        TRY(ReadInt32(reader, out.requestId));
        TRY(ReadInt32(reader, out.errorStatus));
        TRY(ReadInt32(reader, out.errorIndex));
    }
    TRY(ReadBindings(reader, out.bindings));
    return reader.Empty() ? DecodeError::None : DecodeError::TrailingData;
}

#undef TRY

bool PutValue(Octets& out, const Value& value) {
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
    PutTlv(out, static_cast<std::uint8_t>(pdu.type), contents);
    return true;
}

} // namespace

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
    BerReader outer(datagram);
    Bytes body;
    DecodeError error = outer.Expect(kTagSequence, body);
    if (error != DecodeError::None) {
        return error;
    }
    if (!outer.Empty()) {
        return DecodeError::TrailingData;
    }
    BerReader reader(body);
    Message message;
    if ((error = ReadInt32(reader, message.version)) != DecodeError::None) {
        return error;
    }
    if (message.version != kVersion1 && message.version != kVersion2c) {
        return DecodeError::UnsupportedVersion;
    }
    Bytes community;
    if ((error = reader.Expect(kTagOctets, community)) != DecodeError::None) {
        return error;
    }
    message.community.assign(community.begin(), community.end());
    std::uint8_t tag = 0;
    Bytes pdu;
    if ((error = reader.Next(tag, pdu)) != DecodeError::None) {
        return error;
    }
    if (!PduAllowed(message.version, tag)) {
        return DecodeError::BadPduType;
    }
    if ((error = ReadPdu(tag, pdu, message.pdu)) != DecodeError::None) {
        return error;
    }
    if (!reader.Empty()) {
        return DecodeError::TrailingData;
    }
    out = std::move(message);
    return DecodeError::None;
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
    if (bytes.size() > kMaxDatagram) {
        return false;
    }
    out = std::move(bytes);
    return true;
}

DecodeError DecodePdu(std::uint8_t tag, Bytes contents, Pdu& out) {
    if (!PduAllowed(kVersion2c, tag)) {
        return DecodeError::BadPduType;
    }
    Pdu pdu;
    const DecodeError error = ReadPdu(tag, contents, pdu);
    if (error == DecodeError::None) {
        out = std::move(pdu);
    }
    return error;
}

bool EncodePdu(const Pdu& pdu, Octets& out) {
    return PduAllowed(kVersion2c, pdu.type) && PutPdu(out, pdu);
}

} // namespace winsnmp

#include "platform/winsnmp/MessageCodec.h"

#include "platform/winsnmp/BerWriter.h"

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

#define TRY(expr)                                                                                  \
    do {                                                                                           \
        const DecodeError e_ = (expr);                                                             \
        if (e_ != DecodeError::None) {                                                             \
            return e_;                                                                             \
        }                                                                                          \
    } while (false)

DecodeError readInt32(BerReader& reader, std::int32_t& out) {
    Bytes contents;
    TRY(reader.expect(kTagInteger, contents));
    std::int64_t value = 0;
    TRY(decodeSigned(contents, kInt32Min, kInt32Max, value));
    out = static_cast<std::int32_t>(value);
    return DecodeError::None;
}

DecodeError readOid(BerReader& reader, Oid& out) {
    Bytes contents;
    TRY(reader.expect(kTagOid, contents));
    return decodeOid(contents, out);
}

constexpr std::uint8_t kConstructed = 0x20;

// Kept as bytes under SNMP_SYNTAX_UNREADABLE; see WinSnmp.h.
DecodeError unreadable(std::uint8_t tag, Bytes contents, Value& out) {
    out.syntax = SNMP_SYNTAX_UNREADABLE | tag;
    out.octets.assign(contents.begin(), contents.end());
    return DecodeError::None;
}

DecodeError decodeValue(std::uint8_t tag, Bytes contents, Value& out) {
    out.syntax = tag;
    switch (tag) {
    case SNMP_SYNTAX_INT: {
        std::int64_t value = 0;
        TRY(decodeSigned(contents, kInt32Min, kInt32Max, value));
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
            return unreadable(tag, contents, out);
        }
        out.octets.assign(contents.begin(), contents.end());
        return DecodeError::None;
    case SNMP_SYNTAX_NULL:
    case SNMP_SYNTAX_NOSUCHOBJECT:
    case SNMP_SYNTAX_NOSUCHINSTANCE:
    case SNMP_SYNTAX_ENDOFMIBVIEW:
        return contents.empty() ? DecodeError::None : DecodeError::BadNull;
    case SNMP_SYNTAX_OID:
        return decodeOid(contents, out.oid);
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
        return decodeUnsigned(contents, kUint32Max, out.unsig);
    case SNMP_SYNTAX_CNTR64:
        return decodeUnsigned(contents, std::numeric_limits<std::uint64_t>::max(), out.unsig);
    default:
        // No SNMP value is constructed: contents that would have to be read
        // as nested elements make the message's structure unsure, so it goes.
        if ((tag & kConstructed) != 0) {
            return DecodeError::ConstructedValue;
        }
        return unreadable(tag, contents, out);
    }
}

DecodeError readBindings(BerReader& reader, std::vector<VarBind>& out) {
    Bytes list;
    TRY(reader.expect(kTagSequence, list));
    // Counting the items first saves growing the list binding by binding; a
    // bad item stops the count, and the decoding below reports it. No more
    // is reserved than well-formed bindings (7 octets at the least) can fill.
    constexpr std::size_t kSmallestBinding = 7;
    std::size_t count = 0;
    for (BerReader scan(list); !scan.empty(); ++count) {
        std::uint8_t tag = 0;
        Bytes item;
        if (scan.next(tag, item) != DecodeError::None) {
            break;
        }
    }
    out.reserve(std::min(count, list.size() / kSmallestBinding));
    BerReader items(list);
    while (!items.empty()) {
        Bytes item;
        TRY(items.expect(kTagSequence, item));
        BerReader fields(item);
        // Decoded in place: on an error the whole message is dropped anyway.
        VarBind& binding = out.emplace_back();
        TRY(readOid(fields, binding.name));
        std::uint8_t tag = 0;
        Bytes contents;
        TRY(fields.next(tag, contents));
        TRY(decodeValue(tag, contents, binding.value));
        if (!fields.empty()) {
            return DecodeError::TrailingData;
        }
    }
    return DecodeError::None;
}

DecodeError readV1Trap(BerReader& reader, V1TrapFields& out) {
    TRY(readOid(reader, out.enterprise));
    Bytes contents;
    TRY(reader.expect(kTagIpAddress, contents));
    if (contents.size() != 4) {
        return DecodeError::BadIpAddress;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        out.agentAddr[i] = contents[i];
    }
    TRY(readInt32(reader, out.genericTrap));
    TRY(readInt32(reader, out.specificTrap));
    TRY(reader.expect(kTagTimeTicks, contents));
    std::uint64_t ticks = 0;
    TRY(decodeUnsigned(contents, kUint32Max, ticks));
    out.timeStamp = static_cast<std::uint32_t>(ticks);
    return DecodeError::None;
}

DecodeError readPdu(std::uint8_t tag, Bytes contents, Pdu& out) {
    out.type = tag;
    BerReader reader(contents);
    if (tag == SNMP_PDU_V1TRAP) {
        TRY(readV1Trap(reader, out.trap));
    } else {
        TRY(readInt32(reader, out.requestId));
        TRY(readInt32(reader, out.errorStatus));
        TRY(readInt32(reader, out.errorIndex));
    }
    TRY(readBindings(reader, out.bindings));
    return reader.empty() ? DecodeError::None : DecodeError::TrailingData;
}

#undef TRY

bool putValue(Octets& out, const Value& value) {
    const auto tag = static_cast<std::uint8_t>(value.syntax);
    switch (value.syntax) {
    case SNMP_SYNTAX_INT:
        putSigned(out, tag, value.integer);
        return true;
    case SNMP_SYNTAX_BITS:
        // RFC 3417 section 8: BITS travels as an OCTET STRING.
        putTlv(out, static_cast<std::uint8_t>(SNMP_SYNTAX_OCTETS), value.octets);
        return true;
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_NSAPADDR:
        putTlv(out, tag, value.octets);
        return true;
    case SNMP_SYNTAX_IPADDR:
        if (value.octets.size() != 4) {
            return false;
        }
        putTlv(out, tag, value.octets);
        return true;
    case SNMP_SYNTAX_NULL:
    case SNMP_SYNTAX_NOSUCHOBJECT:
    case SNMP_SYNTAX_NOSUCHINSTANCE:
    case SNMP_SYNTAX_ENDOFMIBVIEW:
        putTlv(out, tag, {});
        return true;
    case SNMP_SYNTAX_OID:
        return putOid(out, tag, value.oid);
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
        if (value.unsig > kUint32Max) {
            return false;
        }
        putUnsigned(out, tag, value.unsig);
        return true;
    case SNMP_SYNTAX_CNTR64:
        putUnsigned(out, tag, value.unsig);
        return true;
    default:
        // Sent back as it came (an inform's Response repeats its bindings).
        if ((value.syntax & ~0xFFu) == SNMP_SYNTAX_UNREADABLE && (tag & kConstructed) == 0) {
            putTlv(out, tag, value.octets);
            return true;
        }
        return false;
    }
}

bool putBindings(Octets& out, const std::vector<VarBind>& bindings) {
    Octets list;
    for (const VarBind& binding : bindings) {
        Octets item;
        if (!putOid(item, kTagOid, binding.name) || !putValue(item, binding.value)) {
            return false;
        }
        putTlv(list, kTagSequence, item);
    }
    putTlv(out, kTagSequence, list);
    return true;
}

bool putPdu(Octets& out, const Pdu& pdu) {
    Octets contents;
    if (pdu.type == SNMP_PDU_V1TRAP) {
        if (!putOid(contents, kTagOid, pdu.trap.enterprise)) {
            return false;
        }
        putTlv(contents, kTagIpAddress, pdu.trap.agentAddr);
        putSigned(contents, kTagInteger, pdu.trap.genericTrap);
        putSigned(contents, kTagInteger, pdu.trap.specificTrap);
        putUnsigned(contents, kTagTimeTicks, pdu.trap.timeStamp);
    } else {
        putSigned(contents, kTagInteger, pdu.requestId);
        putSigned(contents, kTagInteger, pdu.errorStatus);
        putSigned(contents, kTagInteger, pdu.errorIndex);
    }
    if (!putBindings(contents, pdu.bindings)) {
        return false;
    }
    putTlv(out, static_cast<std::uint8_t>(pdu.type), contents);
    return true;
}

} // namespace

bool pduAllowed(std::int32_t version, int type) {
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

DecodeError decodeMessage(Bytes datagram, Message& out) {
    BerReader outer(datagram);
    Bytes body;
    DecodeError error = outer.expect(kTagSequence, body);
    if (error != DecodeError::None) {
        return error;
    }
    if (!outer.empty()) {
        return DecodeError::TrailingData;
    }
    BerReader reader(body);
    Message message;
    if ((error = readInt32(reader, message.version)) != DecodeError::None) {
        return error;
    }
    if (message.version != kVersion1 && message.version != kVersion2c) {
        return DecodeError::UnsupportedVersion;
    }
    Bytes community;
    if ((error = reader.expect(kTagOctets, community)) != DecodeError::None) {
        return error;
    }
    message.community.assign(community.begin(), community.end());
    std::uint8_t tag = 0;
    Bytes pdu;
    if ((error = reader.next(tag, pdu)) != DecodeError::None) {
        return error;
    }
    if (!pduAllowed(message.version, tag)) {
        return DecodeError::BadPduType;
    }
    if ((error = readPdu(tag, pdu, message.pdu)) != DecodeError::None) {
        return error;
    }
    if (!reader.empty()) {
        return DecodeError::TrailingData;
    }
    out = std::move(message);
    return DecodeError::None;
}

bool encodeMessage(const Message& message, Octets& out) {
    if (!pduAllowed(message.version, message.pdu.type)) {
        return false;
    }
    Octets body;
    putSigned(body, kTagInteger, message.version);
    putTlv(body, kTagOctets, message.community);
    if (!putPdu(body, message.pdu)) {
        return false;
    }
    Octets bytes;
    putTlv(bytes, kTagSequence, body);
    if (bytes.size() > kMaxDatagram) {
        return false;
    }
    out = std::move(bytes);
    return true;
}

DecodeError DecodePdu(std::uint8_t tag, Bytes contents, Pdu& out) {
    if (!pduAllowed(kVersion2c, tag)) {
        return DecodeError::BadPduType;
    }
    Pdu pdu;
    const DecodeError error = readPdu(tag, contents, pdu);
    if (error == DecodeError::None) {
        out = std::move(pdu);
    }
    return error;
}

bool EncodePdu(const Pdu& pdu, Octets& out) {
    return pduAllowed(kVersion2c, pdu.type) && putPdu(out, pdu);
}

} // namespace winsnmp

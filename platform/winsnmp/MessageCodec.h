// SNMPv1 (RFC 1157) and SNMPv2c (RFC 1901, RFC 3416) messages to and from
// bytes. Decoding is all or nothing: on any error `out` is left untouched. A
// well-formed binding whose value the layer cannot read (a primitive tag that
// is no SMI type, an IpAddress that is not four octets) is no error: it comes
// out under SNMP_SYNTAX_UNREADABLE, so the message's other bindings count.
#pragma once

#include "platform/winsnmp/BerReader.h"
#include "platform/winsnmp/SnmpModel.h"

namespace winsnmp {

DecodeError DecodeMessage(Bytes datagram, Message& out);

// What judging a message needs, read by CheckMessage.
struct MessageHead {
    std::int32_t version = kVersion2c;
    Bytes community; // within the datagram
    int pduType = 0;
    std::int32_t requestId = 0;
    // An SNMPv1 trap's fields that tell whether it can be translated.
    std::int32_t genericTrap = 0;
    std::int32_t specificTrap = 0;
    std::size_t enterpriseLength = 0;
};

// Exactly the checks of DecodeMessage, the same error for the same bytes,
// with nothing allocated: the bindings are walked and checked, not kept.
DecodeError CheckMessage(Bytes datagram, MessageHead& out);

// False when the message cannot be put on the wire: an OID that is not
// encodable, an IpAddress that is not four octets, an unknown syntax (an
// unreadable value goes back out as it came in), a PDU
// type that the version does not carry, or a result above kMaxDatagram.
bool EncodeMessage(const Message& message, Octets& out);

// One PDU (tag and contents) alone, for the SNMPv3 scopedPDU, which carries
// the same PDUs as SNMPv2c; the same rules as in a message.
DecodeError DecodePdu(std::uint8_t tag, Bytes contents, Pdu& out);
bool EncodePdu(const Pdu& pdu, Octets& out);

// Whether `type` may travel in a message of `version` (RFC 3584 section 2.1).
bool PduAllowed(std::int32_t version, int type);

} // namespace winsnmp

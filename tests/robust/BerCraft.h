// SNMP datagrams made by hand for the bad-input tests, without the layer's
// codec: a message is a tree of BER elements that can be written back with
// any element's tag or length replaced, so one valid message yields every
// kind of broken one. The same tree tells what a valid message carries.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace craft {

using winsnmp::Octets;
using Arcs = std::vector<std::uint64_t>; // wide enough for arcs above 2^32-1

// One element: a tag and either contents or children.
struct Element {
    std::uint8_t tag = 0;
    bool constructed = false;
    Octets contents;               // primitive
    std::vector<Element> children; // constructed
};

// How to write one element (by its position in pre-order, 0 being the root).
struct Override {
    std::optional<std::uint8_t> tag;
    std::optional<Octets> length; // the length octets as written
    std::size_t lengthDelta = 0;  // added to the true length (when `length` is unset)
    Octets trailer;               // written after the contents (end-of-contents octets)
};
using Overrides = std::map<std::size_t, Override>;

Octets Write(const Element& root, const Overrides& overrides = {});
// Reads a well-formed message made of SEQUENCE and PDU elements; false when
// the bytes are not one (the bases of the tests are real messages).
bool Read(const Octets& bytes, Element& root);
// Number of elements in pre-order, and the tag and kind of element `index`.
std::size_t Count(const Element& root);
const Element& At(const Element& root, std::size_t index);

// The minimal definite length octets of `n`.
Octets Length(std::size_t n);
Element Primitive(std::uint8_t tag, Octets contents);
Element Constructed(std::uint8_t tag, std::vector<Element> children);
// Two's complement contents, shortest form, of a signed number.
Octets SignedContents(std::int64_t n);
// Unsigned contents: a leading zero octet when the top bit is set.
Octets UnsignedContents(std::uint64_t n);
// X.690 8.19 contents; the first two arcs combine as 40 * X + Y.
Octets OidContents(const Arcs& arcs);
Arcs ArcsOf(const std::string& dotted);

struct Binding {
    Arcs name;
    std::uint8_t tag = 0x05; // the value's tag
    Octets contents;
};

// Version 0 (SNMPv1), 1 (SNMPv2c) or anything else; `pduTag` any tag.
struct Message {
    Octets version = SignedContents(1);
    Octets community;
    std::uint8_t pduTag = 0xA7;
    Octets requestId = SignedContents(1000);
    Octets errorStatus = SignedContents(0);
    Octets errorIndex = SignedContents(0);
    // SNMPv1 Trap-PDU fields, written instead of the three above for tag 0xA4.
    Arcs enterprise;
    Octets agentAddress{127, 0, 0, 1};
    Octets genericTrap = SignedContents(6);
    Octets specificTrap = SignedContents(1);
    Octets timeStamp = UnsignedContents(4242);
    std::vector<Binding> bindings;
};

Element Tree(const Message& message);
Octets Bytes(const Message& message);
// The message a tree of Read holds; false when it is not shaped as one.
bool FromTree(const Element& root, Message& message);

Octets Text(const std::string& text);

Binding Integer(const std::string& name, std::int64_t n);
Binding Unsigned(const std::string& name, std::uint8_t tag, std::uint64_t n);
Binding OctetString(const std::string& name, const std::string& text);
Binding OidValue(const std::string& name, const Arcs& value);

// The SNMPv2 trap of the agent's enterprise: sysUpTime.0, snmpTrapOID.0 =
// set (1) or clear (2) event, then each event OID as an OID-valued binding.
Message EventTrap(const std::string& community, int specific, const std::vector<Arcs>& events);
// A Response carrying `bindings`.
Message Response(const std::string& community, std::vector<Binding> bindings);
// The SNMPv1 form of EventTrap.
Message V1EventTrap(const std::string& community, int specific, const std::vector<Arcs>& events);

// What a delivered message should carry, as text ("type; name=syntax:value; ..."),
// from the message as made: for SNMPv1 traps in the SNMPv2 form of RFC 3584
// section 3.1, a value of no SMI type (or an IpAddress of other than four
// octets) as its bytes under 0x100 | its tag. Used for valid messages only.
std::string Expected(const Message& message);

} // namespace craft

#include "tests/robust/BerCraft.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace craft {

namespace {

constexpr std::uint8_t kSequence = 0x30;

// Decides by exact tag whether ReadOne descends into an element. Any tag other than 0x30 and 0xA0
// to 0xA8 is kept as raw contents, even one whose BER constructed bit is set.
bool IsConstructed(std::uint8_t tag) {
    return tag == kSequence || (tag >= 0xA0 && tag <= 0xA8);
}

// Writes the element and its subtree to the end of `out`. The contents are built first in their
// own buffer because the length precedes them, so a parent's length counts what its children
// really wrote, overrides included.
void WriteOne(const Element& e, const Overrides& overrides, std::size_t& index, Octets& out) {
    // The number is taken before the children advance the shared counter, which makes the
    // numbering pre-order.
    const std::size_t self = index++;
    Octets contents;
    if (e.constructed) {
        for (const Element& child : e.children) {
            WriteOne(child, overrides, index, contents);
        }
    } else {
        contents = e.contents;
    }
    const auto found = overrides.find(self);
    const Override* o = found == overrides.end() ? nullptr : &found->second;
    out.push_back(o != nullptr && o->tag ? *o->tag : e.tag);
    // The sum is unsigned and wraps, so a delta of size_t(-1) on 5 octets of contents announces 4.
    // An explicit `length` replaces the result, delta included.
    Octets length = Length(contents.size() + (o != nullptr ? o->lengthDelta : 0));
    if (o != nullptr && o->length) {
        length = *o->length;
    }
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), contents.begin(), contents.end());
    // The trailer is not counted in this element's own length, but it lands in the parent's
    // contents and so is counted in the parent's.
    if (o != nullptr) {
        out.insert(out.end(), o->trailer.begin(), o->trailer.end());
    }
}

// Parses one element from `at`, which must not be past `end`, and leaves `at` just behind it. On
// false, `at` and `out` may be partly advanced and filled.
bool ReadOne(const Octets& bytes, std::size_t& at, std::size_t end, Element& out) {
    if (end - at < 2) {
        return false;
    }
    out.tag = bytes[at++];
    std::size_t length = bytes[at++];
    // 0x80 is the indefinite form, and above 0x84 more than four length octets would follow; both
    // are refused.
    if (length == 0x80 || length > 0x84) {
        return false;
    }
    if (length > 0x80) {
        const std::size_t count = length & 0x7F;
        if (end - at < count) {
            return false;
        }
        length = 0;
        for (std::size_t i = 0; i < count; ++i) {
            length = length << 8 | bytes[at++];
        }
    }
    // Comparing with the octets left, instead of adding `length` to `at`, keeps a huge length from
    // overflowing the test.
    if (end - at < length) {
        return false;
    }
    const std::size_t stop = at + length;
    out.constructed = IsConstructed(out.tag);
    if (!out.constructed) {
        out.contents.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(stop));
        at = stop;
        return true;
    }
    // Each child is bounded by `stop`, not by the outer `end`, so a child that claims more than
    // its parent holds fails and the loop can only finish exactly at `stop`.
    while (at < stop) {
        Element child;
        if (!ReadOne(bytes, at, stop, child)) {
            return false;
        }
        out.children.push_back(std::move(child));
    }
    return true;
}

// `index` is shared down the recursion and drops by one for each element passed, so a subtree
// without the target leaves behind how many elements are still to skip.
const Element* Find(const Element& e, std::size_t& index) {
    if (index == 0) {
        return &e;
    }
    --index;
    for (const Element& child : e.children) {
        if (const Element* found = Find(child, index)) {
            return found;
        }
    }
    return nullptr;
}

// Starting from -1 for a set top bit extends the sign: FF 7F gives -129. Empty contents give 0,
// and beyond eight octets only the last eight count.
std::int64_t SignedOf(const Octets& c) {
    std::int64_t n = !c.empty() && (c[0] & 0x80) != 0 ? -1 : 0;
    for (const std::uint8_t b : c) {
        n = static_cast<std::int64_t>(static_cast<std::uint64_t>(n) << 8 | b);
    }
    return n;
}

std::uint64_t UnsignedOf(const Octets& c) {
    std::uint64_t n = 0;
    for (const std::uint8_t b : c) {
        n = n << 8 | b;
    }
    return n;
}

// Collects seven bits per octet until one has its top bit clear: 2B is 43, giving 1.3, and 88 37
// is 1079, giving 2.999. A last arc whose final octet still has the top bit set is dropped.
Arcs ArcsOfContents(const Octets& c) {
    Arcs arcs;
    std::uint64_t value = 0;
    for (const std::uint8_t b : c) {
        value = value << 7 | (b & 0x7Fu);
        if ((b & 0x80) != 0) {
            continue;
        }
        if (arcs.empty()) {
            // The second arc is below 40 under first arcs 0 and 1, so every value from 80 up
            // belongs to first arc 2.
            const std::uint64_t first = value < 40 ? 0 : (value < 80 ? 1 : 2);
            arcs.push_back(first);
            arcs.push_back(value - first * 40);
        } else {
            arcs.push_back(value);
        }
        value = 0;
    }
    return arcs;
}

std::string Dotted(const Arcs& arcs) {
    std::string text;
    for (const std::uint64_t arc : arcs) {
        text += (text.empty() ? "" : ".") + std::to_string(arc);
    }
    return text;
}

std::string Hex(const Octets& bytes) {
    std::string text;
    char pair[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string ValueText(std::uint8_t tag, const Octets& c) {
    switch (tag) {
    case 0x02:
        return std::to_string(SignedOf(c));
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x46:
    case 0x47:
        return std::to_string(UnsignedOf(c));
    case 0x06:
        return Dotted(ArcsOfContents(c));
    case 0x04:
    case 0x40:
    case 0x44:
    case 0x45:
        return Hex(c);
    default:
        return "";
    }
}

std::string BindingText(const std::string& name, unsigned syntax, const std::string& value) {
    char code[8];
    std::snprintf(code, sizeof code, "%02x", syntax);
    return "; " + name + "=" + code + ":" + value;
}

// A value the layer cannot read comes as its bytes under 0x100 | its tag.
bool Readable(std::uint8_t tag, const Octets& contents) {
    switch (tag) {
    case 0x40:
        return contents.size() == 4;
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x44:
    case 0x45:
    case 0x46:
    case 0x47:
    case 0x80:
    case 0x81:
    case 0x82:
        return true;
    default:
        return false;
    }
}

std::string BindingText(const std::string& name, std::uint8_t tag, const Octets& contents) {
    if (!Readable(tag, contents)) {
        return BindingText(name, 0x100u | tag, Hex(contents));
    }
    return BindingText(name, tag, ValueText(tag, contents));
}

bool Carries(const Message& m, const std::string& name) {
    return std::any_of(m.bindings.begin(), m.bindings.end(),
                       [&](const Binding& b) { return Dotted(b.name) == name; });
}

} // namespace

// Below 128 the length is a single octet; otherwise a count octet comes first, so 300 gives 82 01
// 2C.
Octets Length(std::size_t n) {
    if (n < 0x80) {
        return {static_cast<std::uint8_t>(n)};
    }
    Octets digits;
    for (; n > 0; n >>= 8) {
        digits.insert(digits.begin(), static_cast<std::uint8_t>(n & 0xFF));
    }
    digits.insert(digits.begin(), static_cast<std::uint8_t>(0x80 | digits.size()));
    return digits;
}

// An override whose number is beyond the last element has no effect.
Octets Write(const Element& root, const Overrides& overrides) {
    Octets out;
    std::size_t index = 0;
    WriteOne(root, overrides, index, out);
    return out;
}

// Octets left over after the root element make the read fail. `root` should be a fresh element,
// since children are appended to it.
bool Read(const Octets& bytes, Element& root) {
    std::size_t at = 0;
    return ReadOne(bytes, at, bytes.size(), root) && at == bytes.size();
}

std::size_t Count(const Element& root) {
    std::size_t n = 1;
    for (const Element& child : root.children) {
        n += Count(child);
    }
    return n;
}

// An index past the end yields the root. The reference points into `root` and is good only while
// that tree stays unchanged.
const Element& At(const Element& root, std::size_t index) {
    const Element* found = Find(root, index);
    return found != nullptr ? *found : root;
}

Element Primitive(std::uint8_t tag, Octets contents) {
    Element e;
    e.tag = tag;
    e.contents = std::move(contents);
    return e;
}

Element Constructed(std::uint8_t tag, std::vector<Element> children) {
    Element e;
    e.tag = tag;
    e.constructed = true;
    e.children = std::move(children);
    return e;
}

Octets SignedContents(std::int64_t n) {
    Octets out;
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>((static_cast<std::uint64_t>(n) >> shift) & 0xFF));
    }
    // A leading octet goes only while the next one still shows the same sign: 128 stays 00 80,
    // while -128 shrinks to 80.
    while (out.size() > 1 &&
           ((out[0] == 0x00 && (out[1] & 0x80) == 0) || (out[0] == 0xFF && (out[1] & 0x80) != 0))) {
        out.erase(out.begin());
    }
    return out;
}

Octets UnsignedContents(std::uint64_t n) {
    Octets out;
    // The body runs at least once so that zero still gets one octet. 4242 becomes 10 92, and 200
    // becomes 00 C8.
    do {
        out.insert(out.begin(), static_cast<std::uint8_t>(n & 0xFF));
        n >>= 8;
    } while (n > 0);
    if ((out[0] & 0x80) != 0) {
        out.insert(out.begin(), 0x00);
    }
    return out;
}

// Each value is split into seven-bit groups, with the top bit set on all but the last: 476 becomes
// 83 5C. Fewer than two arcs give empty contents.
Octets OidContents(const Arcs& arcs) {
    Octets out;
    const auto put = [&out](std::uint64_t value) {
        Octets groups;
        do {
            groups.insert(groups.begin(), static_cast<std::uint8_t>(value & 0x7F));
            value >>= 7;
        } while (value > 0);
        for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
            groups[i] |= 0x80;
        }
        out.insert(out.end(), groups.begin(), groups.end());
    };
    if (arcs.size() < 2) {
        return out;
    }
    put(arcs[0] * 40 + arcs[1]);
    for (std::size_t i = 2; i < arcs.size(); ++i) {
        put(arcs[i]);
    }
    return out;
}

// An empty string gives no arcs; an empty or non-numeric part makes std::stoull throw.
Arcs ArcsOf(const std::string& dotted) {
    Arcs arcs;
    std::istringstream in(dotted);
    std::string arc;
    while (std::getline(in, arc, '.')) {
        arcs.push_back(std::stoull(arc));
    }
    return arcs;
}

// Fixes the numbers that overrides use: 0 message, 1 version, 2 community, 3 PDU, then its fields
// from 4. The binding list is 7, or 9 for tag 0xA4, and each binding after it takes three numbers:
// itself, name, value.
Element Tree(const Message& m) {
    std::vector<Element> list;
    for (const Binding& b : m.bindings) {
        list.push_back(Constructed(
            kSequence, {Primitive(0x06, OidContents(b.name)), Primitive(b.tag, b.contents)}));
    }
    std::vector<Element> pdu;
    if (m.pduTag == 0xA4) {
        pdu = {Primitive(0x06, OidContents(m.enterprise)), Primitive(0x40, m.agentAddress),
               Primitive(0x02, m.genericTrap), Primitive(0x02, m.specificTrap),
               Primitive(0x43, m.timeStamp)};
    } else {
        pdu = {Primitive(0x02, m.requestId), Primitive(0x02, m.errorStatus),
               Primitive(0x02, m.errorIndex)};
    }
    pdu.push_back(Constructed(kSequence, std::move(list)));
    return Constructed(kSequence, {Primitive(0x02, m.version), Primitive(0x04, m.community),
                                   Constructed(m.pduTag, std::move(pdu))});
}

Octets Bytes(const Message& message) {
    return Write(Tree(message));
}

// Checks the shape only, not the tags of the fields. `m` is reset once the outer shape fits, so a
// later false leaves it partly filled; fields that the PDU kind lacks keep their defaults.
bool FromTree(const Element& root, Message& m) {
    if (!root.constructed || root.children.size() != 3 || !root.children[2].constructed) {
        return false;
    }
    m = Message{};
    m.version = root.children[0].contents;
    m.community = root.children[1].contents;
    const Element& pdu = root.children[2];
    m.pduTag = pdu.tag;
    const std::size_t fields = pdu.tag == 0xA4 ? 5 : 3;
    if (pdu.children.size() != fields + 1 || !pdu.children[fields].constructed) {
        return false;
    }
    const auto& f = pdu.children;
    if (pdu.tag == 0xA4) {
        m.enterprise = ArcsOfContents(f[0].contents);
        m.agentAddress = f[1].contents;
        m.genericTrap = f[2].contents;
        m.specificTrap = f[3].contents;
        m.timeStamp = f[4].contents;
    } else {
        m.requestId = f[0].contents;
        m.errorStatus = f[1].contents;
        m.errorIndex = f[2].contents;
    }
    for (const Element& item : f[fields].children) {
        if (item.children.size() != 2) {
            return false;
        }
        m.bindings.push_back({ArcsOfContents(item.children[0].contents), item.children[1].tag,
                              item.children[1].contents});
    }
    return true;
}

Octets Text(const std::string& text) {
    return Octets(text.begin(), text.end());
}

Binding Integer(const std::string& name, std::int64_t n) {
    return {ArcsOf(name), 0x02, SignedContents(n)};
}

Binding Unsigned(const std::string& name, std::uint8_t tag, std::uint64_t n) {
    return {ArcsOf(name), tag, UnsignedContents(n)};
}

Binding OctetString(const std::string& name, const std::string& text) {
    return {ArcsOf(name), 0x04, Text(text)};
}

Binding OidValue(const std::string& name, const Arcs& value) {
    return {ArcsOf(name), 0x06, OidContents(value)};
}

// Version and PDU tag are left at the Message defaults, 1 and 0xA7. Each event OID serves as both
// the name and the value of its binding.
Message EventTrap(const std::string& community, int specific, const std::vector<Arcs>& events) {
    Message m;
    m.community = Text(community);
    m.bindings = {Unsigned("1.3.6.1.2.1.1.3.0", 0x43, 4242),
                  OidValue("1.3.6.1.6.3.1.1.4.1.0",
                           ArcsOf("1.3.6.1.4.1.476.1.42.3.3.0." + std::to_string(specific)))};
    for (const Arcs& event : events) {
        m.bindings.push_back({event, 0x06, OidContents(event)});
    }
    return m;
}

Message Response(const std::string& community, std::vector<Binding> bindings) {
    Message m;
    m.community = Text(community);
    m.pduTag = 0xA2;
    m.bindings = std::move(bindings);
    return m;
}

Message V1EventTrap(const std::string& community, int specific, const std::vector<Arcs>& events) {
    Message m;
    m.version = SignedContents(0);
    m.community = Text(community);
    m.pduTag = 0xA4;
    // With the default generic trap 6, Expected appends 0 and the specific number to this,
    // arriving at the same trap OID that EventTrap sends.
    m.enterprise = ArcsOf("1.3.6.1.4.1.476.1.42.3.3");
    m.specificTrap = SignedContents(specific);
    for (const Arcs& event : events) {
        m.bindings.push_back({event, 0x06, OidContents(event)});
    }
    return m;
}

std::string Expected(const Message& m) {
    char type[8];
    std::snprintf(type, sizeof type, "%02x", m.pduTag);
    std::string text = type;
    if (m.pduTag == 0xA4) {
        const std::int64_t generic = SignedOf(m.genericTrap);
        Arcs trapOid = ArcsOf("1.3.6.1.6.3.1.1.5");
        if (generic == 6) {
            trapOid = m.enterprise;
            trapOid.push_back(0);
            trapOid.push_back(static_cast<std::uint64_t>(SignedOf(m.specificTrap)));
        } else {
            trapOid.push_back(static_cast<std::uint64_t>(generic + 1));
        }
        text += BindingText("1.3.6.1.2.1.1.3.0", 0x43u, std::to_string(UnsignedOf(m.timeStamp)));
        text += BindingText("1.3.6.1.6.3.1.1.4.1.0", 0x06u, Dotted(trapOid));
    }
    for (const Binding& b : m.bindings) {
        text += BindingText(Dotted(b.name), b.tag, b.contents);
    }
    // Each only when the trap does not carry it already (RFC 3584 section 3.1).
    if (m.pduTag == 0xA4 && !Carries(m, "1.3.6.1.6.3.18.1.3.0")) {
        text += BindingText("1.3.6.1.6.3.18.1.3.0", 0x40u, Hex(m.agentAddress));
    }
    if (m.pduTag == 0xA4 && !Carries(m, "1.3.6.1.6.3.1.1.4.3.0")) {
        text += BindingText("1.3.6.1.6.3.1.1.4.3.0", 0x06u, Dotted(m.enterprise));
    }
    return text;
}

} // namespace craft

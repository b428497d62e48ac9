// SNMP datagrams of every bad kind, sent over loopback to a real session
// that is registered for the agent 127.0.0.1 with its community and has sent
// that agent one request. One datagram at a time: it must be counted once,
// by the counter of its kind, and only valid messages may be delivered,
// carrying exactly what they were made with. The test prints one row per
// kind with the datagrams tried and the ones that went wrong.
#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/OidText.h"
#include "platform/winsnmp/SmiValue.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"
#include "tests/robust/BerCraft.h"
#include "tests/support/BadInputTable.h"
#include "tests/support/Loopback.h"
#include "tests/support/SnmpPeers.h"
#include "tests/winsnmp/DropCounts.h"
#include "tests/winsnmp/Fixtures.h"
#include "tests/winsnmp/Protos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace {

using craft::Arcs;
using kit::UdpPeer;
using winsnmp::Octets;
using winsnmp::Verdict;
using winsnmp::test::counterOf;
using winsnmp::test::Counts;
using winsnmp::test::kCounterNames;
using winsnmp::test::kCounters;

// Both addresses lie in the loopback network and differ in the last octet alone. That lets one
// machine play the agent and a different sender without any real network.
constexpr std::uint32_t kAgent = 0x7F000001;
constexpr std::uint32_t kStranger = 0x7F000002;
constexpr const char* kCommunity = "harbor";
const Arcs kX = craft::ArcsOf("1.3.6.1.4.1.476.1.42.3.4.1.1");
const Arcs kY = craft::ArcsOf("1.3.6.1.4.1.476.1.42.3.4.1.2");

// Where a datagram comes from and goes to.
enum class Route {
    Trap,           // the agent's address, any port, to the trap port
    Answer,         // the agent's address and port, to the answer socket
    StrangerTrap,   // 127.0.0.2 to the trap port
    StrangerAnswer, // 127.0.0.2 from the agent's port number, to the answer socket
    WrongPort,      // the agent's address from another port, to the answer socket
};

// The format sets a minimum width, not a maximum: 0x05 gives "05" and 0x143 gives "143". A syntax
// with bits above its low byte therefore stays distinguishable in the texts built from this, and
// snprintf keeps the result inside the buffer.
std::string Hex2(unsigned n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x", n);
    return text;
}

std::string HexOf(const std::uint8_t* bytes, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += Hex2(bytes[i]);
    }
    return text;
}

// The buffer has ample room for what the layer accepts: 128 sub-identifiers of at most ten digits,
// with their dots, come to about 1400 characters. A failed format gives "?" instead of leaving the
// buffer's contents to be read.
std::string OidText(const std::uint32_t* arcs, std::size_t count) {
    char text[4096];
    return winsnmp::FormatOid(arcs, count, text, sizeof text) == std::string::npos ? "?" : text;
}

// A binding in the form craft::Expected writes.
std::string Describe(const winsnmp::VarBind& b) {
    std::string value;
    // Only the member of the value that belongs to its syntax is read. Signed and unsigned numbers
    // go through different members, so a Counter64 of 2^64-1 prints as a large positive number and
    // INTEGER -5 keeps its sign.
    switch (b.value.syntax) {
    case SNMP_SYNTAX_INT:
        value = std::to_string(b.value.integer);
        break;
    case SNMP_SYNTAX_CNTR32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_UINT32:
    case SNMP_SYNTAX_CNTR64:
        value = std::to_string(b.value.unsig);
        break;
    case SNMP_SYNTAX_OCTETS:
    case SNMP_SYNTAX_IPADDR:
    case SNMP_SYNTAX_OPAQUE:
    case SNMP_SYNTAX_NSAPADDR:
        value = HexOf(b.value.octets.data(), b.value.octets.size());
        break;
    case SNMP_SYNTAX_OID:
        value = OidText(b.value.oid.data(), b.value.oid.size());
        break;
    default:
        // The mask clears the low byte, so this matches the unreadable marker whatever that byte
        // holds. Other syntaxes that get here leave the text after the colon empty, which is how a
        // NULL appears.
        if ((b.value.syntax & ~0xFFu) == SNMP_SYNTAX_UNREADABLE) {
            value = HexOf(b.value.octets.data(), b.value.octets.size());
        }
        break;
    }
    return "; " + OidText(b.name.data(), b.name.size()) + "=" + Hex2(b.value.syntax) + ":" + value;
}

// A message the intake decoded in-process.
std::string Describe(const winsnmp::Pdu& pdu) {
    // The PDU type comes first and each binding brings its own leading "; ". TakeAll builds its
    // text the same way, because ProtosOwnCommunity compares the two as strings; a change of
    // format has to be made in both places.
    std::string text = Hex2(static_cast<unsigned>(pdu.type));
    for (const winsnmp::VarBind& b : pdu.bindings) {
        text += Describe(b);
    }
    return text;
}

// A binding as the layer hands it out, read back into the decoded form.
std::string Describe(const smiOID& name, const smiVALUE& v) {
    winsnmp::VarBind b;
    // The name is copied arc by arc into the decoded form, so that bindings from the API and
    // bindings decoded in-process end up in the same formatter and cannot differ by formatting
    // alone.
    b.name.assign(name.ptr, name.ptr + name.len);
    // A value the layer could not read comes as its bytes, which ToValue refuses.
    if ((v.syntax & ~0xFFu) == SNMP_SYNTAX_UNREADABLE) {
        b.value.syntax = v.syntax;
        b.value.octets.assign(v.value.string.ptr, v.value.string.ptr + v.value.string.len);
        return Describe(b);
    }
    // A refused value still yields a piece of text starting with "; ", so the trial goes on and
    // the mismatch shows up in the table with the syntax that caused it.
    if (!winsnmp::ToValue(v, b.value)) {
        return "; a value the layer cannot hold, of syntax " + Hex2(v.syntax);
    }
    return Describe(b);
}

// What one datagram did: the counters that moved and what was delivered.
struct Outcome {
    Counts moved{};
    std::vector<std::string> delivered;
    // True only when the sum of the counters rose by exactly one. The default is also what a
    // failed send leaves behind, so a datagram that was not sent is judged as wrong and not as
    // dropped.
    bool counted = false;
};

// A session of the real layer, as Connect and the first poll tick leave it:
// registered for 127.0.0.1 with one community, one request sent to the agent.
class Receiver {
public:
    // Each failure returns early and leaves m_answerPort at 0, which is what Ready tests. Callers
    // must check Ready before they call Send, since some of the peers may not have been made.
    explicit Receiver(const std::string& community)
        : m_agent(kAgent), m_stranger(kStranger, 0), m_trapSender(kAgent) {
        if (!m_agent.Ok() || !m_trapSender.Ok()) {
            return;
        }
        // This peer uses the agent's port number on the stranger's address. A datagram from it
        // differs from a real answer in the source address alone, so a check of the port by itself
        // would let it through. The agent's socket has to exist first, as its port number is
        // needed here.
        m_strangerAgentPort = std::make_unique<UdpPeer>(kStranger, m_agent.Port());
        m_trapPort = kit::FreeUdpPort();
        // The port settings belong to the layer as a whole and not to a session, so they are made
        // before startup. Requests then go to the test's own agent socket, and traps are awaited
        // on a port that was just found free.
        SnmpConfigurePorts({m_agent.Port(), m_trapPort});
        if (SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr) != SNMPAPI_SUCCESS) {
            return;
        }
        m_session = SnmpOpen(nullptr, 0);
        const HSNMP_ENTITY target = SnmpStrToEntity(m_session, "127.0.0.1");
        // The descriptor has a non-const pointer, hence the casts; it borrows the caller's bytes.
        // The length is passed explicitly, so an empty community and one containing a zero byte
        // are both expressed exactly.
        smiOCTETS octets{static_cast<smiUINT32>(community.size()),
                         reinterpret_cast<smiBYTE*>(const_cast<char*>(community.data()))};
        const HSNMP_CONTEXT context = SnmpStrToContext(m_session, &octets);
        if (target == 0 || context == 0 ||
            SnmpRegister(m_session, 0, target, context, nullptr, SNMPAPI_ON) != SNMPAPI_SUCCESS) {
            return;
        }
        // The request asks for sysUpTime.0 with a NULL value, as a GET does. Its content matters
        // little: it is sent so that the layer has an answer socket and a request to this agent on
        // record.
        smiOID name{};
        SnmpStrToOid("1.3.6.1.2.1.1.3.0", &name);
        smiVALUE null{};
        null.syntax = SNMP_SYNTAX_NULL;
        const HSNMP_VBL vbl = SnmpCreateVbl(m_session, &name, &null);
        // The OID text was turned into memory that the caller must give back. This is done once
        // the variable binding list has been created from it.
        SnmpFreeDescriptor(SNMP_SYNTAX_OID, &name);
        const HSNMP_PDU pdu = SnmpCreatePdu(m_session, SNMP_PDU_GET, 1000, 0, 0, vbl);
        if (SnmpSendMsg(m_session, 0, target, context, pdu) != SNMPAPI_SUCCESS) {
            return;
        }
        // The source port of the request is the port of the layer's answer socket. Seeing the
        // request arrive at the agent is how the test learns it, and it is the last step that
        // makes Ready true.
        const auto request = m_agent.Receive();
        if (request) {
            m_answerPort = request->fromPort;
        }
    }
    // Startup and port settings are process-wide, so a Receiver must be gone before the next is
    // built. The layer is shut down first and the ports are put back to their defaults afterwards.
    ~Receiver() {
        SnmpCleanup();
        SnmpConfigurePorts({});
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // The order of the two tests matters. The second peer may still be null when the constructor
    // returned early, but m_answerPort is then 0 and the pointer is not followed.
    bool Ready() const { return m_answerPort != 0 && m_strangerAgentPort->Ok(); }
    std::uint16_t TrapPort() const { return m_trapPort; }

    Outcome Send(Route route, const Octets& bytes) {
        return Observe([&] {
            switch (route) {
            case Route::Trap:
                return m_trapSender.SendTo(m_trapPort, bytes);
            case Route::Answer:
                return m_agent.SendTo(m_answerPort, bytes);
            case Route::StrangerTrap:
                return m_stranger.SendTo(m_trapPort, bytes);
            case Route::StrangerAnswer:
                return m_strangerAgentPort->SendTo(m_answerPort, bytes);
            // The trap sender has the agent's address but a port of its own, so here only the port
            // is wrong. This is the counterpart of StrangerAnswer, where only the address is.
            case Route::WrongPort:
                return m_trapSender.SendTo(m_answerPort, bytes);
            }
            // Reached only for a value outside the enumeration. False makes Observe return at once
            // with nothing counted.
            return false;
        });
    }

    // Runs `send`, which puts exactly one datagram on the wire, and waits
    // until the layer has counted it.
    Outcome Observe(const std::function<bool()>& send) {
        // The counters are read before the send, so a count made while `send` is still running is
        // included. The loop ends once the total has risen by one or five seconds have passed; a
        // lost datagram thus costs five seconds and is then reported, instead of hanging the test.
        Outcome outcome;
        const Counts before = winsnmp::test::readCounts();
        if (!send()) {
            return outcome;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        Counts now = winsnmp::test::readCounts();
        while (winsnmp::test::total(now) < winsnmp::test::total(before) + 1 &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            now = winsnmp::test::readCounts();
        }
        outcome.moved = winsnmp::test::difference(now, before);
        // The loop stops at one or more, while this asks for exactly one. A datagram that moved
        // two counters by the time of the last reading, say from a total of 10 to 12, is not
        // accepted as counted.
        outcome.counted = winsnmp::test::total(now) == winsnmp::test::total(before) + 1;
        // The queue is emptied straight after the count is seen, without further waiting. This
        // relies on the layer having queued an accepted message by the time its counter moves;
        // otherwise the message would be missing here and turn up in the next trial.
        outcome.delivered = TakeAll();
        return outcome;
    }

private:
    std::vector<std::string> TakeAll() {
        std::vector<std::string> taken;
        // Messages are taken until the layer has no more to give, so a second delivery of the same
        // datagram shows up as an extra entry and nothing is carried over to the next trial.
        while (true) {
            HSNMP_ENTITY source = 0;
            HSNMP_ENTITY destination = 0;
            HSNMP_CONTEXT context = 0;
            HSNMP_PDU pdu = 0;
            if (SnmpRecvMsg(m_session, &source, &destination, &context, &pdu) != SNMPAPI_SUCCESS) {
                return taken;
            }
            smiINT type = 0;
            HSNMP_VBL vbl = 0;
            SnmpGetPduData(pdu, &type, nullptr, nullptr, nullptr, &vbl);
            std::string text = Hex2(static_cast<unsigned>(type));
            // Bindings are numbered from 1 in this API, so the loop includes the count itself. A
            // binding that cannot be read adds no text, and the message then fails the comparison
            // with what was sent.
            for (smiUINT32 i = 1; i <= SnmpCountVbl(vbl); ++i) {
                smiOID name{};
                smiVALUE value{};
                if (SnmpGetVb(vbl, i, &name, &value) == SNMPAPI_SUCCESS) {
                    text += Describe(name, value);
                }
            }
            taken.push_back(text);
            // The handles that came with the message belong to the caller. Thousands of messages
            // pass through one session here, so they are given back one message at a time.
            SnmpFreeVbl(vbl);
            SnmpFreePdu(pdu);
            SnmpFreeContext(context);
            SnmpFreeEntity(source);
            SnmpFreeEntity(destination);
        }
    }

    UdpPeer m_agent;
    UdpPeer m_stranger;
    UdpPeer m_trapSender;
    std::unique_ptr<UdpPeer> m_strangerAgentPort;
    std::uint16_t m_trapPort = 0;
    std::uint16_t m_answerPort = 0;
    HSNMP_SESSION m_session = 0;
};

// What a datagram must do: be delivered as `delivered` describes, or be
// dropped by the counter of one of `verdicts` (any drop counter when empty).
struct Expect {
    std::vector<Verdict> verdicts;
    std::string delivered;

    // Only the list with Accepted as its single entry counts as an expected delivery. An empty
    // list is therefore an expected drop, not an expectation left open.
    bool Accepts() const { return verdicts == std::vector<Verdict>{Verdict::Accepted}; }
};

Expect Delivered(const craft::Message& m) {
    // The expected text is computed from the message description and not from its bytes, so a
    // fault in the layer's decoding cannot find its way into the expectation.
    return {{Verdict::Accepted}, craft::Expected(m)};
}
Expect Dropped(Verdict v) {
    return {{v}, ""};
}
Expect DroppedAs(std::vector<Verdict> verdicts) {
    return {std::move(verdicts), ""};
}
Expect AnyDrop() {
    return {{}, ""};
}

struct Row : kit::BadInputRow {
    using BadInputRow::BadInputRow;

    int valid = 0;
    Counts moved{};

    void Judge(const std::string& trial, const Expect& expect, const Outcome& outcome) {
        const bool accept = expect.Accepts();
        // This counts the trials that should be delivered, whether or not they were. The counters
        // summed below show what really happened, so the two can be compared in the printed row.
        valid += accept ? 1 : 0;
        for (std::size_t i = 0; i < kCounters; ++i) {
            moved[i] += outcome.moved[i];
        }
        // The counter must have moved by exactly one. Together with outcome.counted, which fixes
        // the total at one, this means that none of the other counters moved. One match among the
        // allowed verdicts is enough.
        const bool byItsCounter =
            std::any_of(expect.verdicts.begin(), expect.verdicts.end(),
                        [&](Verdict v) { return outcome.moved[counterOf(v)] == 1; });
        // The text stays empty when the trial went right. The tests run from the most basic to the
        // most specific, and the first that fails names the fault: the total count, then the
        // counter, then the delivered text. An expected delivery needs exactly one message with
        // equal text; an expected drop needs an empty queue.
        std::string verdict;
        if (!outcome.counted) {
            verdict = "not counted exactly once";
        } else if (!expect.verdicts.empty() && !byItsCounter) {
            verdict = std::string("not counted as ") + kCounterNames[counterOf(expect.verdicts[0])];
        } else if (expect.verdicts.empty() && (outcome.moved[0] != 0 || outcome.moved[6] != 0)) {
            verdict = "not dropped";
        } else if (accept && outcome.delivered != std::vector<std::string>{expect.delivered}) {
            verdict = "delivered " + std::to_string(outcome.delivered.size()) +
                      " message(s): " + (outcome.delivered.empty() ? "" : outcome.delivered[0]) +
                      " instead of " + expect.delivered;
        } else if (!accept && !outcome.delivered.empty()) {
            verdict = "delivered " + outcome.delivered[0];
        }
        Count(trial, verdict);
    }
};

// --- The bases and their mutations -----------------------------------------------

struct Base {
    std::string name;
    Route route;
    craft::Message message;
};

std::vector<Base> Bases(const std::string& community) {
    using namespace craft;
    // The answer mixes value types on purpose: a string, a negative integer, an unsigned type and
    // an OID. Mutations that visit its elements thus reach different value decoders.
    Message answer = Response(
        community, {OctetString("1.3.6.1.2.1.1.5.0", "agentmon"),
                    Integer("1.3.6.1.4.1.99999.1.0", -5), Unsigned("1.3.6.1.2.1.1.3.0", 0x43, 99),
                    OidValue("1.3.6.1.2.1.1.2.0", ArcsOf("1.3.6.1.4.1.8072"))});
    // The order is relied on elsewhere: WrongTags takes entry 0 as the SNMPv2c message and entry 1
    // as the SNMPv1 message, and JudgeEnterprise takes entry 1. New bases belong at the end.
    return {{"SNMPv2 trap", Route::Trap, EventTrap(community, 1, {kX})},
            {"SNMPv1 trap", Route::Trap, V1EventTrap(community, 2, {kX, kY})},
            {"Response", Route::Answer, answer}};
}

template <typename Mutate> void EachElement(const Base& base, Mutate mutate) {
    // Elements are numbered with a parent before its children: 0 is the whole message, 1 the
    // version, 2 the community and 3 the PDU. Callers depend on these numbers. The tree stays
    // unchanged, and a mutation is passed as an override when the bytes are written, so one trial
    // does not affect the next.
    const craft::Element tree = craft::Tree(base.message);
    for (std::size_t i = 0; i < craft::Count(tree); ++i) {
        mutate(tree, i);
    }
}

std::string Trial(const Base& base, const std::string& what) {
    return base.name + ", " + what;
}

Row TruncatedLengths(Receiver& r) {
    Row row("truncated BER lengths");
    for (const Base& base : Bases(kCommunity)) {
        const Octets whole = craft::Bytes(base.message);
        // The cuts run from the empty datagram to one byte short of the whole. The whole message
        // is left out because it is valid.
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            const Octets part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            row.Judge(Trial(base, "cut to " + std::to_string(cut) + " bytes"),
                      Dropped(Verdict::Malformed), r.Send(base.route, part));
        }
        EachElement(base, [&](const craft::Element& tree, std::size_t i) {
            // The element claims more content than it has, while its bytes stay as they were. For
            // the version 02 01 01 followed by the community 04 06, a length of 2 takes in 01 04
            // and reads as version 260. That may be refused as an unsupported version or, because
            // the rest no longer parses, as malformed, so both verdicts are allowed for element 1.
            for (const std::size_t more : {1u, 3u, 200u}) {
                craft::Override o;
                o.lengthDelta = more;
                // A version that runs into the community reads as some other version.
                const Expect expect = i == 1 ? DroppedAs({Verdict::Malformed, Verdict::Unsupported})
                                             : Dropped(Verdict::Malformed);
                row.Judge(Trial(base, "element " + std::to_string(i) + " length +" +
                                          std::to_string(more)),
                          expect, r.Send(base.route, craft::Write(tree, {{i, o}})));
            }
        });
    }
    return row;
}

Row OverlongLengths(Receiver& r) {
    Row row("over-long lengths (and long forms of 4 octets, valid)");
    for (const Base& base : Bases(kCommunity)) {
        EachElement(base, [&](const craft::Element& tree, std::size_t i) {
            // The true content length of element i, from how it writes.
            const Octets alone = craft::Write(craft::At(tree, i));
            // One tag octet and one length octet make the short header. In the long form the low
            // seven bits of the length octet say how many more follow: for 30 81 90 that is one,
            // so the header is 3 octets and the content 0x90.
            std::size_t header = 2;
            if ((alone[1] & 0x80) != 0) {
                header += alone[1] & 0x7Fu;
            }
            const std::size_t n = alone.size() - header;
            const auto longForm = [n](std::size_t octets) {
                Octets bytes{static_cast<std::uint8_t>(0x80 | octets)};
                // Octets are written from the highest to the lowest. For a content of 5 octets,
                // two length octets give 82 00 05. Positions beyond the width of size_t are
                // written as zero, since shifting by the full width or more is undefined in C++.
                for (std::size_t k = octets; k-- > 0;) {
                    bytes.push_back(k >= sizeof(std::size_t)
                                        ? std::uint8_t{0}
                                        : static_cast<std::uint8_t>(n >> (8 * k)));
                }
                return bytes;
            };
            const std::string at = "element " + std::to_string(i);
            // The length value is right in these trials; only the number of octets used to write
            // it is too large. 126 is the highest count that can be tested this way, since 127
            // would produce 0xFF, the reserved octet tried below.
            for (const std::size_t octets : {5u, 6u, 8u, 126u}) {
                craft::Override o;
                o.length = longForm(octets);
                row.Judge(Trial(base, at + " length in " + std::to_string(octets) + " octets"),
                          Dropped(Verdict::Malformed),
                          r.Send(base.route, craft::Write(tree, {{i, o}})));
            }
            // The first is the reserved length octet. The other two are well-formed lengths of
            // 2^32-1 and 2^31-1, far beyond any datagram, where adding the length to an offset in
            // 32 bits would wrap or turn negative.
            for (const Octets& reserved : {Octets{0xFF}, Octets{0x84, 0xFF, 0xFF, 0xFF, 0xFF},
                                           Octets{0x84, 0x7F, 0xFF, 0xFF, 0xFF}}) {
                craft::Override o;
                o.length = reserved;
                row.Judge(Trial(base, at + " length " + HexOf(reserved.data(), reserved.size())),
                          Dropped(Verdict::Malformed),
                          r.Send(base.route, craft::Write(tree, {{i, o}})));
            }
            // RFC 3417 section 8 allows more length octets than needed.
            for (const std::size_t octets : {2u, 4u}) {
                craft::Override o;
                o.length = longForm(octets);
                row.Judge(Trial(base, at + " length padded to " + std::to_string(octets)),
                          Delivered(base.message),
                          r.Send(base.route, craft::Write(tree, {{i, o}})));
            }
        });
    }
    return row;
}

Row IndefiniteLengths(Receiver& r) {
    Row row("indefinite lengths");
    for (const Base& base : Bases(kCommunity)) {
        EachElement(base, [&](const craft::Element& tree, std::size_t i) {
            craft::Override o;
            // 0x80 announces an indefinite length and the two zero octets are its end marker, so
            // for a constructed element the result is proper BER. It must still be refused,
            // because SNMP permits the definite form only.
            o.length = Octets{0x80};
            o.trailer = {0x00, 0x00};
            row.Judge(Trial(base, "element " + std::to_string(i) + " indefinite"),
                      Dropped(Verdict::Malformed),
                      r.Send(base.route, craft::Write(tree, {{i, o}})));
        });
    }
    return row;
}

Row WrongTags(Receiver& r) {
    Row row("wrong tags (values of no SMI type delivered as bytes; other PDU types unexpected)");
    const std::vector<std::uint8_t> structural = {0x02, 0x04, 0x05, 0x06, 0x30, 0x31,
                                                  0x1F, 0x00, 0x40, 0x43, 0xFF, 0xA9};
    const std::vector<std::uint8_t> values = {0x1F, 0x07, 0x30, 0x09, 0x0A, 0x48, 0x83, 0x31, 0xA2};
    for (const Base& base : Bases(kCommunity)) {
        EachElement(base, [&](const craft::Element& tree, std::size_t i) {
            // A binding's second element is its value; every other element has a fixed tag.
            std::size_t bindings = 0;
            bool isValue = false;
            // This walks the elements before i and counts the bindings that begin there,
            // recognised as a SEQUENCE of two whose first child is a primitive OID. In the SNMPv2
            // trap the first binding is element 8, its name 9 and its value 10, so i = 10 matches
            // at j = 8 with `bindings` at 1. Later bindings overwrite the flag, so the nearest one
            // decides.
            for (std::size_t j = 0; j < i; ++j) {
                const craft::Element& e = craft::At(tree, j);
                if (e.constructed && e.tag == 0x30 && e.children.size() == 2 &&
                    !e.children[0].constructed && e.children[0].tag == 0x06) {
                    ++bindings;
                    isValue = j + 2 == i;
                }
            }
            const std::uint8_t own = craft::At(tree, i).tag;
            for (const std::uint8_t tag : isValue ? values : structural) {
                // The element's real tag would leave the message valid, so it is passed over. This
                // lets the same list serve elements of different types.
                if (tag == own) {
                    continue;
                }
                craft::Override o;
                o.tag = tag;
                // A primitive value of another tag is well formed: the message
                // comes with that one binding unread. A high tag number or a
                // constructed value breaks the structure.
                Expect expect = Dropped(Verdict::Malformed);
                // Bit 0x20 marks a constructed element: 0x30 and 0xA2 have it and are malformed
                // here, while 0x48 and 0x83 do not and are delivered. `bindings` counts from one,
                // so the value being retagged belongs to entry bindings - 1.
                if (isValue && tag != 0x1F && (tag & 0x20) == 0) {
                    craft::Message retagged = base.message;
                    retagged.bindings[bindings - 1].tag = tag;
                    expect = Delivered(retagged);
                }
                row.Judge(Trial(base, "element " + std::to_string(i) + " tag " + Hex2(tag)), expect,
                          r.Send(base.route, craft::Write(tree, {{i, o}})));
            }
        });
    }
    // PDU types a version does not carry (RFC 3584 section 2.1) are malformed;
    // well-formed requests, and answers on the trap port, are unexpected.
    const std::vector<Base> bases = Bases(kCommunity);
    const craft::Message& v2 = bases[0].message;
    const craft::Message& v1 = bases[1].message;
    const std::vector<std::tuple<std::string, const craft::Message*, std::uint8_t, Route, Verdict>>
        kinds = {
            {"SNMPv2c Trap-PDU of SNMPv1", &v2, 0xA4, Route::Trap, Verdict::Malformed},
            {"SNMPv1 with SNMPv2-Trap", &v1, 0xA7, Route::Trap, Verdict::Malformed},
            {"SNMPv1 with InformRequest", &v1, 0xA6, Route::Trap, Verdict::Malformed},
            {"SNMPv1 with GetBulk", &v1, 0xA5, Route::Trap, Verdict::Malformed},
            {"SNMPv1 with Report", &v1, 0xA8, Route::Trap, Verdict::Malformed},
            {"GetRequest to the trap port", &v2, 0xA0, Route::Trap, Verdict::Unexpected},
            {"GetNextRequest to the trap port", &v2, 0xA1, Route::Trap, Verdict::Unexpected},
            {"Response to the trap port", &v2, 0xA2, Route::Trap, Verdict::Unexpected},
            {"SetRequest to the trap port", &v2, 0xA3, Route::Trap, Verdict::Unexpected},
            {"GetBulk to the trap port", &v2, 0xA5, Route::Trap, Verdict::Unexpected},
            {"Report to the trap port", &v2, 0xA8, Route::Trap, Verdict::Unexpected},
            {"SNMPv2-Trap as an answer", &v2, 0xA7, Route::Answer, Verdict::Unexpected},
            {"InformRequest as an answer", &v2, 0xA6, Route::Answer, Verdict::Unexpected},
            {"GetRequest as an answer", &v2, 0xA0, Route::Answer, Verdict::Unexpected},
        };
    for (const auto& [what, message, tag, route, verdict] : kinds) {
        craft::Element tree = craft::Tree(*message);
        craft::Override o;
        // Element 3 is the PDU. Only its tag changes and its fields stay those of the base, so the
        // verdict follows from the type together with the version and the socket it arrives on.
        o.tag = tag;
        row.Judge(what, Dropped(verdict), r.Send(route, craft::Write(tree, {{3, o}})));
    }
    return row;
}

Row IntegersTooLarge(Receiver& r) {
    Row row("integers too large (and the largest that fit, valid)");
    using namespace craft;
    // In BER 2^32 takes five octets, 01 00 00 00 00. The nine octets below are 2^64, one more than
    // a Counter64 can hold.
    const Octets big5 = UnsignedContents(std::uint64_t{1} << 32);
    const Octets nine = {0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    const Octets twenty(20, 0x7F);
    const std::vector<std::pair<std::string, Octets>> tooLarge = {
        {"2^31", SignedContents(std::int64_t{1} << 31)},
        {"-2^31-1", SignedContents(-(std::int64_t{1} << 31) - 1)},
        {"2^32", big5},
        {"nine octets", nine},
        {"twenty octets", twenty}};
    for (const Base& base : Bases(kCommunity)) {
        for (const auto& [what, contents] : tooLarge) {
            // One field is spoiled at a time, each on a fresh copy of the base. A version that
            // does not fit in 32 bits must be malformed, whereas SnmpV3 expects 2147483647, which
            // fits, to be an unsupported version.
            Message m = base.message;
            m.version = contents;
            row.Judge(Trial(base, "version " + what), Dropped(Verdict::Malformed),
                      r.Send(base.route, Bytes(m)));
            // An SNMPv1 trap has no request id or error fields, so its two trap numbers are tried
            // instead and the loop moves on to the next value.
            if (m.pduTag == 0xA4) {
                for (Octets Message::*field : {&Message::genericTrap, &Message::specificTrap}) {
                    m = base.message;
                    m.*field = contents;
                    row.Judge(Trial(base, "trap field " + what), Dropped(Verdict::Malformed),
                              r.Send(base.route, Bytes(m)));
                }
                continue;
            }
            for (Octets Message::*field :
                 {&Message::requestId, &Message::errorStatus, &Message::errorIndex}) {
                m = base.message;
                m.*field = contents;
                row.Judge(Trial(base, "PDU field " + what), Dropped(Verdict::Malformed),
                          r.Send(base.route, Bytes(m)));
            }
        }
        Message m = base.message;
        if (m.pduTag == 0xA4) {
            // The time stamp is unsigned, so 2^31 would still be valid and 2^32 is the first value
            // that is not.
            m.timeStamp = big5;
            row.Judge(Trial(base, "time stamp 2^32"), Dropped(Verdict::Malformed),
                      r.Send(base.route, Bytes(m)));
        }
        const std::string n = "1.3.6.1.4.1.99999.2.0";
        const std::vector<std::pair<std::string, Binding>> badValues = {
            {"INTEGER 2^31", {ArcsOf(n), 0x02, SignedContents(std::int64_t{1} << 31)}},
            {"INTEGER -2^31-1", {ArcsOf(n), 0x02, SignedContents(-(std::int64_t{1} << 31) - 1)}},
            {"INTEGER of nine octets", {ArcsOf(n), 0x02, nine}},
            {"Counter32 2^32", {ArcsOf(n), 0x41, big5}},
            {"Gauge32 2^32", {ArcsOf(n), 0x42, big5}},
            {"TimeTicks 2^32", {ArcsOf(n), 0x43, big5}},
            {"UInteger32 2^32", {ArcsOf(n), 0x47, big5}},
            {"Counter32 negative", {ArcsOf(n), 0x41, {0x80}}},
            {"Counter64 2^64", {ArcsOf(n), 0x46, nine}},
            {"Counter64 of seventeen octets", {ArcsOf(n), 0x46, Octets(17, 0x01)}},
        };
        for (const auto& [what, binding] : badValues) {
            m = base.message;
            m.bindings.push_back(binding);
            row.Judge(Trial(base, what), Dropped(Verdict::Malformed), r.Send(base.route, Bytes(m)));
        }
        // Length alone cannot tell good from bad. 2^64-1 needs nine octets in BER, 00 and eight
        // times FF, just as many as the refused 2^64, and 2^32-1 needs five, like 2^32. The padded
        // integer has two needless leading zeros and must still arrive as 127.
        const std::vector<std::pair<std::string, Binding>> goodValues = {
            {"INTEGER 2^31-1", Integer(n, (std::int64_t{1} << 31) - 1)},
            {"INTEGER -2^31", Integer(n, -(std::int64_t{1} << 31))},
            {"INTEGER padded with sign octets", {ArcsOf(n), 0x02, {0x00, 0x00, 0x7F}}},
            {"Counter32 2^32-1", Unsigned(n, 0x41, 0xFFFFFFFFu)},
            {"TimeTicks 2^32-1", Unsigned(n, 0x43, 0xFFFFFFFFu)},
            {"Counter64 2^64-1", Unsigned(n, 0x46, ~std::uint64_t{0})},
        };
        for (const auto& [what, binding] : goodValues) {
            m = base.message;
            m.bindings.push_back(binding);
            row.Judge(Trial(base, what), Delivered(m), r.Send(base.route, Bytes(m)));
        }
    }
    return row;
}

Arcs LongArcs(std::size_t count, std::uint64_t each) {
    // The list starts with 1.3, a valid beginning, so `count` is expected to be at least 2. For
    // 129 there are 127 copies of `each` after it.
    Arcs arcs{1, 3};
    while (arcs.size() < count) {
        arcs.push_back(each);
    }
    return arcs;
}

// Each base with one more binding: named `name`, or with `value` as its OID value.
void JudgeOid(Row& row, Receiver& r, const std::string& what, const Arcs& oid, bool valid) {
    for (const Base& base : Bases(kCommunity)) {
        for (const bool asName : {true, false}) {
            craft::Message m = base.message;
            if (asName) {
                // The name is tested with a NULL value and the value under a short valid name, so
                // the long OID is the single unusual thing in the message. One call makes six
                // trials: three bases, two places.
                m.bindings.push_back({oid, 0x05, {}});
            } else {
                m.bindings.push_back(craft::OidValue("1.3.6.1.4.1.99999.3.0", oid));
            }
            const std::string trial = Trial(base, what + (asName ? " as a name" : " as a value"));
            row.Judge(trial, valid ? Delivered(m) : Dropped(Verdict::Malformed),
                      r.Send(base.route, craft::Bytes(m)));
        }
    }
}

void JudgeEnterprise(Row& row, Receiver& r, const std::string& what, const Arcs& enterprise,
                     bool valid) {
    craft::Message m = Bases(kCommunity)[1].message;
    m.enterprise = enterprise;
    row.Judge("SNMPv1 enterprise " + what, valid ? Delivered(m) : Dropped(Verdict::Malformed),
              r.Send(Route::Trap, craft::Bytes(m)));
}

Row LongOids(Receiver& r) {
    Row row("OIDs of 129 sub-identifiers (and 128, valid)");
    for (const std::size_t count : {129u, 130u, 200u, 1000u}) {
        JudgeOid(row, r, std::to_string(count) + " sub-identifiers", LongArcs(count, 7), false);
    }
    JudgeOid(row, r, "128 sub-identifiers", LongArcs(128, 7), true);
    // The limit is on sub-identifiers, not bytes. 2^32-1 takes five octets and 1.3 travels as one,
    // so this OID is 1 + 126 * 5 = 631 octets long and still valid.
    JudgeOid(row, r, "128 sub-identifiers of 2^32-1", LongArcs(128, 0xFFFFFFFFu), true);
    // Translated, the trap OID is the enterprise, 0 and the specific trap.
    JudgeEnterprise(row, r, "of 127 sub-identifiers", LongArcs(127, 7), false);
    // This enterprise is over the limit as it stands. The one before is not, and fails only
    // because the two added arcs bring it from 127 to 129.
    JudgeEnterprise(row, r, "of 129 sub-identifiers", LongArcs(129, 7), false);
    // The largest enterprise that can be translated: 126 + 2 = 128.
    JudgeEnterprise(row, r, "of 126 sub-identifiers", LongArcs(126, 7), true);
    return row;
}

Row LargeArcs(Receiver& r) {
    Row row("sub-identifiers above 2^32-1 (and 2^32-1, valid)");
    const std::uint64_t max = 0xFFFFFFFFu;
    // Kept to 32 bits, 2^32 would become 0, 2^32+1 would become 1 and 2^36 would become 0 again. A
    // decoder that drops high bits would thus deliver a plausible but different OID, which these
    // trials would show as wrong.
    for (const std::uint64_t arc :
         {max + 1, max + 2, std::uint64_t{1} << 36, std::uint64_t{1} << 63, ~std::uint64_t{0}}) {
        const std::string what = "arc " + std::to_string(arc);
        JudgeOid(row, r, what, {1, 3, 6, 1, 4, 1, arc, 1}, false);
        // 80 + arc has to fit in 64 bits for the test to write it. For 2^64-1 it does not, so that
        // value is tried in the other positions only.
        if (arc <= ~std::uint64_t{0} - 80) { // the second arc travels as 80 + arc
            JudgeOid(row, r, what + " second under 2", {2, arc}, false);
        }
        JudgeEnterprise(row, r, "with " + what, {1, 3, 6, 1, 4, 1, arc}, false);
    }
    JudgeOid(row, r, "arc 2^32-1", {1, 3, 6, 1, 4, 1, max, 1}, true);
    // This travels as 80 + 4294967295 = 4294967375, which is more than 32 bits hold although the
    // arc itself is valid. The decoder must subtract 80 before it applies the limit.
    JudgeOid(row, r, "second arc 2^32-1 under 2", {2, max}, true);
    JudgeEnterprise(row, r, "with arc 2^32-1", {1, 3, 6, 1, 4, 1, max}, true);
    return row;
}

Row Communities() {
    Row row("empty and 255-byte communities (right one valid, others refused)");
    const std::string c255(255, 'c');
    const std::vector<std::string> registered = {"", c255};
    // The near misses catch incomplete comparisons: one byte shorter or longer, and a difference
    // in the last byte alone. The single zero byte must not pass for the empty community, as it
    // would if the text were treated as a C string.
    const std::vector<std::string> others = {"",
                                             c255,
                                             std::string(254, 'c'),
                                             std::string(256, 'c'),
                                             std::string(255, 'd'),
                                             std::string(254, 'c') + "d",
                                             kCommunity,
                                             std::string(1, '\0')};
    for (const std::string& community : registered) {
        // Each registered community gets its own session, which ends with this pass of the loop.
        // No other Receiver may be alive here, since the layer's startup and ports are shared by
        // the whole process.
        Receiver r(community);
        if (!r.Ready()) {
            ADD_FAILURE() << "no session registered with a community of " << community.size();
            continue;
        }
        const std::string with = " (registered " + std::to_string(community.size()) + " bytes)";
        for (const Base& base : Bases(community)) {
            row.Judge(base.name + " with its community" + with, Delivered(base.message),
                      r.Send(base.route, craft::Bytes(base.message)));
        }
        for (const std::string& other : others) {
            if (other == community) {
                continue;
            }
            for (const Base& base : Bases(other)) {
                row.Judge(base.name + " with a community of " + std::to_string(other.size()) +
                              " bytes" + with,
                          Dropped(Verdict::BadCommunity),
                          r.Send(base.route, craft::Bytes(base.message)));
            }
        }
    }
    return row;
}

Row SnmpV3(Receiver& r) {
    Row row("SNMPv3 messages (and other versions)");
    for (const Route route : {Route::Trap, Route::Answer}) {
        const std::string to = route == Route::Trap ? " to the trap port" : " as an answer";
        row.Judge("snmpget -v3 capture" + to, Dropped(Verdict::Unsupported),
                  r.Send(route, winsnmp::test::fixture("netsnmp.hex", "get_v3")));
        // These are the numbers as they travel, where 0 means SNMPv1 and 1 means SNMPv2c. The rest
        // of the message stays valid, with the right community, so the version is the only ground
        // for a drop.
        for (const std::int64_t version : {2, 3, 4, 255, -1, 2147483647}) {
            for (const Base& base : Bases(kCommunity)) {
                craft::Message m = base.message;
                m.version = craft::SignedContents(version);
                row.Judge(base.name + " as version " + std::to_string(version) + to,
                          Dropped(Verdict::Unsupported), r.Send(route, craft::Bytes(m)));
            }
        }
    }
    // Real SNMPv3 notifications, one datagram each (the engine id is given,
    // so nothing is discovered first).
    const std::string target = "127.0.0.1:" + std::to_string(r.TrapPort());
    const std::vector<std::vector<std::string>> tools = {
        {"snmptrap", "-v", "3", "-e", "0x80001f8880c0ffee01", "-u", "nobody", "-l", "noAuthNoPriv",
         target, "", "1.3.6.1.4.1.476.1.42.3.3.0.1", "1.3.6.1.4.1.476.1.42.3.4.1.1", "o",
         "1.3.6.1.4.1.476.1.42.3.4.1.1"},
        {"snmptrap",
         "-v",
         "3",
         "-e",
         "0x80001f8880c0ffee01",
         "-u",
         "agent",
         "-l",
         "authPriv",
         "-a",
         "SHA",
         "-A",
         "authpassword",
         "-x",
         "AES",
         "-X",
         "privpassword",
         target,
         "",
         "1.3.6.1.4.1.476.1.42.3.3.0.2"},
    };
    for (const auto& argv : tools) {
        // Entry 8 is the security level in both argument lists, so moving options around would
        // change the label. The tool sends the datagram itself, which is why this goes through
        // Observe; a tool that fails makes the trial fail as well.
        row.Judge("snmptrap -v3 -l " + argv[8], Dropped(Verdict::Unsupported),
                  r.Observe([&] { return kit::RunSnmpTool(argv).status == 0; }));
    }
    return row;
}

Row NonSnmp(Receiver& r) {
    Row row("non-SNMP datagrams");
    std::vector<std::pair<std::string, Octets>> datagrams = {
        {"empty", {}},
        {"DNS query", winsnmp::test::hex("12340100000100000000000007"
                                         "6578616d706c6503636f6d0000010001")},
        {"NTP request", Octets(48, 0)},
        {"HTTP request", craft::Text("GET / HTTP/1.0\r\nHost: agent\r\n\r\n")},
        {"syslog line", craft::Text("<13>Jan  1 00:00:00 agent kernel: link up")},
        {"SSDP search", craft::Text("M-SEARCH * HTTP/1.1\r\nST: ssdp:all\r\n\r\n")},
        {"TLS client hello start", winsnmp::test::hex("16030100a5010000a10303")},
        {"largest datagram of zeros", Octets(winsnmp::kMaxDatagram, 0)},
        {"largest datagram of 0x30 0x84",
         [] {
             // The datagram opens as a SEQUENCE whose length takes four octets, 0x84848484, over
             // two thousand million, against a buffer of kMaxDatagram bytes.
             Octets b(winsnmp::kMaxDatagram, 0x84);
             b[0] = 0x30;
             return b;
         }()},
    };
    // Entry 2 is the NTP request, which was made as 48 zeros and gets its first byte here. The
    // index depends on the order of the list above.
    datagrams[2].second[0] = 0x1B;
    for (unsigned b = 0; b < 256; ++b) {
        datagrams.push_back({"byte " + Hex2(b), {static_cast<std::uint8_t>(b)}});
    }
    // The seed is fixed and the generator's output is laid down by the C++ standard, so "random
    // 17" names the same bytes in another run and a failure can be repeated. Sizes run from 1 to
    // 1472.
    std::mt19937 random(20240611);
    for (int i = 0; i < 300; ++i) {
        Octets bytes(1 + random() % 1472);
        for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        if (bytes[0] == 0x30) {
            bytes[0] = 0x31; // a message begins with a SEQUENCE: this one is certainly none
        }
        datagrams.push_back({"random " + std::to_string(i), bytes});
    }
    // The 9 named, 256 one-byte and 300 random datagrams go to both sockets, which makes 1130
    // trials. They come from the agent's own address and port, so they get past the check of the
    // sender and must be refused for their contents.
    for (const Route route : {Route::Trap, Route::Answer}) {
        for (const auto& [what, bytes] : datagrams) {
            row.Judge(what + (route == Route::Trap ? " to the trap port" : " as an answer"),
                      Dropped(Verdict::Malformed), r.Send(route, bytes));
        }
    }
    return row;
}

Row Strangers(Receiver& r) {
    Row row("strangers (valid messages, another sender)");
    for (const Base& base : Bases(kCommunity)) {
        const Octets bytes = craft::Bytes(base.message);
        // A trap may come from any port of the agent, so only another address makes its sender a
        // stranger. An answer must match in address and port, so both are tried one at a time.
        const std::vector<Route> routes =
            base.route == Route::Trap ? std::vector<Route>{Route::StrangerTrap}
                                      : std::vector<Route>{Route::StrangerAnswer, Route::WrongPort};
        for (const Route route : routes) {
            row.Judge(base.name + " from a stranger", Dropped(Verdict::Stranger),
                      r.Send(route, bytes));
            // Garbage from a stranger must be counted as a stranger and not as malformed. This
            // fixes the order of the checks: the sender is judged before the contents are looked
            // at.
            row.Judge(base.name + " garbage from a stranger", Dropped(Verdict::Stranger),
                      r.Send(route, Octets(40, 0xEE)));
        }
    }
    return row;
}

Row NetSnmpCaptures(Receiver& r) {
    Row row("valid messages of net-snmp's tools (control)");
    for (const auto& [name, bytes] : winsnmp::test::fixtureRows("netsnmp.hex")) {
        craft::Element tree;
        craft::Message m;
        if (!craft::Read(bytes, tree) || !craft::FromTree(tree, m)) {
            continue; // the SNMPv3 capture: its own row
        }
        // The capture's name decides its route: those that begin with "answer_" go to the answer
        // socket, the others to the trap port.
        const bool answer = name.rfind("answer_", 0) == 0;
        // A captured GetRequest is a request to an agent, so this receiver must refuse it on
        // either socket.
        if (m.pduTag == 0xA0) {
            row.Judge(name + " to the trap port", Dropped(Verdict::Unexpected),
                      r.Send(Route::Trap, bytes));
            row.Judge(name + " as an answer", Dropped(Verdict::Unexpected),
                      r.Send(Route::Answer, bytes));
            continue;
        }
        // The expected text comes from the test's own reader of the captured bytes, so two
        // separate decoders have to agree on them.
        row.Judge(name, Delivered(m), r.Send(answer ? Route::Answer : Route::Trap, bytes));
    }
    return row;
}

Row ProtosOtherCommunity(Receiver& r, const std::vector<Octets>& packets) {
    Row row("PROTOS c06 trap suites, registered \"harbor\" (none valid)");
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // Any drop will do, because a packet of the suite may be refused for its damage or for its
        // community, and which comes first depends on the packet.
        row.Judge("packet " + std::to_string(i), AnyDrop(), r.Send(Route::Trap, packets[i]));
    }
    return row;
}

// Registered with the suites' own community, a packet is delivered when the
// intake takes it in-process, unchanged; the row shows that the sockets,
// thread, queue and handles add nothing and lose nothing.
Row ProtosOwnCommunity(const std::vector<Octets>& packets) {
    Row row("PROTOS c06 trap suites, registered \"public\" (as the intake judges)");
    Receiver r("public");
    if (!r.Ready()) {
        ADD_FAILURE() << "no session registered with \"public\"";
        return row;
    }
    winsnmp::IntakeRules rules;
    // These rules must match the Receiver above, with the same agent and the same community.
    // Otherwise the in-process verdict and the one over the socket would answer different
    // questions.
    rules.trapSources.push_back({kAgent, craft::Text("public")});
    for (std::size_t i = 0; i < packets.size(); ++i) {
        const winsnmp::IntakeResult judged =
            winsnmp::TakeIn(winsnmp::Channel::Trap, packets[i], {kAgent, 1}, rules);
        // Dropped is used here for whatever verdict came back, including Accepted. In that case
        // the expectation becomes a delivery, and the text it must match is filled in below.
        Expect expect = Dropped(judged.verdict);
        if (judged.verdict == Verdict::Accepted) {
            expect.delivered = Describe(judged.message.pdu);
        }
        row.Judge("packet " + std::to_string(i), expect, r.Send(Route::Trap, packets[i]));
    }
    return row;
}

void Print(const std::vector<Row>& rows) {
    kit::ExtraColumns extra;
    extra.headings = {"valid"};
    extra.headings.insert(extra.headings.end(), std::begin(kCounterNames), std::end(kCounterNames));
    extra.cells = [&](std::size_t i) {
        std::vector<std::string> cells = {std::to_string(rows[i].valid)};
        // There is one cell per counter, in the order of kCounterNames, to line up with the
        // headings set above. The lambda refers to `rows`, which outlives the print call it is
        // made for.
        for (const std::uint64_t n : rows[i].moved) {
            cells.push_back(std::to_string(n));
        }
        return cells;
    };
    kit::PrintBadInputTable(rows, extra,
                            "(wrong: delivered when it should not be, or not as made; not "
                            "delivered when valid; or not counted exactly once by the counter of "
                            "its kind)");
}

TEST(BadSnmpInput, NoKindChangesWhatIsDeliveredWrongly) {
    // Without the captures the other kinds still run, and the table says so.
    const std::string protosAbsent = winsnmp::test::protosAbsence();
    std::string error;
    // The packets are loaded only when the suites are present, so `error` can be set only by a
    // failed load. Absence leads to skipped rows, while captures that are there but cannot be read
    // stop the test.
    const std::vector<Octets> protos =
        protosAbsent.empty() ? winsnmp::test::allProtosPayloads(error) : std::vector<Octets>{};
    ASSERT_TRUE(error.empty()) << error;

    std::vector<Row> rows;
    {
        // The braces end this session before Communities and ProtosOwnCommunity start their own.
        // With two Receivers alive, the destructor of one would shut down the layer under the
        // other.
        Receiver r(kCommunity);
        ASSERT_TRUE(r.Ready()) << "the session did not come up";
        rows.push_back(NetSnmpCaptures(r));
        rows.push_back(TruncatedLengths(r));
        rows.push_back(OverlongLengths(r));
        rows.push_back(IndefiniteLengths(r));
        rows.push_back(WrongTags(r));
        rows.push_back(IntegersTooLarge(r));
        rows.push_back(LongOids(r));
        rows.push_back(LargeArcs(r));
        rows.push_back(SnmpV3(r));
        rows.push_back(NonSnmp(r));
        rows.push_back(Strangers(r));
        if (protosAbsent.empty()) {
            rows.push_back(ProtosOtherCommunity(r, protos));
        }
    }
    rows.push_back(Communities());
    if (protosAbsent.empty()) {
        rows.push_back(ProtosOwnCommunity(protos));
    }
    // The table is printed before the checks below, so it is complete even when rows have failed.
    Print(rows);
    if (!protosAbsent.empty()) {
        std::printf("PROTOS rows skipped: %s\n", protosAbsent.c_str());
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // A row without trials has nothing wrong in it and would pass unnoticed. This catches it,
        // for example when a session did not come up or a fixture file gave no messages.
        EXPECT_GT(row.tried, 0);
        EXPECT_EQ(row.wrong, 0) << "first: " << row.firstWrong;
    }
}

} // namespace

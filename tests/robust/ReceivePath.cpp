/*
 * Sends raw frames to a connected dialog over loopback UDP and compares what the dialog then shows
 * with a model worked out from the same bytes. Run sets up the application, the dialog and the
 * ports, and calls the body from inside the modal loop once Connect has learnt where answers must
 * be sent. Feed splits its input into frames, has TakeIn judge each datagram, sends it, waits for
 * the layer's counters to confirm the verdict, ticks the dialog and then checks the lists, boxes
 * and remembered trap OID. Sockets, intake rules and the delivered flag live in Parts between Feed
 * calls, so Connect has to succeed before Feed is used.
 */
#include "tests/robust/ReceivePath.h"

#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/OidText.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/TrapTranslation.h"
#include "res/ResourceModule.h"
#include "tests/fakes/ScriptedResolver.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/Loopback.h"
#include "tests/support/TempDir.h"
#include "tests/winsnmp/DropCounts.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace receive {

namespace {

using kit::UdpPeer;

constexpr std::uint32_t kAgent = 0x7F000001;
constexpr std::uint32_t kStranger = 0x7F000002;
// Frames beyond this number in one input are ignored, which bounds the sends and waits of one
// Feed.
constexpr std::size_t kMaxFrames = 256;
constexpr std::size_t kValueLimit = 511;
constexpr std::size_t kTrapOidLimit = 127;
// An OID value that follows this notification activates its TRAP item; one that follows
// kClearEvent deactivates it.
constexpr const char* kSetEvent = "1.3.6.1.4.1.476.1.42.3.3.0.1";
constexpr const char* kClearEvent = "1.3.6.1.4.1.476.1.42.3.3.0.2";

struct Item {
    const char* oid;
    const char* name;
    const char* scale;
};

// OIDs that the seeds (net-snmp's and pysnmp's datagrams) carry; the last
// two GET items share an OID, so only the first of them may ever change.
constexpr Item kGets[] = {
    {"1.3.6.1.2.1.1.3.0", "Up time", "100"},       {"1.3.6.1.2.1.1.5.0", "System name", ""},
    {"1.3.6.1.4.1.99999.1.1.0", "Integer", "10"},  {"1.3.6.1.4.1.99999.1.2.0", "String", ""},
    {"1.3.6.1.4.1.99999.1.3.0", "Object", ""},     {"1.3.6.1.4.1.99999.1.5.0", "Counter", "1000"},
    {"1.3.6.1.4.1.99999.1.8.0", "Counter64", "1"}, {"1.3.6.1.4.1.99999.1.0", "Pysnmp", ""},
    {"1.3.6.1.4.1.99999.1.0", "Same again", ""}};
constexpr Item kTraps[] = {{"1.3.6.1.4.1.476.1.42.3.4.7", "Netsnmp event", nullptr},
                           {"1.3.6.1.4.1.476.1.42.3.4.1", "Pysnmp event", nullptr},
                           {"1.3.6.1.4.1.476.1.42.3.4.1.1", "Temperature high", nullptr},
                           {"1.3.6.1.4.1.476.1.42.3.3", "Enterprise", nullptr}};

// The records keep the order of the arrays, and Feed relies on it: a row number in the Data list
// is an index into kGets. The first line is "GET,1.3.6.1.2.1.1.3.0,Up time,100,u"; an empty scale
// leaves an empty field between two commas.
std::string MibText() {
    std::string text;
    for (const Item& item : kGets) {
        text += std::string("GET,") + item.oid + "," + item.name + "," + item.scale + ",u\n";
    }
    for (const Item& item : kTraps) {
        text += std::string("TRAP,") + item.oid + "," + item.name + "\n";
    }
    return text;
}

// Gives an empty string when FormatOid reports npos, and an empty string equals no item's OID.
std::string OidText(const winsnmp::Oid& oid) {
    char text[1024];
    return winsnmp::FormatOid(oid.data(), oid.size(), text, sizeof text) == std::string::npos
               ? std::string()
               : std::string(text);
}

// A cell shows the rendered bytes as UTF-8, each byte that is not part of
// valid UTF-8 as U+FFFD (three bytes when read back): so it is bounded in
// characters, one at most for each byte of the rendered value.
std::size_t Characters(const std::string& utf8) {
    // Counts the bytes that do not have the form 10xxxxxx, since those continue a character.
    // U+FFFD is EF BF BD: only EF is counted, so it makes one character.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    }));
}

bool IsTrapItem(const std::string& oid) {
    return std::any_of(std::begin(kTraps), std::end(kTraps),
                       [&](const Item& i) { return oid == i.oid; });
}

// Takes what is already waiting and returns without blocking.
void Drain(UdpPeer& peer) {
    while (peer.Receive(std::chrono::milliseconds(0))) {
    }
}

} // namespace

// The views point into the caller's buffer, which must outlive them. Empty stretches are dropped,
// so two separators in a row yield nothing between them and Feed can read the first byte of a
// frame without a check.
std::vector<std::string_view> Frames(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> frames;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (frames.size() < kMaxFrames) {
        const std::size_t at = rest.find(kFrameSeparator);
        const std::string_view frame = rest.substr(0, at);
        if (!frame.empty()) {
            frames.push_back(frame);
        }
        if (at == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(at + kFrameSeparator.size());
    }
    return frames;
}

struct ReceivePath::Parts {
    // The agent and the sender share an address but not a port, which lets Feed send from the
    // right host through the wrong port.
    UdpPeer agent{kAgent};
    UdpPeer sender{kAgent};
    UdpPeer stranger{kStranger};
    std::uint16_t trapPort = 0;
    std::uint16_t answerPort = 0;
    std::string mibPath;
    std::string community;
    winsnmp::IntakeRules rules;
    BoxRecorder* boxes = nullptr;
    // Starts true so that the first Feed loads the file and forgets any trap OID.
    bool delivered = true; // since the MIB file was last loaded
    // Request ids of the informs from `sender` delivered so far, over every
    // input: the layer answers a repeat of one (within its retry window)
    // again but hands it out once, as the inform's retry it looks like.
    std::set<std::int32_t> informsTaken;
};

ReceivePath::ReceivePath(AgentMonitorDlgTestAccess& dialog)
    : m_dialog(dialog), m_parts(std::make_unique<Parts>()) {}

// Defined here because destroying the unique_ptr needs the complete Parts.
ReceivePath::~ReceivePath() = default;

// Returns whether the dialog was connected and the body called, not whether the body was
// satisfied; the body has to report its own failures.
bool ReceivePath::Run(const std::string& community, const std::function<void(ReceivePath&)>& body) {
    CWinApp app; // untitled: the title comes from the string table
    AfxSetResourceModule(&AgentmonResourceModule());
    fake::ScriptedResolver resolver; // the workstation is 127.0.0.1
    BoxRecorder boxes;
    TempDir dir;
    const std::string mibPath = dir.Write("receive.csv", MibText());

    // The agent's socket decides the agent port; nothing answers on it.
    auto path = std::unique_ptr<ReceivePath>();
    const std::uint16_t trapPort = kit::FreeUdpPort();
    bool ran = false;
    {
        CAgentMonitorDlg dialog;
        AgentMonitorDlgTestAccess access(dialog);
        path.reset(new ReceivePath(access));
        Parts& p = *path->m_parts;
        p.boxes = &boxes;
        p.mibPath = mibPath;
        p.trapPort = trapPort;
        p.community = community;
        // The agent's port is known only once its socket exists, and both ports have to be set
        // before Connect sends its first request.
        SnmpConfigurePorts({p.agent.Port(), trapPort});
        QObject alive;
        // The timer fires once DoModal runs its event loop, so the body works on a live modal
        // dialog. With `alive` as context, a call still pending when the block ends is dropped
        // instead of touching locals that are gone.
        QTimer::singleShot(0, &alive, [&] {
            access.StopClock();
            if (path->Connect()) {
                ran = true;
                body(*path);
            }
            // Also reached when Connect failed; DoModal would otherwise keep waiting.
            access.Close();
        });
        dialog.DoModal();
        // The pointer is declared outside this block, so it is released here, before the access
        // object and the dialog it works on.
        path.reset();
    }
    SnmpConfigurePorts({});
    return ran;
}

// False when a socket or the session is missing, when no request arrives within five seconds, or
// when a box was shown on the way.
bool ReceivePath::Connect() {
    Parts& p = *m_parts;
    if (!p.agent.Ok() || !p.sender.Ok() || !p.stranger.Ok() || m_dialog.Session() == 0) {
        return false;
    }
    m_dialog.Load(p.mibPath);
    m_dialog.SetTarget(127, 0, 0, 1);
    m_dialog.SetCommunity(p.community.c_str());
    m_dialog.Connect();
    m_dialog.Tick(); // the first request: answers come back to where it left from
    const auto request = p.agent.Receive(std::chrono::seconds(5));
    if (!request || !p.boxes->Boxes().empty()) {
        return false;
    }
    p.answerPort = request->fromPort;
    const winsnmp::Octets community(p.community.begin(), p.community.end());
    // A peer is an address with a port, a trap source an address alone: answers must come from the
    // agent's own socket, while traps may come from any port of its host. Feed judges with these
    // same rules.
    p.rules.peers.push_back({{kAgent, p.agent.Port()}, community});
    p.rules.trapSources.push_back({kAgent, community});
    return true;
}

// Returns an empty string when everything held, else the first thing that was wrong. A failure
// leaves the remaining frames unsent.
std::string ReceivePath::Feed(const std::uint8_t* data, std::size_t size) {
    using winsnmp::test::Counts;
    Parts& p = *m_parts;
    // Polls sent by earlier ticks and replies to informs collect in these sockets, and nothing
    // else reads them.
    Drain(p.agent);
    Drain(p.sender);
    Drain(p.stranger);
    // Only delivered messages change what is checked (the poll index moves
    // with every tick, which no check looks at), so a clean state is kept.
    if (p.delivered) {
        m_dialog.Load(p.mibPath);
        m_dialog.ForgetTrapOid();
        p.delivered = false;
    }
    if (m_dialog.Values() != std::vector<std::string>(std::size(kGets), "0") ||
        !m_dialog.Events().empty()) {
        return "loading the MIB file again did not start over";
    }

    // What the delivered messages may change.
    std::set<int> namedRows;
    std::set<std::string> active; // the events that should be active in the end
    // Empty is allowed from the start: it is what remains when no notification was named, or when
    // one was too long.
    std::set<std::string> trapOids{""};
    std::string notification;
    std::uint64_t accepted = 0;

    const std::vector<std::string_view> frames = Frames(data, size);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const std::string_view frame = frames[f];
        // The low two bits choose the route: 0 is sender to trap port, 1 agent to answer port, 2
        // stranger to trap port, 3 sender to answer port. Bit 2 asks for a tick after the frame,
        // so 0x05 is an answer from the agent followed by a tick.
        const auto route = static_cast<unsigned>(static_cast<std::uint8_t>(frame[0]) & 3u);
        // A frame of one byte gives an empty datagram, which is sent and must be counted like the
        // others; contents beyond kMaxDatagram are cut off.
        const std::string_view body = frame.substr(1, winsnmp::kMaxDatagram);
        const winsnmp::Octets bytes(body.begin(), body.end());
        UdpPeer& from = route == 1 ? p.agent : (route == 2 ? p.stranger : p.sender);
        const std::uint16_t to = route == 0 || route == 2 ? p.trapPort : p.answerPort;

        const winsnmp::Channel channel =
            to == p.trapPort ? winsnmp::Channel::Trap : winsnmp::Channel::Answer;
        winsnmp::IntakeResult judged = winsnmp::TakeIn(
            channel, bytes, {route == 2 ? kStranger : kAgent, from.Port()}, p.rules);

        // Read before sending, since the layer may count the datagram before SendTo returns.
        const Counts before = winsnmp::test::readCounts();
        if (!from.SendTo(to, bytes)) {
            return "frame " + std::to_string(f) + " could not be sent";
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        Counts now = winsnmp::test::readCounts();
        // Waiting for each frame before the next one ties the counter's move to this frame and
        // keeps the messages in the order the model assumes.
        while (winsnmp::test::total(now) == winsnmp::test::total(before)) {
            if (std::chrono::steady_clock::now() > end) {
                return "frame " + std::to_string(f) + " was never counted";
            }
            std::this_thread::yield();
            now = winsnmp::test::readCounts();
        }
        const Counts moved = winsnmp::test::difference(now, before);
        const bool inform = judged.verdict == winsnmp::Verdict::Accepted &&
                            judged.message.pdu.type == SNMP_PDU_INFORM;
        // A known request id is not enough: if the layer counts the inform as accepted again, it
        // was handed out again and the model has to apply it. With id 1000 sent twice, the second
        // is a retry only if the retry counter moved by one.
        const bool retried = inform && p.informsTaken.count(judged.message.pdu.requestId) != 0 &&
                             moved[winsnmp::test::kInformRetriesCounter] == 1;
        // One counter in total may move, and by one, so a datagram counted twice or under another
        // reason fails here.
        if (winsnmp::test::total(moved) != 1 ||
            (!retried && moved[winsnmp::test::counterOf(judged.verdict)] != 1)) {
            return "frame " + std::to_string(f) + " was not counted once as the intake judges it";
        }
        if (inform && !retried) {
            p.informsTaken.insert(judged.message.pdu.requestId);
        }

        if (judged.verdict == winsnmp::Verdict::Accepted && !retried) {
            ++accepted;
            p.delivered = true;
            const winsnmp::Pdu& pdu = judged.message.pdu;
            const bool trap = pdu.type == SNMP_PDU_TRAP || pdu.type == SNMP_PDU_V1TRAP ||
                              pdu.type == SNMP_PDU_INFORM;
            for (const winsnmp::VarBind& b : pdu.bindings) {
                const std::string name = OidText(b.name);
                if (pdu.type == SNMP_PDU_RESPONSE) {
                    // Being named permits the row to change but does not require it. The search
                    // stops at the first match: 1.3.6.1.4.1.99999.1.0 gives row 7, and row 8 must
                    // still show "0".
                    const auto first = std::find_if(std::begin(kGets), std::end(kGets),
                                                    [&](const Item& i) { return name == i.oid; });
                    if (first != std::end(kGets)) {
                        namedRows.insert(static_cast<int>(first - std::begin(kGets)));
                    }
                } else if (trap && b.value.syntax == SNMP_SYNTAX_OID) {
                    // Under which notification each OID value comes, carried
                    // from trap to trap as the dialog remembers it.
                    const std::string value = OidText(b.value.oid);
                    // The value applies to the bindings after it, in later messages too; OID
                    // values placed before it still fall under the previous notification. One over
                    // 127 characters becomes empty, so what follows neither sets nor clears an
                    // event.
                    if (b.name == winsnmp::kSnmpTrapOid0) {
                        notification = value.size() > kTrapOidLimit ? "" : value;
                        trapOids.insert(notification);
                    } else if (IsTrapItem(value) && notification == kSetEvent) {
                        active.insert(value);
                    } else if (notification == kClearEvent) {
                        active.erase(value);
                    }
                }
            }
        }
        // Ticks between frames vary how many messages wait in the queue; the expected end state
        // stays the same.
        if ((static_cast<std::uint8_t>(frame[0]) & 4u) != 0) {
            m_dialog.Tick();
        }
    }
    // Each tick takes every waiting message unless its time runs out, and at
    // least one, so this many take them all.
    for (std::uint64_t i = 0; i < accepted; ++i) {
        m_dialog.Tick();
    }

    if (m_dialog.Session() != 0) {
        HSNMP_ENTITY source = 0;
        HSNMP_ENTITY destination = 0;
        HSNMP_CONTEXT context = 0;
        HSNMP_PDU pdu = 0;
        // Success is the failure here: it means a message was still waiting. Its handles are freed
        // before reporting.
        if (SnmpRecvMsg(m_dialog.Session(), &source, &destination, &context, &pdu) ==
            SNMPAPI_SUCCESS) {
            SnmpFreePdu(pdu);
            SnmpFreeContext(context);
            SnmpFreeEntity(source);
            SnmpFreeEntity(destination);
            return "a message was left in the queue after enough ticks";
        }
    }
    // Boxes are recorded from the start of Run and not cleared here, so one box also fails the
    // Feed calls after it.
    if (!p.boxes->Boxes().empty()) {
        return "a box was shown: " + p.boxes->Boxes().back().text;
    }
    if (m_dialog.DataRows() != m_dialog.Config().GetItemCount() ||
        m_dialog.DataRows() != static_cast<int>(std::size(kGets))) {
        return "the Data list has " + std::to_string(m_dialog.DataRows()) + " rows for " +
               std::to_string(m_dialog.Config().GetItemCount()) + " GET items";
    }
    for (int row = 0; row < m_dialog.DataRows(); ++row) {
        const std::string value = m_dialog.Value(row);
        if (Characters(value) > kValueLimit) {
            return "row " + std::to_string(row) + " shows " + std::to_string(Characters(value)) +
                   " characters";
        }
        if (namedRows.count(row) == 0 && value != "0") {
            return "row " + std::to_string(row) + " changed to \"" + value +
                   "\" though no answer named its item first";
        }
    }
    const std::vector<std::string> events = m_dialog.Events();
    if (m_dialog.Config().GetEventCount() > 100 ||
        static_cast<int>(events.size()) != m_dialog.Config().GetEventCount()) {
        return "the Events list has " + std::to_string(events.size()) + " rows for " +
               std::to_string(m_dialog.Config().GetEventCount()) + " active events";
    }
    std::set<std::string> shown;
    for (const std::string& row : events) {
        const auto item = std::find_if(std::begin(kTraps), std::end(kTraps), [&](const Item& i) {
            // A row reads as OID, " / " and name, for example "1.3.6.1.4.1.476.1.42.3.3 /
            // Enterprise".
            return row == std::string(i.oid) + " / " + i.name;
        });
        if (item == std::end(kTraps)) {
            return "the Events list shows \"" + row + "\", which is no TRAP item";
        }
        shown.insert(item->oid);
    }
    // The set hides repeats, so the sizes are compared too: two rows for one OID give one entry in
    // `shown` but two in `events`.
    if (shown != active || shown.size() != events.size()) {
        std::string expected;
        for (const std::string& oid : active) {
            expected += " " + oid;
        }
        return "the Events list shows " + std::to_string(events.size()) +
               " rows where the traps leave" + (expected.empty() ? " none" : expected) + " active";
    }
    if (!m_dialog.TrapOidTerminated()) {
        return "the remembered trap OID is not terminated within its field";
    }
    const std::string trapOid = m_dialog.TrapOid();
    // Any notification of this input is accepted, not just the last one.
    if (trapOid.size() > kTrapOidLimit || trapOids.count(trapOid) == 0) {
        return "the remembered trap OID \"" + trapOid + "\" came from no snmpTrapOID.0 binding";
    }
    return "";
}

} // namespace receive

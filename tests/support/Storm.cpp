/*
 * Prepares a storm of traps together with the Events list it has to leave, and sends it over the
 * loopback. GrayCodeStorm keeps a small model of the active alarms: each step switches one alarm
 * in the model and has EventTrapDatagram encode the matching set or clear trap, and what is left
 * in the model at the end becomes the expected rows. SendBurst then passes the encoded datagrams
 * to the kernel in batches, without any encoding work between them.
 */
#include "tests/support/Storm.h"

#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/OidText.h"
#include "platform/winsnmp/TrapTranslation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>

namespace kit {

namespace {

winsnmp::Oid OidOf(const std::string& dotted) {
    winsnmp::Oid oid;
    winsnmp::ParseOid(dotted.c_str(), oid);
    return oid;
}

winsnmp::VarBind OidBinding(const winsnmp::Oid& name, const winsnmp::Oid& value) {
    winsnmp::VarBind binding{name, {}};
    binding.value.syntax = SNMP_SYNTAX_OID;
    binding.value.oid = value;
    return binding;
}

} // namespace

winsnmp::Octets EventTrapDatagram(TrapVersion version, const std::string& community, int specific,
                                  const std::string& event, std::uint32_t upTime,
                                  std::int32_t requestId) {
    winsnmp::Message m;
    m.community.assign(community.begin(), community.end());
    const winsnmp::Oid enterprise = OidOf(kEnterprise);
    const winsnmp::Oid eventOid = OidOf(event);
    if (version == TrapVersion::V1) {
        // Only this branch sets a version; the SNMPv2c one relies on the default of
        // winsnmp::Message. An SNMPv1 trap has no request ID, so `requestId` goes unused here.
        m.version = winsnmp::kVersion1;
        m.pdu.type = SNMP_PDU_V1TRAP;
        m.pdu.trap = {enterprise, {127, 0, 0, 1}, 6, specific, upTime};
    } else {
        m.pdu.type = SNMP_PDU_TRAP;
        m.pdu.requestId = requestId;
        // An SNMPv2 notification has to begin with sysUpTime.0 and snmpTrapOID.0, in this order;
        // the event's binding follows them.
        winsnmp::VarBind time{winsnmp::kSysUpTime0, {}};
        time.value.syntax = SNMP_SYNTAX_TIMETICKS;
        time.value.unsig = upTime;
        winsnmp::Oid notification = enterprise;
        notification.push_back(0);
        notification.push_back(static_cast<std::uint32_t>(specific));
        m.pdu.bindings = {time, OidBinding(winsnmp::kSnmpTrapOid0, notification)};
    }
    m.pdu.bindings.push_back(OidBinding(eventOid, eventOid));
    winsnmp::Octets bytes;
    winsnmp::EncodeMessage(m, bytes);
    return bytes;
}

std::vector<StormAlarm> StormAlarms(int count) {
    std::vector<StormAlarm> alarms;
    for (int n = 1; n <= count; ++n) {
        alarms.push_back({"1.3.6.1.4.1.476.1.42.3.4.2." + std::to_string(n),
                          "Storm alarm " + std::to_string(n)});
    }
    return alarms;
}

// `gets` has to end with a line end unless it is empty, or the first TRAP record would run on in
// its last line.
std::string StormMib(const std::string& gets, const std::vector<StormAlarm>& alarms) {
    std::string text = gets;
    for (const StormAlarm& alarm : alarms) {
        text += "TRAP," + alarm.oid + "," + alarm.name + "\n";
    }
    return text;
}

// With three alarms and a count of 6 the traps switch alarms 0, 1, 0, 2, 0, 1: 0 and 1 are set, 0
// is cleared, 2 and 0 are set, 1 is cleared. That leaves 0 above 2 in the list.
Storm GrayCodeStorm(int count, const std::vector<StormAlarm>& alarms,
                    const std::string& community) {
    Storm storm;
    const int last = static_cast<int>(alarms.size()) - 1;
    std::vector<int> active; // newest first, as the Events list shows them
    for (int j = 1; j <= count; ++j) {
        // With three alarms, j = 8 has three trailing zeros and is held to index 2. Counting from
        // j = 1 avoids zero, which has no set bit to stop at.
        const int alarm = std::min(std::countr_zero(static_cast<unsigned>(j)), last);
        const auto at = std::find(active.begin(), active.end(), alarm);
        const bool set = at == active.end();
        if (set) {
            active.insert(active.begin(), alarm);
        } else {
            active.erase(at);
        }
        // Given two alarms or more, alarm 0 takes exactly the odd j and so travels as SNMPv2c, the
        // others as SNMPv1.
        const TrapVersion version = j % 2 == 1 ? TrapVersion::V2c : TrapVersion::V1;
        // j is also the up time and the request ID, which makes the datagrams of a storm differ
        // from each other.
        storm.datagrams.push_back(EventTrapDatagram(version, community, set ? 1 : 2,
                                                    alarms[static_cast<std::size_t>(alarm)].oid,
                                                    static_cast<std::uint32_t>(j), j));
    }
    for (const int alarm : active) {
        const StormAlarm& a = alarms[static_cast<std::size_t>(alarm)];
        storm.events.push_back(a.oid + " / " + a.name);
    }
    return storm;
}

Burst SendBurst(std::uint16_t port, const std::vector<winsnmp::Octets>& datagrams) {
    Burst burst;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the kernel picks one. On failure the result says that nothing was
    // sent.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return burst;
    }
    sockaddr_in to = from;
    to.sin_port = htons(port);
    constexpr std::size_t kBatch = 64;
    mmsghdr messages[kBatch];
    iovec pieces[kBatch];
    burst.first = std::chrono::steady_clock::now();
    while (burst.sent < datagrams.size()) {
        // The last batch may be smaller: 130 datagrams go as 64, 64 and 2.
        const std::size_t n = std::min(kBatch, datagrams.size() - burst.sent);
        for (std::size_t k = 0; k < n; ++k) {
            const winsnmp::Octets& d = datagrams[burst.sent + k];
            // iovec has no const form; sending only reads the bytes. They are not copied here, so
            // `datagrams` must stay unchanged during the call.
            pieces[k] = {const_cast<std::uint8_t*>(d.data()), d.size()};
            messages[k] = {};
            messages[k].msg_hdr.msg_name = &to;
            messages[k].msg_hdr.msg_namelen = sizeof to;
            messages[k].msg_hdr.msg_iov = &pieces[k];
            messages[k].msg_hdr.msg_iovlen = 1;
        }
        // The kernel may take fewer than n messages. Adding just the number it took makes the next
        // round go on with the first one left over, which keeps the order.
        const int sent = sendmmsg(fd, messages, static_cast<unsigned>(n), 0);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any other error ends the burst early; the caller sees it by `sent` being smaller
            // than the number of datagrams.
            break;
        }
        burst.sent += static_cast<std::size_t>(sent);
    }
    burst.last = std::chrono::steady_clock::now();
    close(fd);
    return burst;
}

} // namespace kit

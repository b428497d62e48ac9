// What the receive side lets through: the verdict on one datagram, given the
// socket it came in on, its sender and the session's rules. Pure, so that the
// same checks run over sockets and over recorded packets.
#pragma once

#include "platform/winsnmp/BerReader.h"
#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/SnmpModel.h"

#include <cstdint>
#include <vector>

namespace winsnmp {

struct Endpoint {
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;

    bool operator==(const Endpoint&) const = default;
};

// An agent we sent a request to, with the community it was sent with.
struct AnswerPeer {
    Endpoint endpoint;
    Octets community;
};

// A trap registration: the target's address and the registered community.
struct TrapSource {
    std::uint32_t address = 0;
    Octets community;
};

struct IntakeRules {
    std::vector<AnswerPeer> peers;
    std::vector<TrapSource> trapSources;
};

enum class Channel { Answer, Trap };

enum class Verdict {
    Accepted,
    Malformed,    // not a well-formed SNMPv1/v2c message
    Unsupported,  // SNMPv3 or another version
    Stranger,     // from an address (and port, for answers) we do not listen to
    BadCommunity, // from the right sender with the wrong community
    Unexpected,   // well formed, but not a kind this socket takes
    // Refused by the User-based Security Model (SNMPv3), see SnmpDropCounters.
    UnknownUser,
    WrongDigest,
    NotInTimeWindow,
    DecryptionError,
    UnknownEngine,
    UnsupportedLevel,
    WrongVersion, // SNMPv1/v2c while SNMPv3 is configured
};

struct IntakeResult {
    Verdict verdict = Verdict::Malformed;
    DecodeError error = DecodeError::None; // why, for Malformed and Unsupported
    Message message;                       // for Accepted: SNMPv1 traps already translated
};

// Answers: Response and Report from a peer, with that peer's community.
// Traps: SNMPv1 Trap, SNMPv2-Trap and InformRequest from a registered
// source's address (any port), with that source's community. The sender is
// checked first, so a stranger's bytes are never parsed.
IntakeResult TakeIn(Channel channel, Bytes datagram, Endpoint from, const IntakeRules& rules);

struct IntakeCheck {
    Verdict verdict = Verdict::Malformed;
    DecodeError error = DecodeError::None;
    MessageHead head; // for Accepted; its community points into the datagram
};

// TakeIn's verdict and error for the same datagram, sender and rules, from
// a check that decodes nothing: what the receive thread needs to know
// whether to keep a datagram, cheaply enough for a storm.
IntakeCheck CheckIn(Channel channel, Bytes datagram, Endpoint from, const IntakeRules& rules);

// A queued SNMPv3 message (Queued::secured), judged again when taken: the
// sender and the kind as above; its user was checked when it arrived.
IntakeResult TakeInSecured(Channel channel, Bytes datagram, Endpoint from,
                           const IntakeRules& rules);

} // namespace winsnmp

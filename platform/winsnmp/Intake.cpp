/*
 * Judges one datagram against the session's rules and hands back a verdict, with the contents when
 * it passes. The steps run in a fixed order, and the first that fails sets the verdict: the
 * sender, the decoding or check of the bytes, the PDU type, then the community. One path returns
 * the whole message with an SNMPv1 trap translated, another reaches its verdict from the message
 * head alone, and a third serves secured messages, where no community is compared. Nothing is kept
 * between calls, as the rules come in with each one.
 */
#include "platform/winsnmp/Intake.h"

#include "platform/winsnmp/MessageCodec.h"
#include "platform/winsnmp/TrapTranslation.h"

#include <algorithm>

namespace winsnmp {

namespace {

bool KnownSender(Channel channel, Endpoint from, const IntakeRules& rules) {
    if (channel == Channel::Answer) {
        return std::any_of(rules.peers.begin(), rules.peers.end(),
                           [&](const AnswerPeer& p) { return p.endpoint == from; });
    }
    return std::any_of(rules.trapSources.begin(), rules.trapSources.end(),
                       [&](const TrapSource& s) { return s.address == from.address; });
}

// Sender and community must match within one entry. With entries (A, "x") and (B, "y"), a datagram
// from A carrying "y" fails although both halves are known. A sender may be listed several times
// with different communities, and any one of them will do.
bool RightCommunity(Channel channel, Endpoint from, Bytes community, const IntakeRules& rules) {
    if (channel == Channel::Answer) {
        return std::any_of(rules.peers.begin(), rules.peers.end(), [&](const AnswerPeer& p) {
            return p.endpoint == from && std::ranges::equal(p.community, community);
        });
    }
    return std::any_of(
        rules.trapSources.begin(), rules.trapSources.end(), [&](const TrapSource& s) {
            return s.address == from.address && std::ranges::equal(s.community, community);
        });
}

bool Takes(Channel channel, int type) {
    if (channel == Channel::Answer) {
        return type == SNMP_PDU_RESPONSE || type == SNMP_PDU_REPORT;
    }
    return type == SNMP_PDU_V1TRAP || type == SNMP_PDU_TRAP || type == SNMP_PDU_INFORM;
}

// The checks after decoding, in the order TakeIn and CheckIn share.
Verdict Admit(Channel channel, Endpoint from, int type, Bytes community, const IntakeRules& rules) {
    // The type goes before the community, so a PDU of the wrong kind with a wrong community is
    // reported as Unexpected.
    if (!Takes(channel, type)) {
        return Verdict::Unexpected;
    }
    if (!RightCommunity(channel, from, community, rules)) {
        return Verdict::BadCommunity;
    }
    return Verdict::Accepted;
}

// Only an unsupported version has a verdict of its own. The other errors fold into Malformed, and
// the error field tells them apart.
Verdict FromDecodeError(DecodeError error) {
    return error == DecodeError::UnsupportedVersion ? Verdict::Unsupported : Verdict::Malformed;
}

} // namespace

IntakeResult TakeIn(Channel channel, Bytes datagram, Endpoint from, const IntakeRules& rules) {
    IntakeResult result;
    if (!KnownSender(channel, from, rules)) {
        result.verdict = Verdict::Stranger;
        return result;
    }
    result.error = DecodeMessage(datagram, result.message);
    if (result.error != DecodeError::None) {
        result.verdict = FromDecodeError(result.error);
        return result;
    }
    Pdu& pdu = result.message.pdu;
    result.verdict = Admit(channel, from, pdu.type, result.message.community, rules);
    if (result.verdict != Verdict::Accepted) {
        return result;
    }
    // Translation comes after Admit, so a trap with the wrong community is BadCommunity even if it
    // could not be translated. CheckIn keeps the same order.
    if (pdu.type == SNMP_PDU_V1TRAP) {
        if (!TranslateV1Trap(pdu)) {
            result.verdict = Verdict::Malformed;
            result.error = DecodeError::BadTrapField;
            return result;
        }
    }
    result.verdict = Verdict::Accepted;
    return result;
}

IntakeCheck CheckIn(Channel channel, Bytes datagram, Endpoint from, const IntakeRules& rules) {
    IntakeCheck result;
    if (!KnownSender(channel, from, rules)) {
        result.verdict = Verdict::Stranger;
        return result;
    }
    result.error = CheckMessage(datagram, result.head);
    if (result.error != DecodeError::None) {
        result.verdict = FromDecodeError(result.error);
        return result;
    }
    const MessageHead& head = result.head;
    result.verdict = Admit(channel, from, head.pduType, head.community, rules);
    if (result.verdict != Verdict::Accepted) {
        return result;
    }
    // This must refuse the same traps as TranslateV1Trap does in TakeIn, or the two verdicts would
    // differ for one datagram.
    if (head.pduType == SNMP_PDU_V1TRAP &&
        !V1TrapTranslatable(head.genericTrap, head.specificTrap, head.enterpriseLength)) {
        result.verdict = Verdict::Malformed;
        result.error = DecodeError::BadTrapField;
    }
    return result;
}

IntakeResult TakeInSecured(Channel channel, Bytes datagram, Endpoint from,
                           const IntakeRules& rules) {
    IntakeResult result;
    if (!KnownSender(channel, from, rules)) {
        result.verdict = Verdict::Stranger;
        return result;
    }
    result.error = DecodeMessage(datagram, result.message);
    if (result.error != DecodeError::None) {
        result.verdict = Verdict::Malformed;
        return result;
    }
    if (!Takes(channel, result.message.pdu.type)) {
        result.verdict = Verdict::Unexpected;
        return result;
    }
    // Set only after decoding, because DecodeMessage takes SNMPv1 and SNMPv2c frames only: the
    // queued bytes carry one of those versions, and the caller is told version 3.
    result.message.version = kVersion3;
    result.verdict = Verdict::Accepted;
    return result;
}

} // namespace winsnmp

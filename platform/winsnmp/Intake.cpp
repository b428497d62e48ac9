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

bool RightCommunity(Channel channel, Endpoint from, const Octets& community,
                    const IntakeRules& rules) {
    if (channel == Channel::Answer) {
        return std::any_of(rules.peers.begin(), rules.peers.end(), [&](const AnswerPeer& p) {
            return p.endpoint == from && p.community == community;
        });
    }
    return std::any_of(
        rules.trapSources.begin(), rules.trapSources.end(),
        [&](const TrapSource& s) { return s.address == from.address && s.community == community; });
}

bool Takes(Channel channel, int type) {
    if (channel == Channel::Answer) {
        return type == SNMP_PDU_RESPONSE || type == SNMP_PDU_REPORT;
    }
    return type == SNMP_PDU_V1TRAP || type == SNMP_PDU_TRAP || type == SNMP_PDU_INFORM;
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
        result.verdict = result.error == DecodeError::UnsupportedVersion ? Verdict::Unsupported
                                                                         : Verdict::Malformed;
        return result;
    }
    Pdu& pdu = result.message.pdu;
    if (!Takes(channel, pdu.type)) {
        result.verdict = Verdict::Unexpected;
        return result;
    }
    if (!RightCommunity(channel, from, result.message.community, rules)) {
        result.verdict = Verdict::BadCommunity;
        return result;
    }
    if (pdu.type == SNMP_PDU_V1TRAP) {
        std::vector<VarBind> translated;
        if (!TranslateV1Trap(pdu, translated)) {
            result.verdict = Verdict::Malformed;
            result.error = DecodeError::BadTrapField;
            return result;
        }
        pdu.bindings = std::move(translated);
    }
    result.verdict = Verdict::Accepted;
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
    result.message.version = kVersion3;
    result.verdict = Verdict::Accepted;
    return result;
}

} // namespace winsnmp

// libFuzzer target for the decoder and the intake checks. Besides "no crash,
// no UB, no leak" it asks that whatever decodes also encodes, and that the
// encoding is stable: decode(encode(m)) encodes to the same bytes, and that
// the receive thread's check (CheckMessage, CheckIn) judges every input as
// the decoder does.
#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/MessageCodec.h"

#include <cstddef>
#include <cstdint>
#include <utility>

using namespace winsnmp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(data, size);
    Message message;
    MessageHead head;
    const DecodeError decoded = DecodeMessage(input, message);
    if (CheckMessage(input, head) != decoded) {
        __builtin_trap();
    }
    if (decoded == DecodeError::None) {
        Octets once;
        if (!EncodeMessage(message, once)) {
            __builtin_trap();
        }
        Message again;
        Octets twice;
        if (DecodeMessage(once, again) != DecodeError::None || !EncodeMessage(again, twice) ||
            twice != once) {
            __builtin_trap();
        }
    }
    static const IntakeRules rules = [] {
        IntakeRules r;
        r.peers.push_back({{0x7F000001, 161}, {'p', 'u', 'b', 'l', 'i', 'c'}});
        r.trapSources.push_back({0x7F000001, {'p', 'u', 'b', 'l', 'i', 'c'}});
        return r;
    }();
    for (const auto& [channel, from] : {std::pair{Channel::Answer, Endpoint{0x7F000001, 161}},
                                        std::pair{Channel::Trap, Endpoint{0x7F000001, 40000}}}) {
        const IntakeResult taken = TakeIn(channel, input, from, rules);
        const IntakeCheck checked = CheckIn(channel, input, from, rules);
        if (checked.verdict != taken.verdict || checked.error != taken.error) {
            __builtin_trap();
        }
    }
    return 0;
}

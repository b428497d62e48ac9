// libFuzzer target for the decoder and the intake checks. Besides "no crash,
// no UB, no leak" it asks that whatever decodes also encodes, and that the
// encoding is stable: decode(encode(m)) encodes to the same bytes.
#include "platform/winsnmp/Intake.h"
#include "platform/winsnmp/MessageCodec.h"

#include <cstddef>
#include <cstdint>

using namespace winsnmp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(data, size);
    Message message;
    if (DecodeMessage(input, message) == DecodeError::None) {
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
    TakeIn(Channel::Answer, input, {0x7F000001, 161}, rules);
    TakeIn(Channel::Trap, input, {0x7F000001, 40000}, rules);
    return 0;
}

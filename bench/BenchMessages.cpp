/*
 * Makes the benchmarks' input from nothing but an index or a count, so that each run and each
 * library gets the same values. MixedBindings goes through the eight syntaxes by turns,
 * AnswerBinding picks a value for a given OID, and CapturedV1Trap turns a hex text into bytes.
 */
#include "bench/BenchMessages.h"

#include <string_view>

std::vector<BenchBinding> MixedBindings(int count) {
    std::vector<BenchBinding> bindings;
    for (int k = 0; k < count; ++k) {
        BenchBinding b;
        // Twenty columns, 2 to 21, are filled before the row goes up, so no OID repeats: k = 25
        // gives column 7, row 2.
        b.oid =
            "1.3.6.1.2.1.2.2.1." + std::to_string(2 + k % 20) + "." + std::to_string(1 + k / 20);
        // Relies on BenchSyntax having exactly eight enumerators numbered from 0; a new one needs
        // this 8 changed and a case below.
        b.syntax = static_cast<BenchSyntax>(k % 8);
        switch (b.syntax) {
        case BenchSyntax::Integer:
            b.number = -42 - k;
            break;
        case BenchSyntax::Octets:
            b.text = "eth" + std::to_string(k) + " uplink to the pump room";
            break;
        case BenchSyntax::Oid:
            b.text = "1.3.6.1.4.1.8072.3.2." + std::to_string(10 + k);
            break;
        case BenchSyntax::TimeTicks:
            b.number = 123456 + k;
            break;
        case BenchSyntax::Counter32:
            b.number = 4000000000LL - k;
            break;
        case BenchSyntax::Gauge32:
            b.number = 1000000000LL + k;
            break;
        case BenchSyntax::IpAddress:
            // Four raw bytes, not dotted text: k = 6 gives 10.1.2.6. Only the low byte of k is
            // kept, so the last byte starts over after 255.
            b.text = std::string("\x0a\x01\x02", 3) + static_cast<char>(k);
            break;
        case BenchSyntax::Counter64:
            // Leaves room for k up to 65535 before the signed 64-bit number would overflow.
            b.number = 0x7FFFFFFFFFFF0000LL + k;
            break;
        }
        bindings.push_back(b);
    }
    return bindings;
}

BenchBinding AnswerBinding(const std::string& oid, int index) {
    BenchBinding b;
    b.oid = oid;
    // Three of six indexes give a counter. Index 7 leaves 1 and gives 3000000000 + 7 * 7919 =
    // 3000055433.
    switch (index % 6) {
    case 0:
    case 1:
    case 2:
        b.syntax = BenchSyntax::Counter32;
        b.number = 3000000000LL + index * 7919;
        break;
    case 3:
        b.syntax = BenchSyntax::Integer;
        b.number = index;
        break;
    case 4:
        b.syntax = BenchSyntax::Octets;
        b.text = "Linux vm 6.1.0 x86_64, item " + std::to_string(index);
        break;
    default:
        b.syntax = BenchSyntax::TimeTicks;
        b.number = 8640000 + index;
        break;
    }
    return b;
}

std::vector<std::uint8_t> CapturedV1Trap() {
    constexpr std::string_view hex =
        "304a0201000406686172626f72a43d060b2b06010401835c012a030340047f000001020106020101430210"
        "92301e301c060c2b06010401835c012a030309060c2b06010401835c012a030407";
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        // Knows lower-case hex only: '7' gives 7 and 'f' gives 15.
        const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        bytes.push_back(static_cast<std::uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    }
    return bytes;
}

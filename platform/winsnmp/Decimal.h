// Decimal numbers written by hand, two digits at a time: every OID the
// program shows or logs, and every time stamp, is made of them, and a storm
// brings tens of thousands a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace winsnmp {

inline constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324"
                                      "25262728293031323334353637383940414243444546474849"
                                      "50515253545556575859606162636465666768697071727374"
                                      "75767778798081828384858687888990919293949596979899";

// How many digits `value` has without leading zeros: 1 to 10.
inline std::size_t DecimalDigits(std::uint32_t value) {
    std::size_t digits = 1;
    for (std::uint32_t bound = 10; digits < 10 && value >= bound; bound *= 10) {
        ++digits;
    }
    return digits;
}

// `value` below 100 as two digits ("07"); returns the end.
inline char* WriteTwoDigits(char* at, std::uint32_t value) {
    std::memcpy(at, kDigitPairs + 2 * value, 2);
    return at + 2;
}

// `value` without leading zeros, exactly `digits` (DecimalDigits) of them;
// returns the end.
inline char* WriteDecimal(char* at, std::uint32_t value, std::size_t digits) {
    char* const end = at + digits;
    char* put = end;
    while (value >= 100) {
        put -= 2;
        std::memcpy(put, kDigitPairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(put - 2, kDigitPairs + 2 * value, 2);
    } else {
        put[-1] = static_cast<char>('0' + value);
    }
    return end;
}

inline char* WriteDecimal(char* at, std::uint32_t value) {
    return WriteDecimal(at, value, DecimalDigits(value));
}

} // namespace winsnmp

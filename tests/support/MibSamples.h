// MIB files that several tests use.
#pragma once

#include <string>

// Six lines, CR LF line ends: three GET and two TRAP records after a comment.
inline const std::string kWorkedExample = "#Objects polled from the agent\r\n"
                                          "GET,1.3.6.1.2.1.1.3.0,Up time,100,s\r\n"
                                          "GET,1.3.6.1.2.1.1.5.0,System name,,\r\n"
                                          "GET,1.3.6.1.2.1.2.2.1.10.1,Octets in,1,bytes\r\n"
                                          "TRAP,1.3.6.1.6.3.1.1.5.3,Link down\r\n"
                                          "TRAP,1.3.6.1.6.3.1.1.5.1,Cold start\r\n";

inline std::string Repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

// `count` GET or TRAP lines with distinct OIDs 1.<first>, 1.<first+1>, ...
inline std::string ManyRecords(const char* mode, int count, int first = 0) {
    std::string text;
    const bool get = std::string(mode) == "GET";
    for (int i = first; i < first + count; ++i) {
        text += std::string(mode) + ",1." + std::to_string(i) + ",n" + std::to_string(i);
        text += get ? ",1,u\n" : "\n";
    }
    return text;
}

// codec_once ours|netsnmp GROUP COUNT: decodes the message of GROUP (see
// CodecSamples.h) COUNT times with our decoder or net-snmp's snmp_parse, for
// callgrind's --toggle-collect=OurDecode or NetSnmpDecodeOnce to count the
// instructions of the decoding alone.
#include "bench/CodecSamples.h"
#include "bench/NetSnmp.h"
#include "platform/winsnmp/MessageCodec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

__attribute__((noinline)) bool OurDecode(const std::vector<std::uint8_t>& bytes) {
    winsnmp::Message message;
    return winsnmp::DecodeMessage(winsnmp::Bytes(bytes.data(), bytes.size()), message) ==
           winsnmp::DecodeError::None;
}

__attribute__((noinline)) bool NetSnmpDecodeOnce(std::vector<std::uint8_t>& bytes) {
    return NetSnmpDecode(bytes.data(), bytes.size()) >= 0;
}

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "ours") != 0 && std::strcmp(argv[1], "netsnmp") != 0)) {
        std::fputs("usage: codec_once ours|netsnmp GROUP COUNT\n", stderr);
        return 2;
    }
    const bool ours = std::strcmp(argv[1], "ours") == 0;
    const long count = std::strtol(argv[3], nullptr, 10);
    NetSnmpInit();
    for (CodecSample& sample : CodecSamples()) {
        if (sample.group != argv[2]) {
            continue;
        }
        for (long i = 0; i < count; ++i) {
            if (!(ours ? OurDecode(sample.bytes) : NetSnmpDecodeOnce(sample.bytes))) {
                std::fprintf(stderr, "codec_once: %s cannot decode %s\n", argv[1], argv[2]);
                return 1;
            }
        }
        std::printf("%s %s %ld time(s)\n", argv[1], argv[2], count);
        return 0;
    }
    std::fprintf(stderr, "codec_once: no group %s\n", argv[2]);
    return 2;
}

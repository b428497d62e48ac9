// The PROTOS c06-snmpv1 trap suites (../shared/testdata/protos): every
// packet's UDP payload, read from the gzipped captures.
#pragma once

#include "platform/winsnmp/SnmpModel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace winsnmp::test {

struct ProtosSuite {
    const char* file;
    std::size_t packets; // as the suite's documentation counts them
};

// The two trap suites, application and encoding.
const std::vector<ProtosSuite>& protosTrapSuites();

// The UDP payloads of one suite in capture order. Empty, with the reason in
// `error`, when the file cannot be read or is not an Ethernet pcap.
std::vector<Octets> protosPayloads(const ProtosSuite& suite, std::string& error);

// Empty when the captures' folder is there; else why they cannot be replayed,
// for the tests to skip with: a fresh clone has no ../shared beside it. A
// folder that is there with a file missing or broken is still an error.
std::string protosAbsence();

// The payloads of both suites, one after the other; empty with `error` set
// when either cannot be read.
std::vector<Octets> allProtosPayloads(std::string& error);

} // namespace winsnmp::test

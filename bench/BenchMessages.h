// The variable bindings that the codec and tick benchmarks put into
// messages, described without either SNMP library, so that our side and
// net-snmp's get the very same ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class BenchSyntax {
    Integer,
    Octets,
    Oid,
    TimeTicks,
    Counter32,
    Gauge32,
    IpAddress,
    Counter64
};

struct BenchBinding {
    std::string oid; // dotted, no leading dot
    BenchSyntax syntax = BenchSyntax::Integer;
    std::int64_t number = 0; // Integer, TimeTicks, Counter32, Gauge32, Counter64
    std::string text;        // Octets; Oid (dotted); IpAddress (its four bytes)
};

// `count` bindings of interface table columns (1.3.6.1.2.1.2.2.1.C.I), with
// the eight syntaxes by turns.
std::vector<BenchBinding> MixedBindings(int count);

// One binding for `oid` with a value of the kind that GET items of a MIB-II
// agent mostly carry, chosen by `index`: counters above all, then integers,
// strings and time ticks.
BenchBinding AnswerBinding(const std::string& oid, int index);

// An SNMPv1 trap as net-snmp 5.9.3's snmptrap sends it (caught on loopback;
// the row trap_v1 of tests/winsnmp/fixtures/netsnmp.hex): the set-event
// notification naming one event.
std::vector<std::uint8_t> CapturedV1Trap();

// The community of every benchmark message, the demo agent's.
constexpr const char* kBenchCommunity = "harbor";

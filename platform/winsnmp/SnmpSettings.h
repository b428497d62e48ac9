// Settings of the SNMP layer that the program's options set before start-up,
// and the counters it keeps about what it dropped.
#pragma once

#include "platform/winsnmp/WinSnmp.h"

#include <cstdint>

struct SnmpPorts {
    std::uint16_t agentPort = 161; // where requests are sent
    std::uint16_t trapPort = 162;  // where traps and informs are received
};

// Takes effect for sessions opened afterwards.
void SnmpConfigurePorts(const SnmpPorts& ports);
SnmpPorts SnmpGetPorts();

// The trap port that the session's last SnmpRegister could not open, and the
// errno of the failure (for its text). False, and `failure` untouched, when
// that call opened the port or had it open, or there is no such session.
struct SnmpTrapPortFailure {
    std::uint16_t port = 0;
    int error = 0;
};
bool SnmpGetTrapPortFailure(std::uint32_t session, SnmpTrapPortFailure& failure);

// What the receive side has seen since start-up, over all sessions. Each
// datagram read is counted once: accepted, or dropped for the first reason
// found (sender, then form, then kind, then community), or queueFull, or
// informRetries; kernelDrops counts those never read.
struct SnmpDropCounters {
    std::uint64_t accepted = 0;     // messages put on a queue
    std::uint64_t traps = 0;        // of those: SNMPv1 Traps and SNMPv2-Traps
    std::uint64_t informs = 0;      // of those: InformRequests (the rest are answers)
    std::uint64_t malformed = 0;    // not a well-formed SNMPv1/v2c message
    std::uint64_t unsupported = 0;  // SNMPv3 or another version
    std::uint64_t strangers = 0;    // from an address/port we do not listen to
    std::uint64_t badCommunity = 0; // trap or answer with the wrong community
    std::uint64_t unexpected = 0;   // well formed, but a request, or a trap on the answer socket
    std::uint64_t queueFull = 0;    // dropped because the queue was full
    // SNMPv3 messages that the User-based Security Model refused, by reason.
    std::uint64_t usmUnknownUser = 0;      // not the configured user
    std::uint64_t usmWrongDigest = 0;      // the digest does not verify
    std::uint64_t usmNotInTimeWindow = 0;  // too old for the sender's engine time
    std::uint64_t usmDecryptionError = 0;  // does not decrypt to a well-formed scopedPDU
    std::uint64_t usmUnknownEngine = 0;    // an engine ID we do not accept there
    std::uint64_t usmUnsupportedLevel = 0; // below the configured security level
    std::uint64_t wrongVersion = 0;        // SNMPv1/v2c while SNMPv3 is configured
    // The last datagram refused, so that the operator can tell whom to look
    // at: its sender (host order; 0.0.0.0:0 when none was refused yet or the
    // sender is unknown) and the counter above it went to (nullptr: none yet).
    // A message put out of a full queue by a newer one is counted only.
    std::uint32_t lastRefusedAddress = 0;
    std::uint16_t lastRefusedPort = 0;
    std::uint64_t SnmpDropCounters::*lastRefusedReason = nullptr;
    // A sender's retry of an inform still waiting or answered lately: it is
    // answered (once taken) but not handed out again.
    std::uint64_t informRetries = 0;
    // Not read at all: datagrams the kernel dropped because the socket's
    // receive buffer was full (the program was too slow to read them).
    std::uint64_t kernelDrops = 0;
};
SnmpDropCounters SnmpGetDropCounters();

// Whether traps can arrive now: the trap port as the newest SNMPAPI_ON
// registration left it, for as long as that session is open.
struct SnmpTrapReceiver {
    bool registered = false; // an open session asked for traps
    bool listening = false;  // and holds the trap port
    std::uint16_t port = 0;  // that port (before any registration: the configured one)
    int error = 0;           // errno of opening it, when it could not be opened
};
SnmpTrapReceiver SnmpGetTrapReceiver();

// Where and when a received message came from, as the receive thread saw it:
// the sender's address (host order) and port, the SNMP version of the
// datagram (0 = SNMPv1, 1 = SNMPv2c) and the arrival time (microseconds since
// the Unix epoch, system clock). Only PDUs handed out by SnmpRecvMsg have an
// origin; any other PDU gives a failure and leaves `origin` as it was.
struct SnmpOrigin {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    std::int32_t version = 1;
    std::int64_t arrivalMicros = 0;
};
SNMPAPI_STATUS SnmpGetPduOrigin(HSNMP_PDU pdu, SnmpOrigin* origin);

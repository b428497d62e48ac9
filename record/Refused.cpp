/*
 * Puts the SNMP layer's drop counters into one line of words. A single table ties each counter, as
 * a pointer to member, to its phrase; RefusedText walks it for the counts, and ReasonText searches
 * it for the phrase of one counter, such as that of the last refusal.
 */
#include "record/Refused.h"

#include "record/LogText.h"

#include <algorithm>

namespace record {

namespace {

struct Reason {
    std::uint64_t SnmpDropCounters::*counter;
    const char* text;
    bool listed; // in the list of counts (the SNMPv3 ones are shown where SNMPv3 is)
};

// RefusedText prints the listed rows in this order, so moving a row changes the line.
constexpr Reason kReasons[] = {
    {&SnmpDropCounters::badCommunity, "wrong community", true},
    {&SnmpDropCounters::strangers, "foreign source", true},
    {&SnmpDropCounters::malformed, "malformed", true},
    {&SnmpDropCounters::unsupported, "unsupported version", true},
    {&SnmpDropCounters::unexpected, "unexpected", true},
    {&SnmpDropCounters::queueFull, "queue full", true},
    // Never read: the socket's buffer was full (docs/performance.md says what raises it).
    {&SnmpDropCounters::kernelDrops, "lost in the kernel", true},
    {&SnmpDropCounters::usmUnknownUser, "unknown SNMPv3 user", false},
    {&SnmpDropCounters::usmWrongDigest, "wrong SNMPv3 digest", false},
    {&SnmpDropCounters::usmNotInTimeWindow, "outside the SNMPv3 time window", false},
    {&SnmpDropCounters::usmDecryptionError, "SNMPv3 decryption error", false},
    {&SnmpDropCounters::usmUnknownEngine, "unknown SNMPv3 engine", false},
    {&SnmpDropCounters::usmUnsupportedLevel, "SNMPv3 security level too low", false},
    {&SnmpDropCounters::wrongVersion, "SNMPv1/v2c while SNMPv3 is set", false},
};

// Adds an "s" unless the count is 1: "0 traps", "1 trap".
std::string Counted(std::uint64_t count, const char* one) {
    return std::to_string(count) + ' ' + one + (count == 1 ? "" : "s");
}

} // namespace

// Looks at unlisted rows too, so a last refusal for an SNMPv3 reason is still named. A counter
// that has no row gives "refused".
std::string ReasonText(std::uint64_t SnmpDropCounters::*reason) {
    for (const Reason& r : kReasons) {
        if (r.counter == reason) {
            return r.text;
        }
    }
    return "refused";
}

std::string RefusedText(const SnmpDropCounters& c) {
    // The counters are read one by one while messages come: never below zero.
    const std::uint64_t notifications = std::min(c.accepted, c.traps + c.informs);
    std::string text = "Accepted " + Counted(c.traps, "trap") + ", " +
                       Counted(c.informs, "inform") + ", " +
                       Counted(c.accepted - notifications, "answer") + "; refused:";
    bool first = true;
    for (const Reason& r : kReasons) {
        if (!r.listed) {
            continue;
        }
        text += first ? " " : ", ";
        text += r.text;
        text += ' ';
        text += std::to_string(c.*r.counter);
        first = false;
    }
    // A null member pointer means nothing has been refused yet, so the address and port are left
    // out.
    if (c.lastRefusedReason != nullptr) {
        text += "; last refused: " + AddressText(c.lastRefusedAddress) + ':' +
                std::to_string(c.lastRefusedPort) + ", " + ReasonText(c.lastRefusedReason);
    }
    return text;
}

} // namespace record

/*
 * Holds the process-wide port settings and the receive statistics. The ports are copied in and out
 * under a mutex, while the statistics are independent relaxed atomics that the winsnmp::Count
 * functions raise without a lock. A refusal with a known sender also overwrites one packed word
 * with that sender and the reason. SnmpGetDropCounters copies the cells and unpacks that word into
 * a plain struct for display. As each cell is loaded separately, a snapshot taken during traffic
 * may mix slightly different moments.
 */
#include "platform/winsnmp/SnmpSettings.h"

#include "platform/winsnmp/DropCounters.h"

#include <atomic>
#include <iterator>
#include <mutex>

namespace {

// Guards g_ports as a whole, so a reader never gets the agent port of one configuration with the
// trap port of another.
std::mutex g_portsLock;
SnmpPorts g_ports;

// Mirrors the counters of SnmpDropCounters by hand. A new counter needs a cell here, a load in
// SnmpGetDropCounters and an entry in the list of ResetDropCounters; if it counts refusals, it
// needs a place in kReasons too.
struct Cells {
    std::atomic<std::uint64_t> accepted{0};
    std::atomic<std::uint64_t> traps{0};
    std::atomic<std::uint64_t> informs{0};
    std::atomic<std::uint64_t> malformed{0};
    std::atomic<std::uint64_t> unsupported{0};
    std::atomic<std::uint64_t> strangers{0};
    std::atomic<std::uint64_t> badCommunity{0};
    std::atomic<std::uint64_t> unexpected{0};
    std::atomic<std::uint64_t> queueFull{0};
    std::atomic<std::uint64_t> usmUnknownUser{0};
    std::atomic<std::uint64_t> usmWrongDigest{0};
    std::atomic<std::uint64_t> usmNotInTimeWindow{0};
    std::atomic<std::uint64_t> usmDecryptionError{0};
    std::atomic<std::uint64_t> usmUnknownEngine{0};
    std::atomic<std::uint64_t> usmUnsupportedLevel{0};
    std::atomic<std::uint64_t> wrongVersion{0};
    std::atomic<std::uint64_t> informRetries{0};
    std::atomic<std::uint64_t> kernelDrops{0};
};
Cells g_cells;

// The counters a refusal can go to; the last refusal is kept as one word
// (address, port, index here) so that a reader never sees half of one.
constexpr std::uint64_t SnmpDropCounters::*kReasons[] = {
    nullptr,
    &SnmpDropCounters::malformed,
    &SnmpDropCounters::unsupported,
    &SnmpDropCounters::strangers,
    &SnmpDropCounters::badCommunity,
    &SnmpDropCounters::unexpected,
    &SnmpDropCounters::queueFull,
    &SnmpDropCounters::usmUnknownUser,
    &SnmpDropCounters::usmWrongDigest,
    &SnmpDropCounters::usmNotInTimeWindow,
    &SnmpDropCounters::usmDecryptionError,
    &SnmpDropCounters::usmUnknownEngine,
    &SnmpDropCounters::usmUnsupportedLevel,
    &SnmpDropCounters::wrongVersion,
};
// Bits 63-32 hold the address, 31-16 the port and 7-0 the index into kReasons. Zero means nothing
// refused yet, which is why entry 0 of the table is nullptr.
std::atomic<std::uint64_t> g_lastRefused{0};

// Finds the table index by comparing member pointers. A reason absent from kReasons ends as the
// table's size, 14, which the reader rejects by its bounds check.
void NoteRefused(std::uint64_t SnmpDropCounters::*reason, const winsnmp::Endpoint& from) {
    std::uint64_t index = 0;
    while (index < std::size(kReasons) && kReasons[index] != reason) {
        ++index;
    }
    // Both parts are widened to 64 bits before shifting, since shifting a 32-bit value by 32 is
    // undefined. Address 0x01020304, port 161 and badCommunity (index 4) give 0x0102030400A10004.
    g_lastRefused.store(std::uint64_t{from.address} << 32 | std::uint64_t{from.port} << 16 | index,
                        std::memory_order_relaxed);
}

// Relaxed order is enough because no other data is published through a counter; fetch_add still
// keeps increments made by several threads at once.
void Bump(std::atomic<std::uint64_t>& cell) {
    cell.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void SnmpConfigurePorts(const SnmpPorts& ports) {
    const std::lock_guard lock(g_portsLock);
    g_ports = ports;
}

SnmpPorts SnmpGetPorts() {
    const std::lock_guard lock(g_portsLock);
    return g_ports;
}

// Accepted is loaded before traps and informs, so a message counted in between can briefly show in
// its kind but not in the total.
SnmpDropCounters SnmpGetDropCounters() {
    SnmpDropCounters c;
    c.accepted = g_cells.accepted.load(std::memory_order_relaxed);
    c.traps = g_cells.traps.load(std::memory_order_relaxed);
    c.informs = g_cells.informs.load(std::memory_order_relaxed);
    c.malformed = g_cells.malformed.load(std::memory_order_relaxed);
    c.unsupported = g_cells.unsupported.load(std::memory_order_relaxed);
    c.strangers = g_cells.strangers.load(std::memory_order_relaxed);
    c.badCommunity = g_cells.badCommunity.load(std::memory_order_relaxed);
    c.unexpected = g_cells.unexpected.load(std::memory_order_relaxed);
    c.queueFull = g_cells.queueFull.load(std::memory_order_relaxed);
    c.usmUnknownUser = g_cells.usmUnknownUser.load(std::memory_order_relaxed);
    c.usmWrongDigest = g_cells.usmWrongDigest.load(std::memory_order_relaxed);
    c.usmNotInTimeWindow = g_cells.usmNotInTimeWindow.load(std::memory_order_relaxed);
    c.usmDecryptionError = g_cells.usmDecryptionError.load(std::memory_order_relaxed);
    c.usmUnknownEngine = g_cells.usmUnknownEngine.load(std::memory_order_relaxed);
    c.usmUnsupportedLevel = g_cells.usmUnsupportedLevel.load(std::memory_order_relaxed);
    c.wrongVersion = g_cells.wrongVersion.load(std::memory_order_relaxed);
    const std::uint64_t last = g_lastRefused.load(std::memory_order_relaxed);
    // Only the low byte is the index, so kReasons must not grow beyond 256 entries.
    const std::uint64_t index = last & 0xFF;
    if (index != 0 && index < std::size(kReasons)) {
        c.lastRefusedAddress = static_cast<std::uint32_t>(last >> 32);
        // The cast keeps the low 16 bits, cutting off the address bits that the shift leaves above
        // the port.
        c.lastRefusedPort = static_cast<std::uint16_t>(last >> 16);
        c.lastRefusedReason = kReasons[index];
    }
    c.informRetries = g_cells.informRetries.load(std::memory_order_relaxed);
    c.kernelDrops = g_cells.kernelDrops.load(std::memory_order_relaxed);
    return c;
}

namespace winsnmp {

// Counts one verdict per datagram. Accepted raises the total alone, as the PDU type needed for
// traps and informs is not known here; a full queue has no verdict and goes through
// CountQueueFull.
void CountVerdict(Verdict verdict, const Endpoint& from) {
    // The cell and the member pointer must name the same counter. All cells share one type, so the
    // compiler cannot catch a mismatched pair.
    const auto refused = [&](std::atomic<std::uint64_t>& cell,
                             std::uint64_t SnmpDropCounters::*reason) {
        Bump(cell);
        NoteRefused(reason, from);
    };
    switch (verdict) {
    case Verdict::Accepted:
        Bump(g_cells.accepted);
        break;
    case Verdict::Malformed:
        refused(g_cells.malformed, &SnmpDropCounters::malformed);
        break;
    case Verdict::Unsupported:
        refused(g_cells.unsupported, &SnmpDropCounters::unsupported);
        break;
    case Verdict::Stranger:
        refused(g_cells.strangers, &SnmpDropCounters::strangers);
        break;
    case Verdict::BadCommunity:
        refused(g_cells.badCommunity, &SnmpDropCounters::badCommunity);
        break;
    case Verdict::Unexpected:
        refused(g_cells.unexpected, &SnmpDropCounters::unexpected);
        break;
    case Verdict::UnknownUser:
        refused(g_cells.usmUnknownUser, &SnmpDropCounters::usmUnknownUser);
        break;
    case Verdict::WrongDigest:
        refused(g_cells.usmWrongDigest, &SnmpDropCounters::usmWrongDigest);
        break;
    case Verdict::NotInTimeWindow:
        refused(g_cells.usmNotInTimeWindow, &SnmpDropCounters::usmNotInTimeWindow);
        break;
    case Verdict::DecryptionError:
        refused(g_cells.usmDecryptionError, &SnmpDropCounters::usmDecryptionError);
        break;
    case Verdict::UnknownEngine:
        refused(g_cells.usmUnknownEngine, &SnmpDropCounters::usmUnknownEngine);
        break;
    case Verdict::UnsupportedLevel:
        refused(g_cells.usmUnsupportedLevel, &SnmpDropCounters::usmUnsupportedLevel);
        break;
    case Verdict::WrongVersion:
        refused(g_cells.wrongVersion, &SnmpDropCounters::wrongVersion);
        break;
    }
}

// Raises the accepted total itself, so a message counted here must not also be passed to
// CountVerdict as Accepted. PDUs other than traps and informs show only in that total.
void CountAccepted(int pduType) {
    Bump(g_cells.accepted);
    if (pduType == SNMP_PDU_TRAP || pduType == SNMP_PDU_V1TRAP) {
        Bump(g_cells.traps);
    } else if (pduType == SNMP_PDU_INFORM) {
        Bump(g_cells.informs);
    }
}

// Without a sender the last refusal stays as it was; the overload below replaces it.
void CountQueueFull() {
    Bump(g_cells.queueFull);
}

void CountQueueFull(const Endpoint& from) {
    Bump(g_cells.queueFull);
    NoteRefused(&SnmpDropCounters::queueFull, from);
}

void CountInformRetry() {
    Bump(g_cells.informRetries);
}

// Adds to the total, so `dropped` must be the increase since the previous call: passing 5 and then
// 8 makes 13.
void CountKernelDrops(std::uint64_t dropped) {
    g_cells.kernelDrops.fetch_add(dropped, std::memory_order_relaxed);
}

// The cells are cleared one after another, not as a unit: a message counted meanwhile may survive
// in one cell and be lost from another. Exact zeros need a quiet receive side.
void ResetDropCounters() {
    g_lastRefused.store(0, std::memory_order_relaxed);
    for (auto* cell :
         {&g_cells.accepted, &g_cells.traps, &g_cells.informs, &g_cells.malformed,
          &g_cells.unsupported, &g_cells.strangers, &g_cells.badCommunity, &g_cells.unexpected,
          &g_cells.queueFull, &g_cells.usmUnknownUser, &g_cells.usmWrongDigest,
          &g_cells.usmNotInTimeWindow, &g_cells.usmDecryptionError, &g_cells.usmUnknownEngine,
          &g_cells.usmUnsupportedLevel, &g_cells.wrongVersion, &g_cells.informRetries,
          &g_cells.kernelDrops}) {
        cell->store(0, std::memory_order_relaxed);
    }
}

} // namespace winsnmp

#include "platform/winsnmp/SnmpSettings.h"

#include "platform/winsnmp/DropCounters.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex g_portsLock;
SnmpPorts g_ports;

struct Cells {
    std::atomic<std::uint64_t> accepted{0};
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
};
Cells g_cells;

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

SnmpDropCounters SnmpGetDropCounters() {
    SnmpDropCounters c;
    c.accepted = g_cells.accepted.load(std::memory_order_relaxed);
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
    return c;
}

namespace winsnmp {

void CountVerdict(Verdict verdict) {
    switch (verdict) {
    case Verdict::Accepted:
        Bump(g_cells.accepted);
        break;
    case Verdict::Malformed:
        Bump(g_cells.malformed);
        break;
    case Verdict::Unsupported:
        Bump(g_cells.unsupported);
        break;
    case Verdict::Stranger:
        Bump(g_cells.strangers);
        break;
    case Verdict::BadCommunity:
        Bump(g_cells.badCommunity);
        break;
    case Verdict::Unexpected:
        Bump(g_cells.unexpected);
        break;
    case Verdict::UnknownUser:
        Bump(g_cells.usmUnknownUser);
        break;
    case Verdict::WrongDigest:
        Bump(g_cells.usmWrongDigest);
        break;
    case Verdict::NotInTimeWindow:
        Bump(g_cells.usmNotInTimeWindow);
        break;
    case Verdict::DecryptionError:
        Bump(g_cells.usmDecryptionError);
        break;
    case Verdict::UnknownEngine:
        Bump(g_cells.usmUnknownEngine);
        break;
    case Verdict::UnsupportedLevel:
        Bump(g_cells.usmUnsupportedLevel);
        break;
    case Verdict::WrongVersion:
        Bump(g_cells.wrongVersion);
        break;
    }
}

void CountQueueFull() {
    Bump(g_cells.queueFull);
}

void ResetDropCounters() {
    for (auto* cell :
         {&g_cells.accepted, &g_cells.malformed, &g_cells.unsupported, &g_cells.strangers,
          &g_cells.badCommunity, &g_cells.unexpected, &g_cells.queueFull, &g_cells.usmUnknownUser,
          &g_cells.usmWrongDigest, &g_cells.usmNotInTimeWindow, &g_cells.usmDecryptionError,
          &g_cells.usmUnknownEngine, &g_cells.usmUnsupportedLevel, &g_cells.wrongVersion}) {
        cell->store(0, std::memory_order_relaxed);
    }
}

} // namespace winsnmp

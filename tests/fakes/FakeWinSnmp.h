// An in-memory SNMP layer for tests: every call of WinSnmp.h and SnmpSettings.h
// is recorded in order with its arguments, incoming messages are queued by the
// test, any call can be made to fail, and live handles are counted so a test
// can tell that nothing was left behind.
#pragma once

#include "platform/winsnmp/SnmpModel.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fake {

// A binding value, kept as the real layer keeps it and handed out the same way
// (platform/winsnmp/SmiValue.h).
using Value = winsnmp::Value;

Value Integer(std::int32_t n);
Value Counter32(std::uint32_t n);
Value Gauge32(std::uint32_t n);
Value TimeTicks(std::uint32_t n);
Value UInteger32(std::uint32_t n);
Value Counter64(std::uint64_t n);
Value Octets(const std::string& bytes, smiUINT32 syntax = SNMP_SYNTAX_OCTETS);
Value IpAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
Value Oid(const std::string& dotted);
Value Null();
Value Syntax(smiUINT32 code); // any code with no data: the exceptions, unknown codes

struct Binding {
    std::string name; // dotted; any number of sub-identifiers
    Value value;
};

// A message the layer will hand out through SnmpRecvMsg.
struct Message {
    smiINT type = SNMP_PDU_RESPONSE;
    std::vector<Binding> bindings;
    smiINT errorStatus = 0;
    smiINT errorIndex = 0;
    smiINT32 requestId = 1000;
    std::string source = "127.0.0.1";
    std::string community = "harbor";
    // What SnmpGetPduOrigin tells of it (the address is `source`'s).
    std::uint16_t sourcePort = 162;
    std::int32_t version = 1;
    std::int64_t arrivalMicros = 0;
};

// What SnmpSendMsg was asked to send.
struct SentRequest {
    std::string source;
    std::string destination;
    std::string community;
    smiINT type = 0;
    smiINT32 requestId = 0;
    smiINT errorStatus = 0;
    smiINT errorIndex = 0;
    std::vector<std::string> names;
    std::vector<smiUINT32> syntaxes;
};

constexpr int kAlways = -1;

// Forgets everything: handles, storage, queue, calls, failures, settings.
void Reset();

void Queue(const Message& message);
std::size_t Queued();
// Each message SnmpRecvMsg hands out from now on takes this long (a slow layer).
void TakeTime(std::chrono::milliseconds perMessage);

// Every call so far, as "Name(arg,arg)"; handles are shown as numbers.
const std::vector<std::string>& Calls();
// Only the calls whose name is `name`.
std::vector<std::string> CallsTo(const std::string& name);
// The calls' names alone.
std::vector<std::string> CallNames();
void ClearCalls();

// After `skip` successful calls of `function`, the next `times` calls fail
// (kAlways: every one). A failing call returns 0 and hands out nothing.
void Fail(const std::string& function, int times = kAlways, int skip = 0);
void Heal();

const std::vector<SentRequest>& Sent();

// Live handles of every kind (sessions, entities, contexts, lists, PDUs), and
// OID storage handed out by SnmpStrToOid and not yet released.
std::size_t LiveHandles();
std::size_t LiveSessions();
std::size_t LiveDescriptors();
// Releases of handles or storage that were not live (double or foreign frees).
std::size_t BadReleases();

int StartupCount();
int CleanupCount();

// The text of a live entity, the octets of a live context ("" when not live).
std::string EntityText(HSNMP_ENTITY entity);
std::string ContextText(HSNMP_CONTEXT context);
bool IsLive(std::uint32_t handle);

void SetDropCounters(const SnmpDropCounters& counters);

// From now on SnmpRegister (state on) fails as opening the trap port with
// `error` would (EADDRINUSE, EACCES, ...); 0 lets it succeed again.
void SetTrapPortError(int error);

} // namespace fake

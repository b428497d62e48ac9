/*
 * Keeps an SNMP layer's whole state in memory, so that a test can script what the layer hands out
 * and read back what was asked of it. Objects live in one table under numeric handles: the Snmp...
 * functions create, look up and release them there, while the functions in namespace fake set up
 * or inspect the same state. An outgoing request goes from name and value to list, PDU and
 * SnmpSendMsg, which keeps a readable snapshot; an incoming one goes from Queue through
 * SnmpRecvMsg, SnmpGetPduData and SnmpGetVb. Sending queues no reply, so a test queues the answers
 * itself. Reset returns everything to the starting state, and handle numbers then begin at 1
 * again.
 */
#include "tests/fakes/FakeWinSnmp.h"

#include "platform/winsnmp/SmiValue.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <variant>

namespace fake {

namespace {

using SubIds = std::vector<smiUINT32>;

// A binding as the layer stores it: SnmpGetVb points into it.
struct Stored {
    SubIds name;
    Value value;
};

// Carries no data: its presence in the handle table is what makes a session live.
struct Session {};
struct Entity {
    std::string text;
};
struct Context {
    std::string octets;
};
struct Vbl {
    std::vector<Stored> bindings;
};
// Owns a copy of its bindings, so the list it was made from can be freed or outlive it without
// effect. The field order matters, because SnmpCreatePdu and SnmpRecvMsg fill it with positional
// braces.
struct Pdu {
    smiINT type = 0;
    smiINT32 requestId = 0;
    smiINT errorStatus = 0;
    smiINT errorIndex = 0;
    std::vector<Stored> bindings;
    // True for a PDU that came from SnmpRecvMsg; SnmpGetPduOrigin refuses the others, whose origin
    // was never filled.
    bool received = false;
    SnmpOrigin origin;
};

using Object = std::variant<Session, Entity, Context, Vbl, Pdu>;

// A failure order for one function. `skip` runs down first, then `times`; a negative `times` never
// runs down, and 0 means the order is used up.
struct Failure {
    int skip = 0;
    int times = 0;
};

struct State {
    // Starts at 1 because 0 is what the creating calls return on failure. One counter serves every
    // kind of object, and a released number is not given out again before Reset.
    std::uint32_t nextHandle = 1;
    // A map's nodes stay put when others are added, so a pointer from Find, or one handed to a
    // caller by SnmpGetVb, survives the creation of further handles. It dies with its own entry.
    std::map<std::uint32_t, Object> objects;
    // Arrays made with new[] by SnmpStrToOid and not yet given back. They have no handle, so
    // LiveHandles does not count them.
    std::set<smiUINT32*> descriptors;
    std::deque<Message> queue;
    std::vector<std::string> calls;
    std::map<std::string, Failure> failures;
    std::vector<SentRequest> sent;
    std::size_t badReleases = 0;
    int startups = 0;
    int cleanups = 0;
    SnmpPorts ports;
    SnmpDropCounters drops;
    int trapPortError = 0; // errno that opening the trap port meets; 0: it opens
    // One value for all sessions, set when SnmpRegister fails for a live session. A later success
    // does not clear it.
    SNMPAPI_STATUS lastError = SNMPAPI_NOERROR;
    bool trapPortFailed = false;
    HSNMP_SESSION trapSession = 0; // of the newest SNMPAPI_ON registration
    bool trapListening = false;    // which opened the trap port
    std::chrono::milliseconds takeTime{0};
};

// Built on first use, so a call made during another file's static initialization still finds a
// complete state.
State& S() {
    static State state;
    return state;
}

// Parses dotted decimal without a limit on the count (tests may queue long names).
bool Parse(const std::string& text, SubIds& out) {
    // On failure `out` keeps the sub-identifiers read so far: "1.2.x" returns false and leaves {1,
    // 2}. Leading zeros are accepted, so "1.03" gives {1, 3}.
    out.clear();
    if (text.empty()) {
        return false;
    }
    std::uint64_t current = 0;
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            current = current * 10 + static_cast<std::uint64_t>(c - '0');
            // Checked after each digit, so the 64-bit sum cannot wrap: the largest value before
            // the next step is 4294967295, and ten times that plus 9 still fits.
            if (current > 0xFFFFFFFFu) {
                return false;
            }
            digit = true;
        } else if (c == '.' && digit) {
            out.push_back(static_cast<smiUINT32>(current));
            current = 0;
            digit = false;
        } else {
            return false;
        }
    }
    // A dot clears `digit`, so this catches a trailing dot as in "1.3."; a leading or doubled dot
    // has already failed in the loop.
    if (!digit) {
        return false;
    }
    out.push_back(static_cast<smiUINT32>(current));
    return true;
}

// "a.b.c.d" as a host-order address; 0 for anything else.
std::uint32_t DottedAddress(const std::string& text) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 ||
        b > 255 || c > 255 || d > 255) {
        return 0;
    }
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// A length of 0 gives "" without reading `ids`, so a null pointer is fine then.
std::string Dotted(const smiUINT32* ids, smiUINT32 len) {
    std::string text;
    for (smiUINT32 i = 0; i < len; ++i) {
        if (i != 0) {
            text += '.';
        }
        text += std::to_string(ids[i]);
    }
    return text;
}

// Builds one log line by folding over the arguments from left to right; `first` keeps the comma
// away from the opening bracket. Values 3 and 1 for SnmpGetVb give "SnmpGetVb(3,1)", the form
// CallsTo and CallNames rely on.
template <typename... Args> void Record(const char* name, const Args&... args) {
    std::ostringstream line;
    line << name << '(';
    bool first = true;
    ((line << (first ? "" : ",") << args, first = false), ...);
    line << ')';
    S().calls.push_back(line.str());
}

// True when this call of `function` is to fail.
bool Failing(const char* function) {
    // Asking uses up part of the order, so a function must ask once per call. After
    // Fail("SnmpOpen", 2, 1) the first call passes (skip 1 to 0), the next two fail (times 2 to 1
    // to 0) and the fourth passes. Callers that test it first in an || chain count a call with bad
    // arguments too.
    auto it = S().failures.find(function);
    if (it == S().failures.end()) {
        return false;
    }
    Failure& f = it->second;
    if (f.skip > 0) {
        --f.skip;
        return false;
    }
    if (f.times == 0) {
        return false;
    }
    // A negative count such as kAlways is left alone, so the function keeps failing until Heal,
    // Reset or a new Fail order.
    if (f.times > 0) {
        --f.times;
    }
    return true;
}

std::uint32_t Make(Object object) {
    std::uint32_t handle = S().nextHandle++;
    S().objects.emplace(handle, std::move(object));
    return handle;
}

// Null for an unknown handle and also for a live one of another kind, so a PDU handle passed as a
// session is treated as not live.
template <typename T> T* Find(std::uint32_t handle) {
    auto it = S().objects.find(handle);
    if (it == S().objects.end()) {
        return nullptr;
    }
    return std::get_if<T>(&it->second);
}

// A handle of the wrong kind, a released one or 0 counts as a bad release and leaves the table
// untouched; the object it may name stays live.
template <typename T> SNMPAPI_STATUS Release(std::uint32_t handle) {
    if (Find<T>(handle) == nullptr) {
        ++S().badReleases;
        return SNMPAPI_FAILURE;
    }
    S().objects.erase(handle);
    return SNMPAPI_SUCCESS;
}

Stored FromTest(const Binding& b) {
    Stored s;
    Parse(b.name, s.name);
    s.value = b.value;
    return s;
}

// What the caller gave, as the layer reads it; a value the layer would refuse
// keeps its syntax alone (the fake records, it does not judge).
Stored FromCaller(const smiOID* name, const smiVALUE* value) {
    Stored s;
    // A null name or null pointer leaves the stored name empty. The identifiers are copied, so the
    // caller may free its own storage after the call.
    if (name != nullptr && name->ptr != nullptr) {
        s.name.assign(name->ptr, name->ptr + name->len);
    }
    if (value != nullptr && !winsnmp::ToValue(*value, s.value)) {
        s.value.syntax = value->syntax;
    }
    return s;
}

// Fills the caller's records from the list's storage.
void HandOut(Stored& s, smiOID* name, smiVALUE* value) {
    // The name pointer aims into `s` and is not a copy, so it holds only until the list that owns
    // `s` is released. An empty name is given as null because data() of an empty vector need not
    // be null.
    if (name != nullptr) {
        name->len = static_cast<smiUINT32>(s.name.size());
        name->ptr = s.name.empty() ? nullptr : s.name.data();
    }
    if (value != nullptr) {
        winsnmp::ExposeValue(s.value, *value);
    }
}

bool StrictIpv4(const char* text) {
    if (text == nullptr) {
        return false;
    }
    int parts = 0;
    const char* p = text;
    while (true) {
        int digits = 0;
        int number = 0;
        while (*p >= '0' && *p <= '9') {
            number = number * 10 + (*p - '0');
            ++p;
            // Stops at the fourth digit, which also keeps `number` far below the limit of int.
            if (++digits > 3) {
                return false;
            }
        }
        if (digits == 0 || number > 255) {
            return false;
        }
        ++parts;
        if (*p == '\0') {
            return parts == 4;
        }
        // The parts test refuses anything after the fourth number, including a lone dot:
        // "1.2.3.4." fails here, while "1.2.3" ends above with parts at 3.
        if (*p != '.' || parts == 4) {
            return false;
        }
        ++p;
    }
}

} // namespace

// --- Test side ------------------------------------------------------------------

Value Integer(std::int32_t n) {
    Value v;
    v.syntax = SNMP_SYNTAX_INT;
    v.integer = n;
    return v;
}

namespace {
// Shared by the 32-bit unsigned kinds, which differ only in syntax code; Counter64 stores its
// number in the same field.
Value Unsigned(smiUINT32 syntax, std::uint32_t n) {
    Value v;
    v.syntax = syntax;
    v.unsig = n;
    return v;
}
} // namespace

Value Counter32(std::uint32_t n) {
    return Unsigned(SNMP_SYNTAX_CNTR32, n);
}
Value Gauge32(std::uint32_t n) {
    return Unsigned(SNMP_SYNTAX_GAUGE32, n);
}
Value TimeTicks(std::uint32_t n) {
    return Unsigned(SNMP_SYNTAX_TIMETICKS, n);
}
Value UInteger32(std::uint32_t n) {
    return Unsigned(SNMP_SYNTAX_UINT32, n);
}

Value Counter64(std::uint64_t n) {
    Value v;
    v.syntax = SNMP_SYNTAX_CNTR64;
    v.unsig = n;
    return v;
}

// Takes its length from the string, so zero bytes inside it are kept.
Value Octets(const std::string& bytes, smiUINT32 syntax) {
    Value v;
    v.syntax = syntax;
    v.octets.assign(bytes.begin(), bytes.end());
    return v;
}

Value IpAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    const char raw[4] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                         static_cast<char>(d)};
    return Octets(std::string(raw, 4), SNMP_SYNTAX_IPADDR);
}

Value Oid(const std::string& dotted) {
    Value v;
    v.syntax = SNMP_SYNTAX_OID;
    Parse(dotted, v.oid);
    return v;
}

Value Null() {
    return Syntax(SNMP_SYNTAX_NULL);
}

Value Syntax(smiUINT32 code) {
    Value v;
    v.syntax = code;
    return v;
}

void Reset() {
    // Freed before the state is replaced, because the set holds plain pointers and would drop them
    // without releasing the arrays.
    for (smiUINT32* p : S().descriptors) {
        delete[] p;
    }
    S() = State{};
}

// Messages are copied and handed out oldest first. There is one queue for all sessions, so
// whichever live session receives next takes the front message.
void Queue(const Message& message) {
    S().queue.push_back(message);
}
std::size_t Queued() {
    return S().queue.size();
}

void TakeTime(std::chrono::milliseconds perMessage) {
    S().takeTime = perMessage;
}

// Refers to the live log, so the result grows with later calls and is emptied by ClearCalls or
// Reset; copy it to compare before and after.
const std::vector<std::string>& Calls() {
    return S().calls;
}

std::vector<std::string> CallsTo(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& call : S().calls) {
        // The bracket is part of the comparison so that a name does not match a longer one:
        // "SnmpGetPdu" does not select "SnmpGetPduData(7)".
        if (call.compare(0, name.size() + 1, name + "(") == 0) {
            out.push_back(call);
        }
    }
    return out;
}

std::vector<std::string> CallNames() {
    std::vector<std::string> out;
    for (const std::string& call : S().calls) {
        out.push_back(call.substr(0, call.find('(')));
    }
    return out;
}

void ClearCalls() {
    S().calls.clear();
}

void Fail(const std::string& function, int times, int skip) {
    // Replaces any earlier order for the same function, including what was left of it. The struct
    // holds skip before times, the reverse of the parameters.
    S().failures[function] = Failure{skip, times};
}

void Heal() {
    S().failures.clear();
}

const std::vector<SentRequest>& Sent() {
    return S().sent;
}

std::size_t LiveHandles() {
    return S().objects.size();
}

std::size_t LiveSessions() {
    std::size_t n = 0;
    for (const auto& [handle, object] : S().objects) {
        n += std::holds_alternative<Session>(object) ? 1u : 0u;
    }
    return n;
}

std::size_t LiveDescriptors() {
    return S().descriptors.size();
}
std::size_t BadReleases() {
    return S().badReleases;
}
int StartupCount() {
    return S().startups;
}
int CleanupCount() {
    return S().cleanups;
}

std::string EntityText(HSNMP_ENTITY entity) {
    const Entity* e = Find<Entity>(entity);
    return e ? e->text : std::string();
}

std::string ContextText(HSNMP_CONTEXT context) {
    const Context* c = Find<Context>(context);
    return c ? c->octets : std::string();
}

bool IsLive(std::uint32_t handle) {
    return S().objects.count(handle) != 0;
}

void SetDropCounters(const SnmpDropCounters& counters) {
    S().drops = counters;
}

// Takes effect at the next SnmpRegister with SNMPAPI_ON; a session already listening goes on being
// reported as listening.
void SetTrapPortError(int error) {
    S().trapPortError = error;
}

} // namespace fake

// --- The layer's interface ------------------------------------------------------------

using namespace fake;

SNMPAPI_STATUS SnmpStartup(smiUINT32* majorVersion, smiUINT32* minorVersion, smiUINT32* level,
                           smiUINT32* translateMode, smiUINT32* retransmitMode) {
    Record("SnmpStartup");
    if (Failing("SnmpStartup")) {
        return SNMPAPI_FAILURE;
    }
    // Counts successful startups only, whereas SnmpCleanup counts each call, even one made to
    // fail.
    ++S().startups;
    // The two arrays run in parallel, so their order must stay the same. A null pointer means the
    // caller does not want that value.
    smiUINT32* outs[] = {majorVersion, minorVersion, level, translateMode, retransmitMode};
    const smiUINT32 values[] = {2, 0, 2, SNMPAPI_UNTRANSLATED_V2, SNMPAPI_OFF};
    for (int i = 0; i < 5; ++i) {
        if (outs[i] != nullptr) {
            *outs[i] = values[i];
        }
    }
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpCleanup() {
    Record("SnmpCleanup");
    ++S().cleanups;
    return Failing("SnmpCleanup") ? SNMPAPI_FAILURE : SNMPAPI_SUCCESS;
}

HSNMP_SESSION SnmpOpen(void* /*window*/, unsigned int message) {
    Record("SnmpOpen", message);
    if (Failing("SnmpOpen")) {
        return 0;
    }
    return Make(Session{});
}

SNMPAPI_STATUS SnmpClose(HSNMP_SESSION session) {
    Record("SnmpClose", session);
    // A close made to fail leaves the session live and is not a bad release. A successful one
    // removes the session alone: entities, contexts, lists and PDUs made with it still count in
    // LiveHandles until freed.
    if (Failing("SnmpClose")) {
        return SNMPAPI_FAILURE;
    }
    return Release<Session>(session);
}

SNMPAPI_STATUS SnmpSetTranslateMode(smiUINT32 mode) {
    Record("SnmpSetTranslateMode", mode);
    return Failing("SnmpSetTranslateMode") ? SNMPAPI_FAILURE : SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpSetRetransmitMode(smiUINT32 mode) {
    Record("SnmpSetRetransmitMode", mode);
    return Failing("SnmpSetRetransmitMode") ? SNMPAPI_FAILURE : SNMPAPI_SUCCESS;
}

// The timeout is logged but not applied; the call only insists on a live entity.
SNMPAPI_STATUS SnmpSetTimeout(HSNMP_ENTITY entity, smiTIMETICKS hundredths) {
    Record("SnmpSetTimeout", entity, hundredths);
    if (Failing("SnmpSetTimeout") || Find<Entity>(entity) == nullptr) {
        return SNMPAPI_FAILURE;
    }
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpSetRetry(HSNMP_ENTITY entity, smiUINT32 retries) {
    Record("SnmpSetRetry", entity, retries);
    if (Failing("SnmpSetRetry") || Find<Entity>(entity) == nullptr) {
        return SNMPAPI_FAILURE;
    }
    return SNMPAPI_SUCCESS;
}

HSNMP_ENTITY SnmpStrToEntity(HSNMP_SESSION session, const char* text) {
    Record("SnmpStrToEntity", session, text ? text : "(null)");
    if (Failing("SnmpStrToEntity") || Find<Session>(session) == nullptr || !StrictIpv4(text)) {
        return 0;
    }
    return Make(Entity{text});
}

SNMPAPI_STATUS SnmpFreeEntity(HSNMP_ENTITY entity) {
    Record("SnmpFreeEntity", entity);
    return Release<Entity>(entity);
}

HSNMP_CONTEXT SnmpStrToContext(HSNMP_SESSION session, smiOCTETS* community) {
    // The community itself is not put in the log, only its length.
    Record("SnmpStrToContext", session, community ? community->len : 0u);
    // At most 255 octets are taken. An empty community is valid even with a null pointer and gives
    // a context with no octets; a null pointer with a length above 0 is refused.
    if (Failing("SnmpStrToContext") || Find<Session>(session) == nullptr || community == nullptr ||
        community->len > 255 || (community->len > 0 && community->ptr == nullptr)) {
        return 0;
    }
    Context context;
    if (community->len > 0) {
        context.octets.assign(reinterpret_cast<const char*>(community->ptr), community->len);
    }
    return Make(std::move(context));
}

SNMPAPI_STATUS SnmpFreeContext(HSNMP_CONTEXT context) {
    Record("SnmpFreeContext", context);
    return Release<Context>(context);
}

SNMPAPI_STATUS SnmpRegister(HSNMP_SESSION session, HSNMP_ENTITY source, HSNMP_ENTITY destination,
                            HSNMP_CONTEXT context, smiOID* notification, smiUINT32 state) {
    Record("SnmpRegister", session, source, destination, context,
           notification ? Dotted(notification->ptr, notification->len) : "null", state);
    // Comes before the failure order is consulted, so a call with a dead session neither uses up
    // that order nor changes the last error or trap state.
    if (Find<Session>(session) == nullptr) {
        return SNMPAPI_FAILURE;
    }
    // Cleared on each registration of a live session, on or off, so that SnmpGetTrapPortFailure
    // speaks of the latest one. A failure ordered through Fail therefore does not look like a trap
    // port failure.
    S().trapPortFailed = false;
    if (Failing("SnmpRegister")) {
        S().lastError = SNMPAPI_OPERATION_INVALID;
        return SNMPAPI_FAILURE;
    }
    // The session is remembered even when the port cannot be opened, which lets
    // SnmpGetTrapReceiver report it as registered but not listening, with the error.
    if (state == SNMPAPI_ON) {
        S().trapSession = session;
        S().trapListening = S().trapPortError == 0;
    } else if (session == S().trapSession) {
        // Only the session registered last can stop the listening; switching off an older one
        // changes nothing here.
        S().trapListening = false;
    }
    if (state == SNMPAPI_ON && S().trapPortError != 0) {
        S().trapPortFailed = true;
        // Two errno values have a status of their own and the rest share one: EADDRINUSE gives
        // SNMPAPI_TL_IN_USE, EACCES gives SNMPAPI_TL_NOT_PERMITTED, and another nonzero value
        // gives SNMPAPI_TL_RESOURCE_ERROR.
        S().lastError = S().trapPortError == EADDRINUSE ? SNMPAPI_TL_IN_USE
                        : S().trapPortError == EACCES   ? SNMPAPI_TL_NOT_PERMITTED
                                                        : SNMPAPI_TL_RESOURCE_ERROR;
        return SNMPAPI_FAILURE;
    }
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpGetLastError(HSNMP_SESSION session) {
    Record("SnmpGetLastError", session);
    return Find<Session>(session) != nullptr ? S().lastError : SNMPAPI_SESSION_INVALID;
}

SNMPAPI_STATUS SnmpStrToOid(const char* text, smiOID* oid) {
    Record("SnmpStrToOid", text ? text : "(null)");
    SubIds ids;
    if (Failing("SnmpStrToOid") || text == nullptr || oid == nullptr || !Parse(text, ids) ||
        ids.size() > kMaxOidLength) {
        return SNMPAPI_FAILURE;
    }
    // The caller holds this array until it passes the descriptor to SnmpFreeDescriptor. On the
    // failure path above, nothing is allocated and `oid` is left as it was.
    auto* storage = new smiUINT32[ids.size()];
    std::copy(ids.begin(), ids.end(), storage);
    S().descriptors.insert(storage);
    oid->len = static_cast<smiUINT32>(ids.size());
    oid->ptr = storage;
    return oid->len;
}

SNMPAPI_STATUS SnmpOidToStr(const smiOID* oid, smiUINT32 size, char* buffer) {
    Record("SnmpOidToStr", size);
    if (Failing("SnmpOidToStr") || oid == nullptr || buffer == nullptr || oid->len == 0 ||
        oid->ptr == nullptr) {
        return SNMPAPI_FAILURE;
    }
    const std::string text = Dotted(oid->ptr, oid->len);
    // `size` must cover the terminating zero: "1.3.6" needs 6 bytes, and 6 is also the value
    // returned. With less room the buffer is not written.
    if (text.size() + 1 > size) {
        return SNMPAPI_FAILURE;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<SNMPAPI_STATUS>(text.size() + 1);
}

SNMPAPI_STATUS SnmpFreeDescriptor(smiUINT32 syntax, void* descriptor) {
    Record("SnmpFreeDescriptor", syntax);
    if (syntax != SNMP_SYNTAX_OID || descriptor == nullptr) {
        ++S().badReleases;
        return SNMPAPI_FAILURE;
    }
    auto* oid = static_cast<smiOID*>(descriptor);
    // Looked up by address before anything is deleted, so a pointer that SnmpStrToOid did not hand
    // out is counted as a bad release and never passed to delete[].
    auto it = S().descriptors.find(oid->ptr);
    if (it == S().descriptors.end()) {
        ++S().badReleases;
        return SNMPAPI_FAILURE;
    }
    delete[] * it;
    S().descriptors.erase(it);
    // Cleared so that freeing the same descriptor again finds a null pointer, which is not in the
    // set, and counts as a bad release.
    oid->len = 0;
    oid->ptr = nullptr;
    return SNMPAPI_SUCCESS;
}

HSNMP_VBL SnmpCreateVbl(HSNMP_SESSION session, smiOID* name, smiVALUE* value) {
    Record("SnmpCreateVbl", session,
           name && name->ptr ? Dotted(name->ptr, name->len) : std::string("null"),
           value ? value->syntax : 0u);
    if (Failing("SnmpCreateVbl") || Find<Session>(session) == nullptr) {
        return 0;
    }
    Vbl vbl;
    // A null name makes an empty list. A name record whose pointer is null still adds one binding,
    // with an empty name.
    if (name != nullptr) {
        vbl.bindings.push_back(FromCaller(name, value));
    }
    return Make(std::move(vbl));
}

SNMPAPI_STATUS SnmpFreeVbl(HSNMP_VBL vbl) {
    Record("SnmpFreeVbl", vbl);
    return Release<Vbl>(vbl);
}

smiUINT32 SnmpCountVbl(HSNMP_VBL vbl) {
    Record("SnmpCountVbl", vbl);
    const Vbl* list = Find<Vbl>(vbl);
    // 0 stands for an empty list as well as for a failed call, so the result alone does not tell
    // them apart.
    if (Failing("SnmpCountVbl") || list == nullptr) {
        return 0;
    }
    return static_cast<smiUINT32>(list->bindings.size());
}

SNMPAPI_STATUS SnmpGetVb(HSNMP_VBL vbl, smiUINT32 index, smiOID* name, smiVALUE* value) {
    Record("SnmpGetVb", vbl, index);
    Vbl* list = Find<Vbl>(vbl);
    // Indexes run from 1 to the number of bindings, hence the test for 0 and the minus 1 below:
    // index 1 reads bindings[0].
    if (Failing("SnmpGetVb") || list == nullptr || index == 0 || index > list->bindings.size()) {
        return SNMPAPI_FAILURE;
    }
    HandOut(list->bindings[index - 1], name, value);
    return SNMPAPI_SUCCESS;
}

HSNMP_PDU SnmpCreatePdu(HSNMP_SESSION session, smiINT type, smiINT32 requestId, smiINT errorStatus,
                        smiINT errorIndex, HSNMP_VBL vbl) {
    Record("SnmpCreatePdu", session, type, requestId, errorStatus, errorIndex, vbl);
    const Vbl* list = Find<Vbl>(vbl);
    if (Failing("SnmpCreatePdu") || Find<Session>(session) == nullptr || list == nullptr) {
        return 0;
    }
    // The bindings are copied, so the PDU does not depend on the list afterwards; both handles
    // stay live and each needs its own release.
    return Make(Pdu{type, requestId, errorStatus, errorIndex, list->bindings, false, {}});
}

SNMPAPI_STATUS SnmpFreePdu(HSNMP_PDU pdu) {
    Record("SnmpFreePdu", pdu);
    return Release<Pdu>(pdu);
}

SNMPAPI_STATUS SnmpGetPduData(HSNMP_PDU pdu, smiINT* type, smiINT32* requestId, smiINT* errorStatus,
                              smiINT* errorIndex, HSNMP_VBL* vbl) {
    Record("SnmpGetPduData", pdu);
    const Pdu* p = Find<Pdu>(pdu);
    // Each later call with a non-null `vbl` makes a new list holding a copy of the bindings, which
    // the caller must release with SnmpFreeVbl; asking twice leaves two lists. Null outputs are
    // skipped and create nothing.
    if (Failing("SnmpGetPduData") || p == nullptr) {
        return SNMPAPI_FAILURE;
    }
    if (type != nullptr) {
        *type = p->type;
    }
    if (requestId != nullptr) {
        *requestId = p->requestId;
    }
    if (errorStatus != nullptr) {
        *errorStatus = p->errorStatus;
    }
    if (errorIndex != nullptr) {
        *errorIndex = p->errorIndex;
    }
    if (vbl != nullptr) {
        *vbl = Make(Vbl{p->bindings});
    }
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpSendMsg(HSNMP_SESSION session, HSNMP_ENTITY source, HSNMP_ENTITY destination,
                           HSNMP_CONTEXT context, HSNMP_PDU pdu) {
    Record("SnmpSendMsg", session, source, destination, context, pdu);
    const Pdu* p = Find<Pdu>(pdu);
    const Entity* src = Find<Entity>(source);
    const Entity* dst = Find<Entity>(destination);
    const Context* ctx = Find<Context>(context);
    if (Failing("SnmpSendMsg") || Find<Session>(session) == nullptr || p == nullptr ||
        src == nullptr || dst == nullptr || ctx == nullptr) {
        return SNMPAPI_FAILURE;
    }
    // Texts are copied out of the handles, so Sent() stays readable after the caller frees them.
    // Of each binding only the name and the syntax are kept, not the value.
    SentRequest sent;
    sent.source = src->text;
    sent.destination = dst->text;
    sent.community = ctx->octets;
    sent.type = p->type;
    sent.requestId = p->requestId;
    sent.errorStatus = p->errorStatus;
    sent.errorIndex = p->errorIndex;
    for (const Stored& b : p->bindings) {
        sent.names.push_back(Dotted(b.name.data(), static_cast<smiUINT32>(b.name.size())));
        sent.syntaxes.push_back(b.value.syntax);
    }
    S().sent.push_back(std::move(sent));
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpRecvMsg(HSNMP_SESSION session, HSNMP_ENTITY* source, HSNMP_ENTITY* destination,
                           HSNMP_CONTEXT* context, HSNMP_PDU* pdu) {
    Record("SnmpRecvMsg", session);
    // A failed call leaves the queue alone, so a message is not lost to an ordered failure. An
    // empty queue gives the same failure status.
    if (Failing("SnmpRecvMsg") || Find<Session>(session) == nullptr || S().queue.empty()) {
        return SNMPAPI_FAILURE;
    }
    Message message = S().queue.front();
    // The message is used up here even if the caller passes null for some or all outputs. Each
    // output that is asked for becomes a new handle that the caller must release.
    S().queue.pop_front();
    if (S().takeTime.count() > 0) {
        std::this_thread::sleep_for(S().takeTime);
    }
    if (source != nullptr) {
        *source = Make(Entity{message.source});
    }
    if (destination != nullptr) {
        *destination = Make(Entity{"127.0.0.1"});
    }
    if (context != nullptr) {
        *context = Make(Context{message.community});
    }
    if (pdu != nullptr) {
        // The origin address is derived from the source text; text that is not a dotted address
        // gives 0 there, while the source entity keeps it as written.
        Pdu p{message.type,
              message.requestId,
              message.errorStatus,
              message.errorIndex,
              {},
              true,
              SnmpOrigin{DottedAddress(message.source), message.sourcePort, message.version,
                         message.arrivalMicros}};
        for (const Binding& b : message.bindings) {
            p.bindings.push_back(FromTest(b));
        }
        *pdu = Make(std::move(p));
    }
    return SNMPAPI_SUCCESS;
}

SNMPAPI_STATUS SnmpGetPduOrigin(HSNMP_PDU pdu, SnmpOrigin* origin) {
    Record("SnmpGetPduOrigin", pdu);
    const Pdu* p = Find<Pdu>(pdu);
    if (Failing("SnmpGetPduOrigin") || p == nullptr || !p->received || origin == nullptr) {
        return SNMPAPI_FAILURE;
    }
    *origin = p->origin;
    return SNMPAPI_SUCCESS;
}

// --- Settings ------------------------------------------------------------------------

void SnmpConfigurePorts(const SnmpPorts& ports) {
    Record("SnmpConfigurePorts", ports.agentPort, ports.trapPort);
    S().ports = ports;
}

SnmpPorts SnmpGetPorts() {
    Record("SnmpGetPorts");
    return S().ports;
}

bool SnmpGetTrapPortFailure(std::uint32_t session, SnmpTrapPortFailure& failure) {
    Record("SnmpGetTrapPortFailure", session);
    // `failure` is written only when the result is true. Its port and error are the settings as
    // they stand now, not a copy taken at registration.
    if (Find<Session>(session) == nullptr || !S().trapPortFailed) {
        return false;
    }
    failure = {S().ports.trapPort, S().trapPortError};
    return true;
}

SnmpTrapReceiver SnmpGetTrapReceiver() {
    SnmpTrapReceiver receiver;
    receiver.port = S().ports.trapPort;
    // False before the first registration, as handle 0 is never live, and again once that session
    // is closed; the receiver then keeps its default values apart from the port.
    if (Find<Session>(S().trapSession) != nullptr) {
        receiver.registered = true;
        receiver.listening = S().trapListening;
        receiver.error = S().trapPortFailed ? S().trapPortError : 0;
    }
    return receiver;
}

SnmpDropCounters SnmpGetDropCounters() {
    Record("SnmpGetDropCounters");
    return S().drops;
}

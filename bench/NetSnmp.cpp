/*
 * Wraps net-snmp's encoder and parser behind plain C++ types. The encoding functions fill a PDU,
 * let Build write it into a malloc'ed buffer and free both afterwards. The decoding functions all
 * go through Parse, walk the PDU's linked list of variables and free the PDU before they return.
 * Two sessions, set up on first use and kept for the whole run, give the parser its defaults and
 * the builder its version and community.
 */
#include "bench/NetSnmp.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <cstring>

namespace {

// The lambda runs on the first call only, so timed parses do not include the session's setup. No
// version or community is set here, unlike in BuildSession.
netsnmp_session& ParseSession() {
    static netsnmp_session session = [] {
        netsnmp_session s;
        snmp_sess_init(&s);
        return s;
    }();
    return session;
}

netsnmp_session& BuildSession() {
    static netsnmp_session session = [] {
        netsnmp_session s;
        snmp_sess_init(&s);
        s.version = SNMP_VERSION_2c;
        // The session points at the constant itself instead of a copy; the cast is there only
        // because the field is not const. The length leaves out the terminating NUL.
        s.community = reinterpret_cast<u_char*>(const_cast<char*>(kBenchCommunity));
        s.community_len = std::strlen(kBenchCommunity);
        return s;
    }();
    return session;
}

bool ParseOid(const std::string& text, oid* out, std::size_t& length) {
    // The length goes in as the room in out, counted in sub-identifiers, and comes back as the
    // number parsed. Every buffer passed as out must therefore hold MAX_OID_LEN elements.
    length = MAX_OID_LEN;
    return snmp_parse_oid(text.c_str(), out, &length) != nullptr;
}

netsnmp_pdu* Parse(std::uint8_t* datagram, std::size_t size) {
    // Zeroed memory matters on the failure path: snmp_free_pdu looks at the PDU's pointers, and
    // those that snmp_parse did not reach have to be null. On success the caller owns the PDU.
    auto* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
    if (pdu == nullptr) {
        return nullptr;
    }
    if (snmp_parse(nullptr, &ParseSession(), pdu, datagram, size) != 0) {
        snmp_free_pdu(pdu);
        return nullptr;
    }
    return pdu;
}

// Encodes the PDU into the malloc'ed packet[capacity]. snmp_build writes from
// the end of the buffer backwards (growing it with realloc when it must),
// and leaves the message's length in `offset`.
std::size_t Build(netsnmp_pdu* pdu, u_char*& packet, std::size_t& capacity, u_char*& start) {
    std::size_t offset = 0;
    if (snmp_build(&packet, &capacity, &offset, &BuildSession(), pdu) != 0) {
        return 0;
    }
    // Computed only after the build, because packet and capacity may both have changed. With a
    // capacity of 2048 and a message of 60 bytes, start is packet + 1988.
    start = packet + capacity - offset;
    return offset;
}

} // namespace

void NetSnmpInit() {
    // The environment variable and the configuration switches have to be in place before
    // init_snmp, which acts on them while it starts the library. The last argument replaces a MIBS
    // value inherited from the environment.
    setenv("MIBS", "", 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_QUICK_PRINT, 1);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT,
                       NETSNMP_OID_OUTPUT_NUMERIC);
    init_snmp("agentmon-bench");
}

// An empty vector means failure: an OID that does not parse, no memory, or a failed build. Each
// return after the PDU is created frees it, together with the community and the variables added so
// far.
std::vector<std::uint8_t> NetSnmpResponse(const std::vector<BenchBinding>& bindings,
                                          std::int32_t requestId) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
    pdu->version = SNMP_VERSION_2c;
    pdu->reqid = requestId;
    // snmp_build gives only requests the session's community.
    pdu->community_len = std::strlen(kBenchCommunity);
    // Taken with malloc because snmp_free_pdu releases it with the PDU; a pointer to the constant
    // would be freed there too.
    pdu->community = static_cast<u_char*>(std::malloc(pdu->community_len));
    if (pdu->community == nullptr) {
        snmp_free_pdu(pdu);
        return {};
    }
    std::memcpy(pdu->community, kBenchCommunity, pdu->community_len);
    for (const BenchBinding& b : bindings) {
        oid name[MAX_OID_LEN];
        std::size_t nameLength = 0;
        if (!ParseOid(b.oid, name, nameLength)) {
            snmp_free_pdu(pdu);
            return {};
        }
        switch (b.syntax) {
        case BenchSyntax::Integer: {
            // snmp_pdu_add_variable copies the value, so a local that ends with its case is enough
            // here and in the cases below.
            const long value = static_cast<long>(b.number);
            snmp_pdu_add_variable(pdu, name, nameLength, ASN_INTEGER, &value, sizeof value);
            break;
        }
        case BenchSyntax::Octets:
            snmp_pdu_add_variable(pdu, name, nameLength, ASN_OCTET_STR, b.text.data(),
                                  b.text.size());
            break;
        case BenchSyntax::IpAddress:
            snmp_pdu_add_variable(pdu, name, nameLength, ASN_IPADDRESS, b.text.data(),
                                  b.text.size());
            break;
        case BenchSyntax::Oid: {
            oid value[MAX_OID_LEN];
            std::size_t valueLength = 0;
            if (!ParseOid(b.text, value, valueLength)) {
                snmp_free_pdu(pdu);
                return {};
            }
            // The size is in bytes, while valueLength counts sub-identifiers: 10 of them with an
            // 8-byte oid make 80.
            snmp_pdu_add_variable(pdu, name, nameLength, ASN_OBJECT_ID, value,
                                  valueLength * sizeof(oid));
            break;
        }
        case BenchSyntax::TimeTicks:
        case BenchSyntax::Counter32:
        case BenchSyntax::Gauge32: {
            const u_long value = static_cast<u_long>(b.number);
            const u_char type = b.syntax == BenchSyntax::TimeTicks   ? ASN_TIMETICKS
                                : b.syntax == BenchSyntax::Counter32 ? ASN_COUNTER
                                                                     : ASN_GAUGE;
            snmp_pdu_add_variable(pdu, name, nameLength, type, &value, sizeof value);
            break;
        }
        case BenchSyntax::Counter64: {
            const auto number = static_cast<std::uint64_t>(b.number);
            counter64 value{};
            // Splits the number into two 32-bit halves, so 4294967301 (2^32 + 5) becomes high 1
            // and low 5. The mask is needed because u_long can be wider than 32 bits.
            value.high = static_cast<u_long>(number >> 32);
            value.low = static_cast<u_long>(number & 0xFFFFFFFFu);
            snmp_pdu_add_variable(pdu, name, nameLength, ASN_COUNTER64, &value, sizeof value);
            break;
        }
        }
    }
    std::size_t capacity = 2048;
    auto* packet = static_cast<u_char*>(std::malloc(capacity));
    u_char* start = nullptr;
    // A failed malloc and a failed build both end as length 0, which leaves the result empty.
    const std::size_t length = packet != nullptr ? Build(pdu, packet, capacity, start) : 0;
    snmp_free_pdu(pdu);
    std::vector<std::uint8_t> bytes;
    if (length != 0) {
        bytes.assign(start, start + length);
    }
    // Freed only after the copy, since start points into this buffer. Build takes packet by
    // reference, so this is the current block even after a realloc, and a null one does no harm.
    std::free(packet);
    return bytes;
}

int NetSnmpDecode(std::uint8_t* datagram, std::size_t size) {
    netsnmp_pdu* pdu = Parse(datagram, size);
    if (pdu == nullptr) {
        return -1;
    }
    // A message that parses but has no bindings gives 0, so callers must test for a negative
    // result to detect failure.
    int count = 0;
    for (const netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable) {
        ++count;
    }
    snmp_free_pdu(pdu);
    return count;
}

bool NetSnmpSummary(std::uint8_t* datagram, std::size_t size, DecodedSummary& out) {
    netsnmp_pdu* pdu = Parse(datagram, size);
    if (pdu == nullptr) {
        return false;
    }
    // Clears what an earlier call left in out; when parsing fails, out is not touched.
    out = DecodedSummary{};
    out.pduType = pdu->command;
    for (const netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable) {
        std::string text;
        for (std::size_t i = 0; i < v->name_length; ++i) {
            if (i > 0) {
                text += '.';
            }
            text += std::to_string(v->name[i]);
        }
        out.bindings.emplace_back(text, v->type);
    }
    snmp_free_pdu(pdu);
    return true;
}

bool NetSnmpTakeResponse(std::uint8_t* datagram, std::size_t size, NetSnmpBindingSink sink,
                         void* context) {
    netsnmp_pdu* pdu = Parse(datagram, size);
    if (pdu == nullptr) {
        return false;
    }
    for (const netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable) {
        // Both buffers are reused for each binding, so the sink must copy any text it wants to
        // keep after it returns.
        char name[1024];
        char value[512];
        snprint_objid(name, sizeof name, v->name, v->name_length);
        snprint_value(value, sizeof value, v->name, v->name_length, v);
        sink(context, name[0] == '.' ? name + 1 : name, value);
    }
    snmp_free_pdu(pdu);
    return true;
}

std::size_t NetSnmpBuildGet(const char* oidText) {
    oid name[MAX_OID_LEN];
    std::size_t nameLength = 0;
    if (!ParseOid(oidText, name, nameLength)) {
        return 0;
    }
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    pdu->version = SNMP_VERSION_2c;
    pdu->reqid = 1000;
    // The PDU gets no community of its own: for a request, snmp_build takes it from BuildSession.
    snmp_add_null_var(pdu, name, nameLength);
    std::size_t capacity = 2048;
    auto* packet = static_cast<u_char*>(std::malloc(capacity));
    std::size_t length = 0;
    if (packet != nullptr) {
        u_char* start = nullptr;
        length = Build(pdu, packet, capacity, start);
        std::free(packet);
    }
    snmp_free_pdu(pdu);
    return length;
}

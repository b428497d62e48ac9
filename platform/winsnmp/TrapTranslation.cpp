/*
 * Rewrites a decoded SNMPv1 trap into SNMPv2 notification bindings. The field check runs first, so
 * a trap that cannot be translated is left unchanged. The notification OID is then built, two
 * bindings go in front of the trap's own, and up to two more follow them. The overload with an
 * output list does the same on a copy.
 */
#include "platform/winsnmp/TrapTranslation.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace winsnmp {

const Oid kSysUpTime0{1, 3, 6, 1, 2, 1, 1, 3, 0};
const Oid kSnmpTrapOid0{1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
const Oid kSnmpTrapAddress0{1, 3, 6, 1, 6, 3, 18, 1, 3, 0};
const Oid kSnmpTrapEnterprise0{1, 3, 6, 1, 6, 3, 1, 1, 4, 3, 0};
const Oid kSnmpTrapCommunity0{1, 3, 6, 1, 6, 3, 18, 1, 4, 0};

namespace {

const Oid kSnmpTraps{1, 3, 6, 1, 6, 3, 1, 1, 5}; // coldStart is snmpTraps.1
constexpr std::int32_t kEnterpriseSpecific = 6;

// Compares whole names, instance arc included.
bool Carries(const std::vector<VarBind>& bindings, const Oid& name) {
    return std::any_of(bindings.begin(), bindings.end(),
                       [&](const VarBind& b) { return b.name == name; });
}

} // namespace

bool V1TrapTranslatable(std::int32_t genericTrap, std::int32_t specificTrap,
                        std::size_t enterpriseLength) {
    // Enterprise-specific traps append two arcs to the enterprise, hence the + 2 against the OID
    // limit; the generic ones do not use the enterprise for their OID.
    return (genericTrap >= 0 && genericTrap < kEnterpriseSpecific) ||
           (genericTrap == kEnterpriseSpecific && specificTrap >= 0 &&
            enterpriseLength + 2 <= kMaxOidLength);
}

bool TranslateV1Trap(Pdu& trap) {
    const V1TrapFields& f = trap.trap;
    if (!V1TrapTranslatable(f.genericTrap, f.specificTrap, f.enterprise.size())) {
        return false;
    }
    // Each OID and the list are allocated once, at their final size.
    Oid trapOid;
    // Generic traps count from 0 but snmpTraps from 1, so generic 0 becomes snmpTraps.1. An
    // enterprise E with specific trap 7 becomes E.0.7.
    if (f.genericTrap < kEnterpriseSpecific) {
        trapOid.reserve(kSnmpTraps.size() + 1);
        trapOid = kSnmpTraps;
        trapOid.push_back(static_cast<std::uint32_t>(f.genericTrap) + 1);
    } else {
        trapOid.reserve(f.enterprise.size() + 2);
        trapOid = f.enterprise;
        trapOid.push_back(0);
        trapOid.push_back(static_cast<std::uint32_t>(f.specificTrap));
    }
    std::vector<VarBind>& bindings = trap.bindings;
    const bool addAddress = !Carries(bindings, kSnmpTrapAddress0);
    const bool addEnterprise = !Carries(bindings, kSnmpTrapEnterprise0);

    // In place: the trap's own bindings, most of a message, move up by two
    // within the room the decoder left (kV1TrapSpareBindings).
    bindings.reserve(bindings.size() + kV1TrapSpareBindings);
    VarBind head[2] = {{kSysUpTime0, {}}, {kSnmpTrapOid0, {}}};
    head[0].value.syntax = SNMP_SYNTAX_TIMETICKS;
    head[0].value.unsig = f.timeStamp;
    head[1].value.syntax = SNMP_SYNTAX_OID;
    head[1].value.oid = std::move(trapOid);
    // Inserted as a pair so that the trap's own bindings shift once, not twice.
    bindings.insert(bindings.begin(), std::make_move_iterator(std::begin(head)),
                    std::make_move_iterator(std::end(head)));

    if (addAddress) {
        VarBind& address = bindings.emplace_back(VarBind{kSnmpTrapAddress0, {}});
        address.value.syntax = SNMP_SYNTAX_IPADDR;
        address.value.octets.assign(f.agentAddr.begin(), f.agentAddr.end());
    }
    if (addEnterprise) {
        VarBind& enterprise = bindings.emplace_back(VarBind{kSnmpTrapEnterprise0, {}});
        enterprise.value.syntax = SNMP_SYNTAX_OID;
        enterprise.value.oid = f.enterprise;
    }
    return true;
}

bool TranslateV1Trap(const Pdu& trap, std::vector<VarBind>& out) {
    // Working on a copy keeps `trap` intact and leaves `out` untouched when the translation fails.
    Pdu copy = trap;
    if (!TranslateV1Trap(copy)) {
        return false;
    }
    out = std::move(copy.bindings);
    return true;
}

} // namespace winsnmp

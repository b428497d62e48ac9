#include "platform/winsnmp/TrapTranslation.h"

#include <algorithm>
#include <iterator>

namespace winsnmp {

const Oid kSysUpTime0{1, 3, 6, 1, 2, 1, 1, 3, 0};
const Oid kSnmpTrapOid0{1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
const Oid kSnmpTrapAddress0{1, 3, 6, 1, 6, 3, 18, 1, 3, 0};
const Oid kSnmpTrapEnterprise0{1, 3, 6, 1, 6, 3, 1, 1, 4, 3, 0};
const Oid kSnmpTrapCommunity0{1, 3, 6, 1, 6, 3, 18, 1, 4, 0};

namespace {

const Oid kSnmpTraps{1, 3, 6, 1, 6, 3, 1, 1, 5}; // coldStart is snmpTraps.1
constexpr std::int32_t kEnterpriseSpecific = 6;

bool Carries(const std::vector<VarBind>& bindings, const Oid& name) {
    return std::any_of(bindings.begin(), bindings.end(),
                       [&](const VarBind& b) { return b.name == name; });
}

} // namespace

bool V1TrapTranslatable(std::int32_t genericTrap, std::int32_t specificTrap,
                        std::size_t enterpriseLength) {
    return (genericTrap >= 0 && genericTrap < kEnterpriseSpecific) ||
           (genericTrap == kEnterpriseSpecific && specificTrap >= 0 &&
            enterpriseLength + 2 <= kMaxOidLength);
}

bool TranslateV1Trap(Pdu& trap) {
    const V1TrapFields& f = trap.trap;
    if (!V1TrapTranslatable(f.genericTrap, f.specificTrap, f.enterprise.size())) {
        return false;
    }
    Oid trapOid;
    if (f.genericTrap < kEnterpriseSpecific) {
        trapOid = kSnmpTraps;
        trapOid.push_back(static_cast<std::uint32_t>(f.genericTrap) + 1);
    } else {
        trapOid = f.enterprise;
        trapOid.push_back(0);
        trapOid.push_back(static_cast<std::uint32_t>(f.specificTrap));
    }
    std::vector<VarBind>& own = trap.bindings;
    const bool addAddress = !Carries(own, kSnmpTrapAddress0);
    const bool addEnterprise = !Carries(own, kSnmpTrapEnterprise0);

    std::vector<VarBind> bindings;
    bindings.reserve(own.size() + 4);

    VarBind upTime{kSysUpTime0, {}};
    upTime.value.syntax = SNMP_SYNTAX_TIMETICKS;
    upTime.value.unsig = f.timeStamp;
    bindings.push_back(std::move(upTime));

    VarBind trapOidBinding{kSnmpTrapOid0, {}};
    trapOidBinding.value.syntax = SNMP_SYNTAX_OID;
    trapOidBinding.value.oid = std::move(trapOid);
    bindings.push_back(std::move(trapOidBinding));

    // Moved, not copied: the trap's own bindings are most of a message.
    std::move(own.begin(), own.end(), std::back_inserter(bindings));

    if (addAddress) {
        VarBind address{kSnmpTrapAddress0, {}};
        address.value.syntax = SNMP_SYNTAX_IPADDR;
        address.value.octets.assign(f.agentAddr.begin(), f.agentAddr.end());
        bindings.push_back(std::move(address));
    }
    if (addEnterprise) {
        VarBind enterprise{kSnmpTrapEnterprise0, {}};
        enterprise.value.syntax = SNMP_SYNTAX_OID;
        enterprise.value.oid = f.enterprise;
        bindings.push_back(std::move(enterprise));
    }
    own = std::move(bindings);
    return true;
}

bool TranslateV1Trap(const Pdu& trap, std::vector<VarBind>& out) {
    Pdu copy = trap;
    if (!TranslateV1Trap(copy)) {
        return false;
    }
    out = std::move(copy.bindings);
    return true;
}

} // namespace winsnmp

// What a trap's bindings mean: snmpTrapOID.0 names the notification, and every
// OID-valued binding after it names an event to switch on or off.
#include "snmp/RenderValue.h"
#include "ui/AgentMonitorDlg.h"
#include "watch/DialogWatcher.h"

#include <cstring>

namespace {

constexpr const char* kSnmpTrapOid = "1.3.6.1.6.3.1.1.4.1.0";
constexpr const char* kSetEvent = "1.3.6.1.4.1.476.1.42.3.3.0.1";
constexpr const char* kClearEvent = "1.3.6.1.4.1.476.1.42.3.3.0.2";

// What the table holds for an event OID, for telling a watcher why a set or a
// clear changed nothing. Read only; the interpretation itself never needs it.
struct EventFacts {
    bool active = false;
    bool configured = false;
    char name[128] = "";
};

EventFacts LookUp(CMibConfig& config, const char* oid) {
    EventFacts facts;
    EventSlot slot;
    for (int n = 0; config.GetEvent(n, &slot); ++n) {
        if (std::strcmp(slot.oid, oid) == 0) {
            facts.active = true;
            std::memcpy(facts.name, slot.name, sizeof facts.name);
            break;
        }
    }
    for (int i = 0; i < config.GetTrapCount(); ++i) {
        const MibItem* item = config.GetTrapItemForListing(i);
        if (item != nullptr && std::strcmp(item->oid, oid) == 0) {
            facts.configured = true;
            if (!facts.active) {
                std::memcpy(facts.name, item->name, sizeof facts.name);
            }
            break;
        }
    }
    return facts;
}

void Tell(watch::DialogWatcher* watcher, watch::TrapStep step, const char* oid,
          const char* name = "") {
    if (watcher != nullptr) {
        watcher->TrapBindingRead({step, oid, name});
    }
}

} // namespace

void CAgentMonitorDlg::HandleTrapVarBind(smiOID* name, smiVALUE* value) {
    // Only an OID value can mean anything, so the name is rendered only then.
    // A binding whose name or value has no text is passed over, so nothing
    // ever acts on the text of an earlier binding.
    if (value->syntax != SNMP_SYNTAX_OID) {
        return;
    }
    char nameText[kOidTextSize];
    if (SnmpOidToStr(name, kOidTextSize - 1, nameText) == 0) {
        return;
    }
    char valueText[kOidTextSize];
    if (SnmpOidToStr(&value->value.oid, kOidTextSize - 1, valueText) == 0) {
        return;
    }
    watch::DialogWatcher* watcher = Watcher();

    if (std::strcmp(nameText, kSnmpTrapOid) == 0) {
        // A value too long for the field can name neither notification: keep nothing.
        const std::size_t length = std::strlen(valueText);
        if (length >= sizeof m_szTrapOid) {
            m_szTrapOid[0] = '\0';
        } else {
            std::memcpy(m_szTrapOid, valueText, length + 1);
        }
        Tell(watcher, watch::TrapStep::Notification, valueText);
        return;
    }
    if (std::strcmp(m_szTrapOid, kSetEvent) == 0) {
        if (m_config.AddEvent(valueText)) {
            if (watcher != nullptr) {
                Tell(watcher, watch::TrapStep::Set, valueText, LookUp(m_config, valueText).name);
            }
            m_bEventListStale = TRUE; // the tick rebuilds the list once it has taken its messages
        } else if (watcher != nullptr) {
            const EventFacts facts = LookUp(m_config, valueText);
            const watch::TrapStep step = facts.active       ? watch::TrapStep::AlreadyActive
                                         : facts.configured ? watch::TrapStep::TableFull
                                                            : watch::TrapStep::NoSuchAlarm;
            Tell(watcher, step, valueText, facts.name);
        }
    }
    if (std::strcmp(m_szTrapOid, kClearEvent) == 0) {
        // The name goes with the slot, so it is looked up before the slot is freed.
        const EventFacts facts = watcher != nullptr ? LookUp(m_config, valueText) : EventFacts{};
        if (m_config.RemoveEvent(valueText)) {
            Tell(watcher, watch::TrapStep::Cleared, valueText, facts.name);
            m_bEventListStale = TRUE;
        } else {
            Tell(watcher,
                 facts.configured ? watch::TrapStep::NotActive : watch::TrapStep::NoSuchAlarm,
                 valueText, facts.name);
        }
    }
    if (std::strcmp(m_szTrapOid, kSetEvent) != 0 && std::strcmp(m_szTrapOid, kClearEvent) != 0) {
        Tell(watcher, watch::TrapStep::NotAnAlarm, valueText);
    }
}

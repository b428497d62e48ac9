// Each binding of a trap, read by the rules of events/TrapRules.h: the value
// of snmpTrapOID.0 is remembered, and every OID value after it switches the
// alarm it names on or off.
#include "core/RenderValue.h"
#include "events/TrapRules.h"
#include "ui/AgentMonitorDlg.h"
#include "watch/DialogWatcher.h"

#include <cstring>

namespace {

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

    if (events::IsSnmpTrapOid(nameText)) {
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
    switch (events::NotificationOf(m_szTrapOid)) {
    case events::Notification::SetEvent:
        if (m_config.AddEvent(valueText)) {
            if (watcher != nullptr) {
                Tell(watcher, watch::TrapStep::Set, valueText,
                     events::LookUp(m_config, valueText).name);
            }
            m_bEventListStale = TRUE; // the tick rebuilds the list once it has taken its messages
        } else if (watcher != nullptr) {
            const events::EventFacts facts = events::LookUp(m_config, valueText);
            Tell(watcher, events::RefusedSet(facts), valueText, facts.name);
        }
        break;
    case events::Notification::ClearEvent: {
        // The name goes with the slot, so it is looked up before the slot is freed.
        const events::EventFacts facts =
            watcher != nullptr ? events::LookUp(m_config, valueText) : events::EventFacts{};
        if (m_config.RemoveEvent(valueText)) {
            Tell(watcher, watch::TrapStep::Cleared, valueText, facts.name);
            m_bEventListStale = TRUE;
        } else {
            Tell(watcher, events::RefusedClear(facts), valueText, facts.name);
        }
        break;
    }
    case events::Notification::Other:
        Tell(watcher, watch::TrapStep::NotAnAlarm, valueText);
        break;
    }
}

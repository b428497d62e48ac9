/*
 * Gathers alarm names and poll results from the callbacks and turns them into at most two
 * notifications when TickDone runs. TrapBindingRead fills m_raised, which TickDone empties; the
 * request and message callbacks feed m_answers, which TickDone then asks whether answers have
 * stopped. Connected supplies the address quoted in both texts.
 */
#include "desk/NotifyFeature.h"

#include "record/Utf8.h"

#include <cstdio>

namespace desk {

namespace {

// Names listed in one notification; the rest are counted.
constexpr std::size_t kNamesShown = 5;

} // namespace

NotifyFeature::NotifyFeature(std::unique_ptr<Notifier> notifier)
    : m_notifier(std::move(notifier)) {}

void NotifyFeature::MibLoaded(const char*, std::span<const MibItem> getItems,
                              std::span<const MibItem>) {
    m_answers.Loaded(static_cast<int>(getItems.size()));
}

void NotifyFeature::ConnectStarted() {
    m_answers.Connected();
    // Until Connected runs, the texts name no address rather than that of the previous agent.
    m_target.clear();
}

void NotifyFeature::Connected(const BYTE (&target)[4]) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", target[0], target[1], target[2], target[3]);
    m_target = text;
}

void NotifyFeature::RequestSent(int) {
    m_answers.RequestSent();
}

void NotifyFeature::MessageTaken(const watch::MessageInfo& info) {
    if (info.type == SNMP_PDU_RESPONSE) {
        m_answers.AnswerTaken();
    }
}

void NotifyFeature::TrapBindingRead(const watch::TrapBinding& binding) {
    if (binding.step == watch::TrapStep::Set) {
        // An alarm without a name is listed by its OID.
        m_raised.push_back(record::ValidUtf8(binding.name[0] != '\0' ? binding.name : binding.oid));
    }
}

void NotifyFeature::TickDone() {
    if (!m_raised.empty()) {
        std::string summary = m_raised.size() == 1
                                  ? "Alarm: " + m_raised.front()
                                  : std::to_string(m_raised.size()) + " alarms became active";
        std::string body;
        for (std::size_t i = 0; i < m_raised.size() && i < kNamesShown; ++i) {
            body += (i == 0 ? "" : "\n") + m_raised[i];
        }
        // With 7 alarms raised, the body lists five names and then "and 2 more".
        if (m_raised.size() > kNamesShown) {
            body += "\nand " + std::to_string(m_raised.size() - kNamesShown) + " more";
        }
        if (!m_target.empty()) {
            body += "\nfrom the agent " + m_target;
        }
        m_raised.clear();
        m_notifier->Notify(summary, body);
    }
    if (m_answers.TakeStopped()) {
        const std::string agent = m_target.empty() ? "The agent" : "The agent " + m_target;
        m_notifier->Notify(agent + " stopped answering",
                           "No answer for two full rounds of polling.");
    }
}

} // namespace desk

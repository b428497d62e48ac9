/*
 * Collects alarm changes and agent answers as they are reported and turns them into notices once
 * per tick. Trap bindings update an alarm's state and mark it as changed; TickDone then decides
 * between a burst summary and single notices, and looks at the agent last. Alarms are kept by
 * index, and that index also fixes the place of their notice, so the list only grows until a new
 * MIB load empties it. Hold-downs limit how often one place speaks, and a change that is held back
 * stays pending for a later tick.
 */
#include "desk/NotifyFeature.h"

#include "record/Utf8.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace desk {

namespace {

// Up to kNamesShown names, one a line, and how many more there are.
std::string NameLines(const std::vector<const std::string*>& names) {
    std::string lines;
    for (std::size_t i = 0; i < names.size() && i < NotifyFeature::kNamesShown; ++i) {
        lines += (i == 0 ? "" : "\n") + *names[i];
    }
    // With seven names, five are listed and the last line reads "and 2 more".
    if (names.size() > NotifyFeature::kNamesShown) {
        lines += "\nand " + std::to_string(names.size() - NotifyFeature::kNamesShown) + " more";
    }
    return lines;
}

void AddLine(std::string& text, const std::string& line) {
    // An empty line is dropped, so callers can pass FromAgent() before an address is known without
    // leaving a blank line.
    if (!line.empty()) {
        text += (text.empty() ? "" : "\n") + line;
    }
}

} // namespace

std::int64_t NotifyFeature::SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void NotifyFeature::HoldDown::Changed(std::int64_t now) {
    // The calm test uses the previous change, so it must run before changedAt is overwritten, and
    // before Due so that the shortened length counts at once. With a length of 160 s, a notice 70
    // s ago and the last change 60 s ago, the length drops to 10 s and this change is due.
    if (sent && now - changedAt >= kCalmMicros) {
        length = kHoldDownMicros;
    }
    heldBack = heldBack || !Due(now);
    changedAt = now;
}

void NotifyFeature::HoldDown::Sent(std::int64_t now) {
    // An alarm that kept changing while held waits longer next time.
    if (heldBack) {
        // Repeated holding gives 10, 20, 40, 80, 160, 320 and then 600 s, where the limit cuts off
        // 640.
        length = std::min(2 * length, kLongestHoldDownMicros);
    }
    heldBack = false;
    sent = true;
    sentAt = now;
}

NotifyFeature::NotifyFeature(std::unique_ptr<Notifier> notifier,
                             std::function<std::int64_t()> clock)
    : m_notifier(std::move(notifier)), m_clock(std::move(clock)) {}

void NotifyFeature::MibLoaded(const char*, std::span<const MibItem> getItems,
                              std::span<const MibItem>) {
    m_answers.Loaded(static_cast<int>(getItems.size()));
    // A new file starts with no active alarm: what was said about the old
    // file's alarms is no longer true.
    CloseAll();
}

void NotifyFeature::ConnectStarted() {
    m_answers.Connected();
    m_target.clear();
    if (m_agentSaidSilent) {
        m_notifier->Close(kAgentPlace);
        m_agentSaidSilent = false;
    }
    // A fresh hold-down lets the first silence of the new connection be told at once.
    m_agentHold = {};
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
    // Only responses count as answers; a trap says nothing about whether polling works.
    if (info.type == SNMP_PDU_RESPONSE) {
        m_answers.AnswerTaken();
    }
}

NotifyFeature::Alarm& NotifyFeature::AlarmFor(const watch::TrapBinding& binding) {
    // The map holds indexes, not pointers, because push_back may move the alarms. For the same
    // reason the returned reference is good only until the next new alarm is added.
    const auto [found, added] = m_byOid.try_emplace(binding.oid, m_alarms.size());
    if (added) {
        Alarm alarm;
        alarm.name = record::ValidUtf8(binding.name[0] != '\0' ? binding.name : binding.oid);
        m_alarms.push_back(std::move(alarm));
    }
    // Each alarm is listed once per tick however often it changes, so the list's size counts
    // alarms, not changes, when TellBurst compares it with the limit.
    if (std::find(m_changedNow.begin(), m_changedNow.end(), found->second) == m_changedNow.end()) {
        m_changedNow.push_back(found->second);
    }
    return m_alarms[found->second];
}

void NotifyFeature::TrapBindingRead(const watch::TrapBinding& binding) {
    if (binding.step != watch::TrapStep::Set && binding.step != watch::TrapStep::Cleared) {
        return;
    }
    Alarm& alarm = AlarmFor(binding);
    // Only the latest state is kept: an alarm set and cleared within one tick is told as
    // "Cleared", with two changes.
    alarm.active = binding.step == watch::TrapStep::Set;
    ++alarm.changes;
    alarm.hold.Changed(m_clock());
}

void NotifyFeature::TickDone() {
    const std::int64_t now = m_clock();
    // The burst check comes first, so that a tick which starts a burst shows no single notices. In
    // the tick that ends one, TellAlarms runs again and tells changes still pending.
    TellBurst(now);
    if (!m_burst) {
        TellAlarms(now);
    }
    m_changedNow.clear();
    TellAgent(now);
}

void NotifyFeature::TellBurst(std::int64_t now) {
    // Four different alarms in one tick start a burst; three do not.
    const bool starts = !m_burst && m_changedNow.size() > kBurstAlarms;
    if (starts) {
        m_burst = true;
        m_burstChanges = 0;
    }
    if (!m_burst) {
        return;
    }
    for (const std::size_t index : m_changedNow) {
        Alarm& alarm = m_alarms[index];
        alarm.inSummary = true;
        m_burstChanges += alarm.changes;
        // With the count at zero, TellAlarms will not tell these changes again after the burst;
        // only a new change brings the alarm back.
        alarm.changes = 0;
        if (alarm.shown) {
            m_notifier->Close(PlaceOf(index));
            alarm.shown = false;
        }
    }
    if (!m_changedNow.empty()) {
        m_lastBurstChange = now;
    }
    // The summary is shown at the start and at the end only. Changes in between are counted
    // without a new notice.
    if (starts) {
        ShowSummary(false);
    } else if (m_changedNow.empty() && now - m_lastBurstChange >= kBurstQuietMicros) {
        m_burst = false;
        ShowSummary(true);
    }
}

void NotifyFeature::TellAlarms(std::int64_t now) {
    bool summaryChanged = false;
    for (std::size_t index = 0; index < m_alarms.size(); ++index) {
        Alarm& alarm = m_alarms[index];
        if (alarm.changes == 0) {
            continue;
        }
        if (alarm.inSummary) {
            // Changed since the burst: it speaks for itself again.
            alarm.inSummary = false;
            summaryChanged = true;
        }
        // The count stays as it is while held, so the alarm is looked at again each tick and told
        // with its state at that time.
        if (!alarm.hold.Due(now)) {
            continue;
        }
        Notice notice;
        notice.summary = (alarm.active ? "Alarm: " : "Cleared: ") + alarm.name;
        notice.urgency = alarm.active ? Urgency::Critical : Urgency::Normal;
        notice.body = alarm.name;
        AddLine(notice.body, FromAgent());
        if (alarm.changes > 1) {
            AddLine(notice.body, "changed " + std::to_string(alarm.changes) + " times" +
                                     (alarm.hold.sent ? " since the last notice" : ""));
        }
        m_notifier->Show(PlaceOf(index), notice);
        alarm.shown = true;
        alarm.changes = 0;
        alarm.hold.Sent(now);
    }
    if (summaryChanged && m_summaryShown) {
        // Once none it names is active, the alarms' own notices say it all.
        const bool activeLeft =
            std::any_of(m_alarms.begin(), m_alarms.end(),
                        [](const Alarm& alarm) { return alarm.inSummary && alarm.active; });
        // The summary is shown again without the alarms that have left it, as long as one it still
        // covers is active.
        if (activeLeft) {
            ShowSummary(true);
        } else {
            m_notifier->Close(kSummaryPlace);
            m_summaryShown = false;
        }
    }
}

void NotifyFeature::ShowSummary(bool ended) {
    std::vector<const std::string*> active;
    std::size_t members = 0;
    for (const Alarm& alarm : m_alarms) {
        if (alarm.inSummary) {
            ++members;
            if (alarm.active) {
                active.push_back(&alarm.name);
            }
        }
    }
    Notice notice;
    notice.urgency = active.empty() ? Urgency::Normal : Urgency::Critical;
    if (!ended) {
        notice.summary = "Alarm burst: " + std::to_string(members) + " alarms changing";
        notice.body = active.empty() ? "None active now" : "Active now:\n" + NameLines(active);
    } else {
        // The closing headline depends on how many covered alarms are active: none, one (named in
        // the headline) or a number.
        notice.summary = active.empty() ? std::string("No alarm active after a burst")
                         : active.size() == 1
                             ? "Alarm after a burst: " + *active.front()
                             : std::to_string(active.size()) + " alarms active after a burst";
        notice.body = NameLines(active);
        AddLine(notice.body, std::to_string(m_burstChanges) + " changes in the burst");
    }
    AddLine(notice.body, FromAgent());
    m_notifier->Show(kSummaryPlace, notice);
    m_summaryShown = true;
}

void NotifyFeature::TellAgent(std::int64_t now) {
    const bool silent = m_answers.Silent();
    // Compares with what was last told, not with the last tick. If the agent answers at 4 s and
    // falls silent again at 8 s, both within the hold-down, nothing is shown.
    if (silent == m_agentSaidSilent) {
        return;
    }
    // Runs on each tick while the news waits, so a wait marks the hold-down as held back and
    // doubles the next one.
    m_agentHold.Changed(now);
    if (!m_agentHold.Due(now)) {
        return;
    }
    const std::string agent = m_target.empty() ? "The agent" : "The agent " + m_target;
    Notice notice;
    if (silent) {
        notice = {agent + " stopped answering", "No answer for two full rounds of polling.",
                  Urgency::Critical};
    } else {
        notice = {agent + " is answering again", "Answers came after the silence.",
                  Urgency::Normal};
    }
    m_notifier->Show(kAgentPlace, notice);
    m_agentSaidSilent = silent;
    m_agentHold.Sent(now);
}

void NotifyFeature::CloseAll() {
    // Must run before the lists are cleared, since places come from indexes and the next file's
    // alarms will use the same numbers. The agent's notice is left alone.
    for (std::size_t index = 0; index < m_alarms.size(); ++index) {
        if (m_alarms[index].shown) {
            m_notifier->Close(PlaceOf(index));
        }
    }
    if (m_summaryShown) {
        m_notifier->Close(kSummaryPlace);
    }
    m_alarms.clear();
    m_byOid.clear();
    m_changedNow.clear();
    m_burst = false;
    m_summaryShown = false;
}

std::string NotifyFeature::FromAgent() const {
    return m_target.empty() ? std::string() : "from the agent " + m_target;
}

} // namespace desk

// Desktop notifications (--notify) about alarms and about the agent. Each
// alarm has one notification of its own, shown when it becomes active and
// replaced by a "Cleared" notice when it clears; the agent has one that says
// it stopped answering (no answer for two full rounds of polling after
// answers had come) and then that it answers again.
//
// So that a flapping alarm or a storm of traps cannot become a storm of
// notifications: after a notice about an alarm the next one waits out a
// hold-down, which doubles while the alarm keeps changing during it (up to
// a limit) and starts short again once it has been quiet; and when one tick
// changes more than a few alarms, their notifications give way to a single
// summary, which at the end of the burst (a few seconds without a change)
// names the alarms that are active then.
#pragma once

#include "desk/Desk.h"
#include "desk/Notifier.h"
#include "record/AnswerWatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace desk {

class NotifyFeature final : public Feature {
public:
    static constexpr std::int64_t kHoldDownMicros = 10'000'000;
    static constexpr std::int64_t kLongestHoldDownMicros = 600'000'000;
    // An alarm quiet this long is flapping no more: its next change is told at once.
    static constexpr std::int64_t kCalmMicros = 60'000'000;
    static constexpr std::int64_t kBurstQuietMicros = 3'000'000;
    // More alarms than this changing in one tick make a burst.
    static constexpr std::size_t kBurstAlarms = 3;
    // Names listed in one notification; the rest are counted.
    static constexpr std::size_t kNamesShown = 5;

    // `clock`: microseconds on a clock that never goes back.
    explicit NotifyFeature(std::unique_ptr<Notifier> notifier,
                           std::function<std::int64_t()> clock = SteadyMicros);

    static std::int64_t SteadyMicros();

    void MibLoaded(const char* path, std::span<const MibItem> getItems,
                   std::span<const MibItem> trapItems) override;
    void ConnectStarted() override;
    void Connected(const BYTE (&target)[4]) override;
    void RequestSent(int row) override;
    void MessageTaken(const watch::MessageInfo& info) override;
    void TrapBindingRead(const watch::TrapBinding& binding) override;
    void TickDone() override;

private:
    // When the next notice of one place may go out.
    struct HoldDown {
        bool sent = false;
        std::int64_t sentAt = 0;
        std::int64_t length = kHoldDownMicros;
        bool heldBack = false; // something changed while it held
        std::int64_t changedAt = 0;
        bool Due(std::int64_t now) const { return !sent || now - sentAt >= length; }
        void Changed(std::int64_t now);
        void Sent(std::int64_t now);
    };

    struct Alarm {
        std::string name;
        bool active = false;
        std::uint64_t changes = 0; // sets and clears since its last notice
        bool shown = false;        // its own notification is on screen
        bool inSummary = false;    // the burst summary speaks for it
        HoldDown hold;
    };

    Alarm& AlarmFor(const watch::TrapBinding& binding);
    void TellAlarms(std::int64_t now);
    void TellBurst(std::int64_t now);
    void TellAgent(std::int64_t now);
    void ShowSummary(bool ended);
    void CloseAll();
    std::string FromAgent() const;
    static std::uint32_t PlaceOf(std::size_t alarm) {
        return kFirstAlarmPlace + static_cast<std::uint32_t>(alarm);
    }

    static constexpr std::uint32_t kSummaryPlace = 0;
    static constexpr std::uint32_t kAgentPlace = 1;
    static constexpr std::uint32_t kFirstAlarmPlace = 2;

    std::unique_ptr<Notifier> m_notifier;
    std::function<std::int64_t()> m_clock;
    record::AnswerWatch m_answers;
    std::string m_target;

    std::vector<Alarm> m_alarms; // in the order traps first named them
    std::unordered_map<std::string, std::size_t> m_byOid;
    std::vector<std::size_t> m_changedNow; // alarms changed in this tick

    bool m_burst = false;
    std::int64_t m_lastBurstChange = 0;
    std::uint64_t m_burstChanges = 0;
    bool m_summaryShown = false;

    bool m_agentSaidSilent = false; // the agent's notification says it stopped
    HoldDown m_agentHold;
};

} // namespace desk

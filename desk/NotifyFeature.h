// Desktop notifications (--notify): one when alarms become active, one when
// the agent stops answering (no answer for two full rounds of polling after
// answers had come). Alarms set within one tick go out as one notification,
// so a storm of traps cannot become a storm of notifications.
#pragma once

#include "desk/Desk.h"
#include "record/AnswerWatch.h"

#include <memory>
#include <string>
#include <vector>

namespace desk {

// Where notifications go. Never blocks and never fails visibly: a desktop
// without a notification service simply shows nothing.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void Notify(const std::string& summary, const std::string& body) = 0;
};

// The freedesktop.org notification service on the session bus.
std::unique_ptr<Notifier> MakeDesktopNotifier();

class NotifyFeature final : public Feature {
public:
    explicit NotifyFeature(std::unique_ptr<Notifier> notifier);

    void MibLoaded(const char* path, std::span<const MibItem> getItems,
                   std::span<const MibItem> trapItems) override;
    void ConnectStarted() override;
    void Connected(const BYTE (&target)[4]) override;
    void RequestSent(int row) override;
    void MessageTaken(const watch::MessageInfo& info) override;
    void TrapBindingRead(const watch::TrapBinding& binding) override;
    void TickDone() override;

private:
    std::unique_ptr<Notifier> m_notifier;
    record::AnswerWatch m_answers;
    std::string m_target;
    std::vector<std::string> m_raised; // alarms set in this tick, by name
};

} // namespace desk

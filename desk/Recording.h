// Keeps the history of the Data rows (history::Record) up to date with what
// the dialog does; the colour, tooltips and plots read it. Added to the desk
// before the features that read it, so it has been told first.
#pragma once

#include "desk/Desk.h"
#include "history/Record.h"

namespace desk {

class Recording final : public Feature {
public:
    explicit Recording(std::function<std::int64_t()> clock = history::SystemMicros)
        : m_record(std::move(clock)) {}

    const history::Record& Record() const { return m_record; }

    void MibLoaded(const char* path, std::span<const MibItem> getItems,
                   std::span<const MibItem> trapItems) override;
    void ConnectStarted() override;
    void RequestSent(int row) override;
    void MessageTaken(const watch::MessageInfo& info) override;
    void AnswerShown(int row, const smiVALUE& value, const char* text) override;
    void TickDone() override;

private:
    history::Record m_record;
};

} // namespace desk

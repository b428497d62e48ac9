// Several watchers behind one: each call goes to every watcher added, in the
// order they were added.
#pragma once

#include "watch/DialogWatcher.h"

#include <vector>

namespace watch {

class Watchers final : public DialogWatcher {
public:
    // Not owned; each must outlive this object's use by the dialog.
    void Add(DialogWatcher* watcher);

    void DialogReady(QWidget* dialog) override;
    void DialogClosing() override;
    void MibLoaded(const char* path, std::span<const MibItem> getItems,
                   std::span<const MibItem> trapItems) override;
    void ConnectStarted() override;
    void Connected(const BYTE (&target)[4]) override;
    void RequestSent(int row) override;
    void MessageTaken(const MessageInfo& info) override;
    void BindingRead(smiUINT32 position, const smiOID& name, const smiVALUE& value) override;
    void AnswerShown(int row, const smiVALUE& value, const char* text) override;
    void TrapBindingRead(const TrapBinding& binding) override;
    void MessageDone() override;
    void EventsChanged() override;
    void TickDone() override;

private:
    template <typename... Params, typename... Args>
    void Each(void (DialogWatcher::*call)(Params...), const Args&... args) {
        for (DialogWatcher* watcher : m_watchers) {
            (watcher->*call)(args...);
        }
    }

    std::vector<DialogWatcher*> m_watchers;
};

} // namespace watch

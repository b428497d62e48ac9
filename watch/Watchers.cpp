/*
 * Fans each dialog notification out to a list of watchers, so the dialog needs to hold only one
 * pointer. Every override passes its arguments unchanged to Each, which calls the same virtual
 * method on the stored watchers in turn, on the caller's thread.
 */
#include "watch/Watchers.h"

namespace watch {

// Null is ignored, and so is this object, which would otherwise call itself without end.
// Duplicates are kept and notified twice. Don't call this from inside a notification: push_back
// may reallocate the vector that Each is walking.
void Watchers::Add(DialogWatcher* watcher) {
    if (watcher != nullptr && watcher != this) {
        m_watchers.push_back(watcher);
    }
}

void Watchers::DialogReady(QWidget* dialog) {
    Each(&DialogWatcher::DialogReady, dialog);
}
void Watchers::DialogClosing() {
    Each(&DialogWatcher::DialogClosing);
}
void Watchers::MibLoaded(const char* path, std::span<const MibItem> getItems,
                         std::span<const MibItem> trapItems) {
    Each(&DialogWatcher::MibLoaded, path, getItems, trapItems);
}
void Watchers::ConnectStarted() {
    Each(&DialogWatcher::ConnectStarted);
}
void Watchers::Connected(const BYTE (&target)[4]) {
    // Each takes its arguments by const reference, so target stays a four-byte array here instead
    // of decaying to a pointer.
    Each(&DialogWatcher::Connected, target);
}
void Watchers::RequestSent(int row) {
    Each(&DialogWatcher::RequestSent, row);
}
void Watchers::MessageTaken(const MessageInfo& info) {
    Each(&DialogWatcher::MessageTaken, info);
}
void Watchers::BindingRead(smiUINT32 position, const smiOID& name, const smiVALUE& value) {
    Each(&DialogWatcher::BindingRead, position, name, value);
}
void Watchers::AnswerShown(int row, const smiVALUE& value, const char* text) {
    Each(&DialogWatcher::AnswerShown, row, value, text);
}
void Watchers::TrapBindingRead(const TrapBinding& binding) {
    Each(&DialogWatcher::TrapBindingRead, binding);
}
void Watchers::MessageDone() {
    Each(&DialogWatcher::MessageDone);
}
void Watchers::EventsChanged() {
    Each(&DialogWatcher::EventsChanged);
}
void Watchers::TickDone() {
    Each(&DialogWatcher::TickDone);
}

} // namespace watch

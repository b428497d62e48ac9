/*
 * Keeps a running byte total in step with the stored messages, so both limits are tested before
 * anything is kept.
 */
#include "platform/winsnmp/MessageQueue.h"

namespace winsnmp {

bool MessageQueue::push(Incoming&& message) {
    // bytes_ never exceeds byteBudget_, so this subtraction cannot wrap, whereas bytes_ plus a
    // huge weight could.
    if (items_.size() >= capacity_ || message.weight > byteBudget_ - bytes_) {
        return false;
    }
    bytes_ += message.weight;
    items_.push_back(std::move(message));
    return true;
}

void MessageQueue::pop() {
    if (!items_.empty()) {
        bytes_ -= items_.front().weight;
        items_.pop_front();
    }
}

} // namespace winsnmp

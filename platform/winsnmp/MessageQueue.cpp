#include "platform/winsnmp/MessageQueue.h"

namespace winsnmp {

MessageQueue::Lane& MessageQueue::laneOf(const Queued& message) {
    if (message.channel == Channel::Answer) {
        return answers_;
    }
    return message.pduType == SNMP_PDU_INFORM ? informs_ : traps_;
}

void MessageQueue::dropFront(Lane& lane) {
    const std::size_t weight = weightOf(lane.items.front());
    lane.bytes -= weight;
    bytes_ -= weight;
    lane.items.pop_front();
}

MessageQueue::PushResult MessageQueue::push(Queued&& message) {
    PushResult result;
    const std::size_t weight = weightOf(message);
    Lane& lane = laneOf(message);
    const bool trap = &lane == &traps_;
    // Nothing is put out for a newcomer that would not fit even then.
    const std::size_t room = byteBudget_ - bytes_ + answers_.bytes + (trap ? traps_.bytes : 0);
    if (weight > room) {
        return result;
    }
    while (weight > byteBudget_ - bytes_) {
        dropFront(!answers_.items.empty() ? answers_ : traps_); // traps only for a trap: see room
        ++result.putOut;
    }
    message.sequence = nextSequence_++;
    bytes_ += weight;
    lane.bytes += weight;
    lane.items.push_back(std::move(message));
    result.kept = true;
    return result;
}

Queued* MessageQueue::front() {
    Queued* oldest = nullptr;
    for (Lane* lane : {&answers_, &traps_, &informs_}) {
        if (!lane->items.empty() &&
            (oldest == nullptr || lane->items.front().sequence < oldest->sequence)) {
            oldest = &lane->items.front();
        }
    }
    return oldest;
}

bool MessageQueue::popFront(Queued& out) {
    Queued* oldest = front();
    if (oldest == nullptr) {
        return false;
    }
    Lane& lane = laneOf(*oldest);
    const std::size_t weight = weightOf(*oldest);
    out = std::move(*oldest);
    lane.items.pop_front();
    lane.bytes -= weight;
    bytes_ -= weight;
    return true;
}

void MessageQueue::putBack(Queued&& message) {
    Lane& lane = laneOf(message);
    const std::size_t weight = weightOf(message);
    lane.bytes += weight;
    bytes_ += weight;
    lane.items.push_front(std::move(message));
}

void MessageQueue::pop() {
    Queued* oldest = front();
    if (oldest != nullptr) {
        dropFront(laneOf(*oldest));
    }
}

} // namespace winsnmp

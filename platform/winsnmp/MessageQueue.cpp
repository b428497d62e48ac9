#include "platform/winsnmp/MessageQueue.h"

#include <algorithm>

namespace winsnmp {

MessageQueue::Lane& MessageQueue::LaneOf(const Queued& message) {
    if (message.channel == Channel::Answer) {
        return m_answers;
    }
    return message.pduType == SNMP_PDU_INFORM ? m_informs : m_traps;
}

void MessageQueue::DropFront(Lane& lane) {
    const std::size_t weight = WeightOf(lane.items.front());
    lane.bytes -= weight;
    m_bytes -= weight;
    lane.items.pop_front();
}

MessageQueue::PushResult MessageQueue::Push(Queued&& message) {
    PushResult result;
    const std::size_t weight = WeightOf(message);
    Lane& lane = LaneOf(message);
    const bool trap = &lane == &m_traps;
    // Nothing is put out for a newcomer that would not fit even then.
    const std::size_t room = m_byteBudget - m_bytes + m_answers.bytes + (trap ? m_traps.bytes : 0);
    if (weight > room) {
        return result;
    }
    while (weight > m_byteBudget - m_bytes) {
        DropFront(!m_answers.items.empty() ? m_answers
                                           : m_traps); // traps only for a trap: see room
        ++result.putOut;
    }
    message.sequence = m_nextSequence++;
    m_bytes += weight;
    m_peakBytes = std::max(m_peakBytes, m_bytes);
    lane.bytes += weight;
    lane.items.push_back(std::move(message));
    result.kept = true;
    return result;
}

Queued* MessageQueue::Front() {
    Queued* oldest = nullptr;
    for (Lane* lane : {&m_answers, &m_traps, &m_informs}) {
        if (!lane->items.empty() &&
            (oldest == nullptr || lane->items.front().sequence < oldest->sequence)) {
            oldest = &lane->items.front();
        }
    }
    return oldest;
}

bool MessageQueue::PopFront(Queued& out) {
    Queued* oldest = Front();
    if (oldest == nullptr) {
        return false;
    }
    Lane& lane = LaneOf(*oldest);
    const std::size_t weight = WeightOf(*oldest);
    out = std::move(*oldest);
    lane.items.pop_front();
    lane.bytes -= weight;
    m_bytes -= weight;
    return true;
}

void MessageQueue::PutBack(Queued&& message) {
    Lane& lane = LaneOf(message);
    const std::size_t weight = WeightOf(message);
    lane.bytes += weight;
    m_bytes += weight;
    lane.items.push_front(std::move(message));
}

void MessageQueue::Pop() {
    Queued* oldest = Front();
    if (oldest != nullptr) {
        DropFront(LaneOf(*oldest));
    }
}

} // namespace winsnmp

// The bounded queue of accepted messages of one session. Not locked by
// itself: the session's transport guards it.
#pragma once

#include "platform/winsnmp/Intake.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace winsnmp {

struct Incoming {
    Channel channel = Channel::Answer;
    Endpoint from;
    Endpoint to;
    Message message;
    std::size_t weight = 0;         // datagram bytes, for the byte budget
    std::int64_t arrivalMicros = 0; // system clock, when the receive thread judged it
};

class MessageQueue {
public:
    static constexpr std::size_t kCapacity = 1024;
    // Decoded messages take a few times their datagram's size; this keeps a
    // queue of the largest datagrams within tens of megabytes.
    static constexpr std::size_t kByteBudget = 4u << 20;

    explicit MessageQueue(std::size_t capacity = kCapacity, std::size_t byteBudget = kByteBudget)
        : capacity_(capacity), byteBudget_(byteBudget) {}

    // False (and nothing kept) when the queue is full: the newest is dropped.
    bool push(Incoming&& message);
    Incoming* front() { return items_.empty() ? nullptr : &items_.front(); }
    void pop();
    std::size_t size() const { return items_.size(); }

    template <typename Pred> std::size_t removeIf(Pred pred) {
        std::size_t removed = 0;
        for (auto it = items_.begin(); it != items_.end();) {
            if (pred(*it)) {
                bytes_ -= it->weight;
                it = items_.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

private:
    std::size_t capacity_;
    std::size_t byteBudget_;
    std::size_t bytes_ = 0;
    std::deque<Incoming> items_;
};

} // namespace winsnmp

// Tells when the agent stops answering: after answers had come since
// Connect, two full rounds of polling (twice as many requests as the MIB
// file has GET items) went without one answer. A request counts only once
// its answer is overdue: the request just sent has had no chance to be
// answered yet, so it is counted when the next one goes out (that tick has
// taken every waiting message first). Told once; an answer starts the watch
// again.
#pragma once

#include <cstdint>

namespace record {

class AnswerWatch {
public:
    // Connect was pressed: nothing has been answered yet.
    void Connected();
    // A MIB file with `items` GET items was loaded; the rounds start again.
    void Loaded(int items);
    void RequestSent();
    void AnswerTaken();

    // True once when the agent has just stopped answering.
    bool TakeStopped();
    bool Silent() const { return m_silent; }

private:
    int m_items = 0;
    bool m_answered = false;
    bool m_silent = false;
    bool m_told = true;
    bool m_pending = false;      // the last request sent, whose answer may still come
    std::uint64_t m_overdue = 0; // requests before it, all unanswered since the last answer
};

} // namespace record

/*
 * Counts requests overtaken by the next one without an answer, and holds one notice until
 * TakeStopped collects it.
 */
#include "record/AnswerWatch.h"

namespace record {

void AnswerWatch::Connected() {
    m_answered = false;
    m_silent = false;
    m_told = true;
    m_pending = false;
    m_overdue = 0;
}

void AnswerWatch::Loaded(int items) {
    m_items = items > 0 ? items : 0;
    m_pending = false;
    m_overdue = 0;
}

void AnswerWatch::RequestSent() {
    if (m_pending) {
        ++m_overdue;
    }
    m_pending = true;
    // With 3 items, the seventh unanswered request brings m_overdue to 6 and trips this; m_silent
    // then blocks a second notice.
    if (m_answered && !m_silent && m_items > 0 &&
        m_overdue >= 2 * static_cast<std::uint64_t>(m_items)) {
        m_silent = true;
        m_told = false;
    }
}

void AnswerWatch::AnswerTaken() {
    m_answered = true;
    m_silent = false;
    m_told = true;
    m_pending = false;
    m_overdue = 0;
}

bool AnswerWatch::TakeStopped() {
    if (m_told) {
        return false;
    }
    m_told = true;
    return true;
}

} // namespace record

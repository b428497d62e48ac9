// When the agent has stopped answering: two full rounds of requests without
// an answer, after answers had come; told once until answers come again.
#include "record/AnswerWatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Steps: 'c' Connect, 'l' a load of 2 GET items, 'L' a load of none, 'r' a
// request sent, 'a' an answer taken. Returns one letter per step: 's' where
// the watch tells of a stop, '.' elsewhere.
std::string Watch(const std::string& steps) {
    record::AnswerWatch watch;
    std::string told;
    for (const char step : steps) {
        switch (step) {
        case 'c':
            watch.Connected();
            break;
        case 'l':
            watch.Loaded(2);
            break;
        case 'L':
            watch.Loaded(0);
            break;
        case 'r':
            watch.RequestSent();
            break;
        case 'a':
            watch.AnswerTaken();
            break;
        default:
            break;
        }
        told += watch.TakeStopped() ? 's' : '.';
    }
    return told;
}

TEST(AnswerWatch, TwoRoundsWithoutAnAnswerAfterAnswers) {
    const struct {
        const char* steps;
        const char* told;
    } cases[] = {
        {"lcrrrrrrrr", ".........."},       // never answered: nothing to miss
        {"lcrarrrr", ".......s"},           // four requests (two rounds of two) unanswered
        {"lcrarrrrrrrr", ".......s...."},   // told once only
        {"lcrarrrrarrrr", ".......s....s"}, // an answer starts the watch again
        {"lcrarrrarrrr", "...........s"},   // an answer in time
        {"lcrarrrcrrrr", "............"},   // Connect forgets the answers
        {"lcrarrlrrrr", "..........s"},     // a load starts the rounds again
        {"Lcrarrrrrr", ".........."},       // no items: no rounds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(Watch(c.steps), c.told);
    }
}

} // namespace

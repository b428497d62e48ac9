// When the agent has stopped answering: two full rounds of requests whose
// answers are overdue, after answers had come; told once until answers come
// again. The request just sent is not overdue yet.
#include "record/AnswerWatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Steps: 'c' Connect, 'l' a load of 2 GET items, 'o' of one, 'L' of none, 'r' a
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
        case 'o':
            watch.Loaded(1);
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
        {"lcrrrrrrrr", ".........."},           // never answered: nothing to miss
        {"lcrarrrr", "........"},               // the fourth request is just out: not yet
        {"lcrarrrrr", "........s"},             // four overdue (two rounds of two)
        {"lcrarrrrrrrr", "........s..."},       // told once only
        {"lcrarrrrrarrrrr", "........s.....s"}, // an answer starts the watch again
        {"lcrarrrrarrrrr", ".............s"},   // an answer in time
        {"lcrarrrrcrrrrr", ".............."},   // Connect forgets the answers
        {"lcrarrrlrrrrr", "............s"},     // a load starts the rounds again
        {"Lcrarrrrrr", ".........."},           // no items: no rounds
        {"ocrarr", "......"},                   // one item: a single lost answer is not two rounds
        {"ocrarrr", "......s"},                 // two lost answers are
        {"ocrararararar", "............."},     // every answer in time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(Watch(c.steps), c.told);
    }
}

} // namespace

// The staleness clock: every row stale after Load or Connect until its first
// answer; stale again once two full rounds (2 × rows ticks) went by without one.
#include "history/Staleness.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct StaleCase {
    const char* name;
    int rows;
    // "R" restart, "aN" answer for row N, "t" one tick, "tN" N ticks.
    const char* steps;
    std::string stale;             // per row after the steps: S stale, F fresh
    std::vector<int> turnedAtLast; // rows the last tick turned stale
};

TEST(StalenessTest, TwoFullRoundsWithoutAnAnswer) {
    const std::vector<StaleCase> cases = {
        {"every row is stale after a restart", 3, "R", "SSS", {}},
        {"an answer makes its row fresh", 3, "R a1", "SFS", {}},
        {"one row: fresh after two silent ticks", 1, "R a0 t t", "F", {}},
        {"one row: stale at the third silent tick", 1, "R a0 t t t", "S", {0}},
        {"one row answered every tick stays fresh", 1, "R a0 t a0 t a0 t a0 t", "F", {}},
        {"three rows: fresh after six ticks", 3, "R a0 t6", "FSS", {}},
        {"three rows: stale at the seventh", 3, "R a0 t7", "SSS", {0}},
        {"answered again in time stays fresh", 2, "R a0 t3 a0 t4", "FS", {}},
        {"rows turn stale in the tick their limit passes", 2, "R a0 t a1 t4", "SF", {0}},
        {"both in the same tick", 2, "R a0 a1 t5", "SS", {0, 1}},
        {"a restart makes fresh rows stale", 2, "R a0 a1 t R", "SS", {}},
        {"the first answer after a restart counts from then", 2, "R a0 t9 R t9 a1 t4", "SF", {}},
        {"an answer for a row out of range changes nothing", 2, "R a2 a-1", "SS", {}},
        {"no rows", 0, "R t3", "", {}},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        history::Staleness staleness;
        std::vector<int> turned;
        std::istringstream steps(c.steps);
        std::string step;
        while (steps >> step) {
            if (step == "R") {
                staleness.Restart(c.rows);
            } else if (step[0] == 'a') {
                staleness.Answered(std::stoi(step.substr(1)));
            } else {
                const int ticks = step.size() > 1 ? std::stoi(step.substr(1)) : 1;
                for (int i = 0; i < ticks; ++i) {
                    staleness.Tick(turned);
                }
            }
        }
        std::string stale;
        for (int row = 0; row < staleness.Rows(); ++row) {
            stale += staleness.Stale(row) ? 'S' : 'F';
        }
        EXPECT_EQ(stale, c.stale);
        EXPECT_EQ(turned, c.turnedAtLast);
    }
}

} // namespace

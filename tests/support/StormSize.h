// How many traps the storm tests send in one burst: `usual`, unless the
// environment variable AGENTMON_STORM_TRAPS names another number (from 1).
// scripts/test-valgrind sets a smaller one, where every trap costs fifty
// times as much and a full burst would prove nothing more.
#pragma once

#include <cstdlib>

inline int StormTraps(int usual) {
    const char* text = std::getenv("AGENTMON_STORM_TRAPS");
    const int asked = text != nullptr ? std::atoi(text) : 0;
    return asked > 0 ? asked : usual;
}

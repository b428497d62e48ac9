// How many traps the storm tests send in one burst, and whether they hold it
// to its time limits. scripts/test-valgrind sets AGENTMON_STORM_TRAPS to a
// smaller burst: under memcheck every trap costs some fifty times as much,
// and a full burst would prove nothing more.
#pragma once

#include <cstdlib>

// `usual`, unless AGENTMON_STORM_TRAPS names another number (from 1).
inline int StormTraps(int usual) {
    const char* text = std::getenv("AGENTMON_STORM_TRAPS");
    const int asked = text != nullptr ? std::atoi(text) : 0;
    return asked > 0 ? asked : usual;
}

// Times are held in an ordinary build only: the sanitizers and valgrind (the
// run that names the burst's size) make each trap tens of times slower, so
// there the tests print what they saw.
inline bool StormTimed() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#endif
#endif
    return std::getenv("AGENTMON_STORM_TRAPS") == nullptr;
}

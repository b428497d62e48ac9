// One load judged as a whole: the boxes, the tables against the oracle, the
// event table emptied, and no descriptor left behind. A verdict is "" when the
// store ended up exactly as it should, else the first thing that is wrong.
#pragma once

#include "tests/support/BoxRecorder.h"
#include "tests/support/MibOracle.h"
#include "tests/support/MibSamples.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

inline int OpenDescriptorCount() {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

// An event the load has to empty; the trap's OID is one of the worked example's.
constexpr const char* kPrimedEvent = "1.3.6.1.6.3.1.1.5.1";

// Puts the worked example into the store and activates one of its events. The
// file is written once, so a process that gave up root can still prime.
inline bool Prime(CMibConfig& config, const TempDir& dir) {
    std::string path = dir.Path() + "/prime.csv";
    if (!std::filesystem::exists(path)) {
        path = dir.Write("prime.csv", kWorkedExample);
    }
    BoxRecorder quiet;
    config.Load(path.c_str());
    return quiet.Boxes().empty() && config.AddEvent(kPrimedEvent) && config.GetEventCount() == 1;
}

struct Observed {
    std::vector<std::string> boxes;
    int descriptorsLeft = 0;
};

// `whileOpen` runs inside each box, with the box's number from 0. Counting the
// descriptors costs more than a small load; callers of many loads count once.
inline Observed LoadObserved(CMibConfig& config, const std::string& path,
                             const std::function<void(int)>& whileOpen = {},
                             bool countDescriptors = true) {
    Observed seen;
    const int before = countDescriptors ? OpenDescriptorCount() : 0;
    int shown = 0;
    {
        BoxRecorder recorder([&](const char*) {
            if (whileOpen) {
                whileOpen(shown);
            }
            ++shown;
        });
        config.Load(path.c_str());
        seen.boxes = recorder.Texts();
    }
    seen.descriptorsLeft = countDescriptors ? OpenDescriptorCount() - before : 0;
    return seen;
}

inline std::string JoinBoxes(const std::vector<std::string>& boxes) {
    std::string text = "[";
    for (const std::string& box : boxes) {
        text += (text.size() > 1 ? " | " : "") + box;
    }
    return text + "]";
}

// The file was opened: boxes and tables as the oracle read them, events emptied.
inline std::string JudgeLoaded(CMibConfig& config, const Observed& seen,
                               const OracleResult& expected) {
    if (seen.boxes != expected.boxes) {
        return "boxes " + JoinBoxes(seen.boxes) + ", expected " + JoinBoxes(expected.boxes);
    }
    if (std::string diff = CompareWithOracle(config, expected); !diff.empty()) {
        return diff;
    }
    if (config.GetEventCount() != 0) {
        return "the event table was not emptied";
    }
    if (seen.descriptorsLeft != 0) {
        return "a descriptor was left open";
    }
    return {};
}

// The file could not be opened: one box, and the primed store exactly as it was.
inline std::string JudgeRefused(CMibConfig& config, const Observed& seen, const std::string& path) {
    const std::vector<std::string> box = {"Cann't open config file " + path};
    if (seen.boxes != box) {
        return "boxes " + JoinBoxes(seen.boxes) + ", expected " + JoinBoxes(box);
    }
    OracleResult previous = ReadMibOracle(kWorkedExample);
    previous.boxes = box;
    if (std::string diff = CompareWithOracle(config, previous); !diff.empty()) {
        return "the previous load was changed: " + diff;
    }
    if (config.GetEventCount() != 1) {
        return "the event table changed";
    }
    if (seen.descriptorsLeft != 0) {
        return "a descriptor was left open";
    }
    return {};
}

/*
 * Puts the drop counters into one sentence, the accepted count first and then each reason with its
 * number, zeros included.
 */
#include "record/Refused.h"

namespace record {

std::string RefusedText(const SnmpDropCounters& c) {
    // Pairs the words with their counter, and the order here is the order in the text. A new
    // counter needs its own row to show up.
    const struct {
        const char* reason;
        std::uint64_t count;
    } reasons[] = {
        {"wrong community", c.badCommunity}, {"foreign source", c.strangers},
        {"malformed", c.malformed},          {"unsupported version", c.unsupported},
        {"unexpected", c.unexpected},        {"queue full", c.queueFull},
    };
    std::string text = "Accepted " + std::to_string(c.accepted) + "; refused:";
    bool first = true;
    for (const auto& r : reasons) {
        text += first ? " " : ", ";
        text += r.reason;
        text += ' ';
        text += std::to_string(r.count);
        first = false;
    }
    return text;
}

} // namespace record

// The Data list at a glance, as the program adds it to the desk: the record
// of every row's answers first, then the stale colour, the tooltips, the
// lists' copy and export actions (with Ctrl+O for Load) and the value history.
#pragma once

#include "desk/Desk.h"
#include "history/Record.h"

#include <cstdint>
#include <functional>

namespace desk {

class History;
class Tooltips;

struct Glance {
    const history::Record* record = nullptr;
    Tooltips* tooltips = nullptr;
    History* history = nullptr;
};

Glance AddGlance(Desk& desk, std::function<std::int64_t()> clock = history::SystemMicros);

} // namespace desk

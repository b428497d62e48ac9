// The Data list's features, as the program adds them: the stale colour, the
// tooltips, the lists' copy and export actions (with Ctrl+O for Load) and the
// value history. Each reads the desk's row history.
#pragma once

#include "desk/Desk.h"

namespace desk {

class History;
class ListActions;
class Tooltips;

struct DataListFeatures {
    Tooltips* tooltips = nullptr;
    History* history = nullptr;
    ListActions* listActions = nullptr;
};

DataListFeatures AddDataListFeatures(Desk& desk);

} // namespace desk

/*
 * Builds the Data list's features over the desk's own row history and hands each to the desk,
 * which owns them. The returned plain pointers are taken before the move and stay valid as long as
 * the desk.
 */
#include "desk/DataListFeatures.h"

#include "desk/History.h"
#include "desk/ListActions.h"
#include "desk/StaleRows.h"
#include "desk/Tooltips.h"

namespace desk {

DataListFeatures AddDataListFeatures(Desk& desk) {
    DataListFeatures features;
    desk.Add(std::make_unique<StaleRows>(desk.Rows()));
    auto tooltips = std::make_unique<Tooltips>(desk.Rows());
    features.tooltips = tooltips.get();
    desk.Add(std::move(tooltips));
    auto actions = std::make_unique<ListActions>(desk.Rows());
    features.listActions = actions.get();
    desk.Add(std::move(actions));
    auto history = std::make_unique<History>(desk.Rows());
    features.history = history.get();
    desk.Add(std::move(history));
    return features;
}

} // namespace desk

/*
 * Assembles the Data list's features around one shared record. Recording owns the record and the
 * desk owns Recording, so the record pointer handed to the features and returned in Glance is good
 * while the desk lives.
 */
#include "desk/Glance.h"

#include "desk/History.h"
#include "desk/ListActions.h"
#include "desk/Recording.h"
#include "desk/StaleRows.h"
#include "desk/Tooltips.h"

namespace desk {

Glance AddGlance(Desk& desk, std::function<std::int64_t()> clock) {
    Glance glance;
    // The record first: the features after it read what it was just told.
    auto recording = std::make_unique<Recording>(std::move(clock));
    // Taken before the move, which leaves the local pointer empty.
    glance.record = &recording->Record();
    desk.Add(std::move(recording));
    desk.Add(std::make_unique<StaleRows>(*glance.record));
    auto tooltips = std::make_unique<Tooltips>(*glance.record);
    glance.tooltips = tooltips.get();
    desk.Add(std::move(tooltips));
    desk.Add(std::make_unique<ListActions>());
    auto history = std::make_unique<History>(*glance.record);
    glance.history = history.get();
    desk.Add(std::move(history));
    return glance;
}

} // namespace desk

// One slot of the active-event table; slots are chained by index, -1 ends a list.
#pragma once

struct EventSlot {
    char oid[128];
    char name[128];
    int next;
};

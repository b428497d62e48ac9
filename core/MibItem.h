// One configured item of the MIB file, as the store keeps it and as the
// windows beside the dialog are told of it.
#pragma once

#include "platform/Types.h"

struct MibItem {
    char oid[128];  // dotted-decimal text exactly as written in the file
    char name[128]; // display name
    WORD scale;     // divisor for integer answers; 0 and 1 mean "as is"
    char unit[128]; // unit text for the Data list
};

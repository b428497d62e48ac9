// What the command line can change about the dialog's start.
#pragma once

#include "platform/Types.h"

#include <string>

namespace watch {
class DialogWatcher;
}

struct StartupOptions {
    BYTE target[4] = {192, 168, 254, 100}; // the address put into the target field
    std::string mibPath;                   // loaded at start as if chosen with Load
    std::string mibLabel; // shown for it in the MIB file field (the full path); empty: mibPath
    // Told what happens in the dialog (not owned; outlives the dialog). None:
    // nothing beyond the dialog itself.
    watch::DialogWatcher* watcher = nullptr;
};

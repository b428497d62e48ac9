// Memory the process freed, given back to the system.
#pragma once

namespace winsnmp {

// glibc keeps freed memory for the process (each thread's arena grows to
// what it once held); this returns what is free at the top of each arena and
// every whole free page inside it. Costs a walk of the free lists. Does
// nothing where the allocator has no such call.
void GiveBackFreeMemory();

} // namespace winsnmp

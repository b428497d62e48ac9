// The SMI's name of each syntax code a value can carry, shared by every
// place that says what a value is (the trap log's file, the Data list's
// tooltip, the history window).
#pragma once

#include "platform/winsnmp/WinSnmp.h"

// "Counter32" for SNMP_SYNTAX_CNTR32 and so on; nullptr for a code that no
// SMI has, which each caller names in its own way.
const char* SmiSyntaxName(smiUINT32 syntax);

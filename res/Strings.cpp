/*
 * Supplies the application title, identical to the dialog's caption, trailing space included.
 */
#include "res/ResourceModule.h"

const char* AgentmonAppTitle() {
    return "Tarvik VELMAR SNMP Protocol test ";
}

/*
 * Gathers the dialog, icon and title into one module, built on the first call; static storage
 * keeps the returned reference valid.
 */
#include "res/ResourceModule.h"

#include "res/Icon.h"

const ResourceModule& AgentmonResourceModule() {
    static const DialogTemplate dialogs[] = {AgentmonDialogTemplate()};
    static const IconResource icons[] = {{IDI_MAIN_ICON, AgentmonMainIconImages()}};
    static const StringResource strings[] = {{AFX_IDS_APP_TITLE, AgentmonAppTitle()}};
    static const ResourceModule module = {dialogs, icons, strings};
    return module;
}

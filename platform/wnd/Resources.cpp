/*
 * Looks up dialog templates, icons and strings by identifier in the one registered module,
 * scanning each table from the front, so the first of duplicate identifiers wins. Before a module
 * is set, a lookup gives null, just as for an unknown identifier.
 */
#include "platform/wnd/Resources.h"

namespace {

const ResourceModule*& Module() {
    static const ResourceModule* module = nullptr;
    return module;
}

} // namespace

void AfxSetResourceModule(const ResourceModule* module) {
    // Only the pointer is kept, so the module must stay alive while lookups can run.
    Module() = module;
}

const DialogTemplate* AfxFindDialogTemplate(UINT id) {
    if (!Module()) {
        return nullptr;
    }
    for (const DialogTemplate& dialog : Module()->dialogs) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

const IconResource* AfxFindIconResource(UINT id) {
    if (!Module()) {
        return nullptr;
    }
    for (const IconResource& icon : Module()->icons) {
        if (icon.id == id) {
            return &icon;
        }
    }
    return nullptr;
}

const char* AfxLoadString(UINT id) {
    if (!Module()) {
        return nullptr;
    }
    for (const StringResource& string : Module()->strings) {
        if (string.id == id) {
            return string.text;
        }
    }
    return nullptr;
}

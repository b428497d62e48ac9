// The program's resources: dialog template, icon, title string and version
// record. Every resource is of language 0x0804; the texts are English.
#pragma once

#include "platform/wnd/Resources.h"
#include "res/Resource.h"

// What the windows layer loads dialogs, icons and strings from.
const ResourceModule& AgentmonResourceModule();

// Dialog template 102.
const DialogTemplate& AgentmonDialogTemplate();

// String 57344: the application title, also the caption of every box.
const char* AgentmonAppTitle();

constexpr unsigned kResourceLanguage = 0x0804;

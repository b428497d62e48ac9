// The real modal boxes: Qt's message box and file dialog. Both run a nested
// event loop, so timers keep ticking while the operator reads or chooses.
#pragma once

#include "platform/wnd/FileDialog.h"

#include <QString>

// Shows a message box captioned with the application title and owned by the
// main window: the icon from the type, a single OK button. Returns IDOK.
int AfxPresentQtMessageBox(const char* text, UINT type);
int AfxPresentQtFileDialog(const FileDialogRequest& request, std::string& path);

// Makes AfxMessageBox show the Qt box.
void AfxInstallQtMessageBox();

// A box text as Qt shows it: the line breaks of the box (CR LF, or a lone CR
// or LF) become line feeds; the bytes are read as UTF-8.
QString AfxMessageBoxDisplayText(const char* text);
// The name filter Qt shows for a filter entry: its text when that already
// ends with the patterns in brackets, else the text followed by them.
QString AfxQtNameFilter(const FileFilterEntry& entry);

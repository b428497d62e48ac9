// The program's modal message box. Code calls AfxMessageBox; what actually
// shows the text is a presenter: by default a line on standard error, the Qt
// layer installs a real modal box, and tests install one that records texts.
#pragma once

#include "platform/Types.h"

#include <functional>

// The box is modal: the presenter returns only once the operator dismissed it
// (and may run a nested event loop meanwhile). Returns the button pressed.
using MessageBoxPresenter = std::function<int(const char* text, UINT type)>;

int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

// Installs a presenter and returns the previous one (so a test can restore it).
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

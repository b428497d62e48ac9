// Where a window the desk opens appears: beside the dialog (right of it, or
// left where the right has no room), a little further down and right for
// each one already open, and always whole on the dialog's screen.
#pragma once

class QWidget;

namespace desk {

// `cascade`: how many such windows are open already.
void PlaceBeside(QWidget& window, const QWidget& dialog, int cascade);

} // namespace desk

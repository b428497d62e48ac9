// The windows the desk opens beside the dialog (the trap log, a value
// history, ...) are top-level widgets, which assistive technology would
// present as a bare pane with no name. Each is made a real window here: a
// window role whose name is its title (kept in step when the title changes),
// and closing it never ends the program. Every such window calls this in its
// constructor, before it is first shown.
#pragma once

#include <QString>

class QWidget;

namespace desk {

void MakeToolWindow(QWidget& window, const QString& title);

} // namespace desk

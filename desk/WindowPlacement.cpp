/*
 * Sizes and moves a window so that it stands beside the dialog, frame included. The size is cut to
 * the screen first, a side is chosen next, then the cascade offset is added, and the clamp comes
 * last so that no offset can push the window off the screen.
 */
#include "desk/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace desk {

namespace {

constexpr int kGap = 8;
constexpr int kCascadeStep = 24;
constexpr int kCascadeSteps = 8;

} // namespace

void PlaceBeside(QWidget& window, const QWidget& dialog, int cascade) {
    const QScreen* screen = dialog.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QRect beside = dialog.frameGeometry();
    // The window's frame is not there before it is shown: take the dialog's
    // decorations for its own.
    const QSize frame = dialog.frameGeometry().size() - dialog.size();
    const QSize size = (window.size() + frame).boundedTo(area.size());
    window.resize(size - frame);
    // QRect's right() is the last pixel inside, hence the + 1. With a dialog from x 1000 to 1499
    // and a window 600 wide, x is 1508; on a screen 1920 wide that would end at 2108, so the left
    // side gives 1000 - 8 - 600 = 392.
    QPoint at(beside.right() + 1 + kGap, beside.top());
    if (at.x() + size.width() > area.right() + 1) {
        at.setX(beside.left() - kGap - size.width());
    }
    const int step = kCascadeStep * (cascade % kCascadeSteps);
    at += QPoint(step, step);
    at.setX(std::clamp(at.x(), area.left(), area.right() + 1 - size.width()));
    at.setY(std::clamp(at.y(), area.top(), area.bottom() + 1 - size.height()));
    window.move(at);
}

} // namespace desk

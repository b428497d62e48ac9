/*
 * Derives base units from a font's pixel metrics and uses them to scale template coordinates,
 * dividing by 4 across and by 8 down.
 */
#include "platform/wnd/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

namespace {

// a * b / c rounded half away from zero, as the classic MulDiv.
int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return 0;
    }
    // The product is formed in 64 bits, so two large int factors cannot overflow it.
    long long product = static_cast<long long>(a) * b;
    long long divisor = c;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Half the divisor is added to the magnitude: 5 * 6 / 4 is 7.5 and gives 8, and -5 gives -8.
    const long long quotient =
        product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
    return static_cast<int>(quotient);
}

} // namespace

DialogBaseUnits AfxDialogBaseUnitsFromMetrics(int alphabetWidth, int height) {
    // Dividing by 26 and then halving with 1 added rounds the average of 52 letters: 390 pixels
    // give 15, then 16 / 2 = 8.
    return {(alphabetWidth / 26 + 1) / 2, height};
}

DialogBaseUnits AfxDialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return AfxDialogBaseUnitsFromMetrics(width, metrics.height());
}

int AfxDluToPixelsX(int dlu, DialogBaseUnits units) {
    return MulDiv(dlu, units.cx, 4);
}

int AfxDluToPixelsY(int dlu, DialogBaseUnits units) {
    return MulDiv(dlu, units.cy, 8);
}

CRect AfxMapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits units) {
    CRect rect;
    rect.left = AfxDluToPixelsX(x, units);
    rect.top = AfxDluToPixelsY(y, units);
    // Sizes are converted on their own, as the dialog manager does.
    rect.right = rect.left + AfxDluToPixelsX(cx, units);
    // With a base height of 12, y 1 and cy 1 each round from 1.5 to 2, so bottom is 4.
    rect.bottom = rect.top + AfxDluToPixelsY(cy, units);
    return rect;
}

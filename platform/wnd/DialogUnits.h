// Dialog units: a horizontal unit is a quarter of the dialog font's average
// character width, a vertical unit an eighth of its height, so a template
// keeps its proportions whatever font it is shown with.
#pragma once

#include "platform/wnd/AfxTypes.h"

class QFont;

struct DialogBaseUnits {
    int cx = 0; // average character width in pixels
    int cy = 0; // character height in pixels
};

// The base units of a font, measured the classic way: the width of the 52
// letters A-Z a-z averaged and rounded, and the font's line height.
DialogBaseUnits AfxDialogBaseUnits(const QFont& font);
DialogBaseUnits AfxDialogBaseUnitsFromMetrics(int alphabetWidth, int height);

// Dialog units to pixels, rounding to the nearest pixel.
int AfxDluToPixelsX(int dlu, DialogBaseUnits units);
int AfxDluToPixelsY(int dlu, DialogBaseUnits units);
CRect AfxMapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits units);

// Icons: the images of an icon resource, shared and owned by a cache.
#pragma once

#include "platform/wnd/AfxTypes.h"

#include <QIcon>
#include <QImage>

#include <vector>

struct AfxIconData {
    UINT id = 0;
    std::vector<QImage> images; // one per size
};

// Loads an icon of the resource module (once; later calls share it). Null if absent.
HICON AfxLoadIconResource(UINT id);
// The image of an icon nearest to a size (null image if none).
QImage AfxIconImage(HICON icon, int size);
// One Qt icon with the images of a large and a small icon.
QIcon AfxCombineIcons(HICON big, HICON small);

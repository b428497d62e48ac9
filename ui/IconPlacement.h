// Where the minimised dialog draws its icon: centred in the client area,
// each offset (client - icon + 1) / 2 truncated toward zero.
#pragma once

#include "platform/wnd/AfxTypes.h"

CPoint CenteredIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight);

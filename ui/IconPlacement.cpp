/*
 * Halves the spare space on each axis.
 */
#include "ui/IconPlacement.h"

CPoint CenteredIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
    // The +1 rounds an odd gap up: 5 spare pixels give 3.
    return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

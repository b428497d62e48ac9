// The control that has the focus, named as its resource (a field of the
// address control counts as the control); "" when none has.
#pragma once

#include "platform/wnd/IPAddressCtrl.h"

#include <QApplication>
#include <QString>
#include <QWidget>

inline QString FocusedControl() {
    QWidget* focus = QApplication::focusWidget();
    while (focus && focus->objectName().isEmpty()) {
        focus = focus->parentWidget();
    }
    if (focus && dynamic_cast<AfxIpAddressWidget*>(focus->parentWidget())) {
        focus = focus->parentWidget();
    }
    return focus ? focus->objectName() : QString();
}

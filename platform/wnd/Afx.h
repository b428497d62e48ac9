// Everything of the windows layer that the program's code uses.
#pragma once

#include "platform/Types.h"
#include "platform/base/AfxMessageBox.h"
#include "platform/wnd/AfxTypes.h"
#include "platform/wnd/Dialog.h"
#include "platform/wnd/FileDialog.h"
#include "platform/wnd/IPAddressCtrl.h"
#include "platform/wnd/ListCtrl.h"
#include "platform/wnd/MessageMap.h"
#include "platform/wnd/PaintDC.h"
#include "platform/wnd/String.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/Wnd.h"

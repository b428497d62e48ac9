#include "platform/wnd/PaintDC.h"

#include "platform/wnd/Icon.h"
#include "platform/wnd/Wnd.h"

#include <QPainter>

CPaintDC::CPaintDC(CWnd* window) {
    // Qt paints a widget only from its paint event; elsewhere there is
    // nothing to paint on and the drawing calls do nothing.
    if (QWidget* target = window ? window->PaintTarget() : nullptr) {
        m_painter = std::make_unique<QPainter>(target);
        m_context.painter = m_painter.get();
    }
}

CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
    if (!m_painter || !icon) {
        return FALSE;
    }
    const QImage image = AfxIconImage(icon, GetSystemMetrics(SM_CXICON));
    m_painter->drawImage(x, y, image);
    return TRUE;
}

QPainter* AfxPainterOf(HDC dc) {
    return dc ? dc->painter : nullptr;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

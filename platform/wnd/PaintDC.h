// Painting: a paint context opened on a window during its paint pass.
#pragma once

#include "platform/wnd/AfxTypes.h"

#include <memory>

class CWnd;
class QPainter;

struct AfxDeviceContext {
    QPainter* painter = nullptr;
};

class CPaintDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() { return &m_context; }
    BOOL DrawIcon(int x, int y, HICON icon);

private:
    std::unique_ptr<QPainter> m_painter;
    AfxDeviceContext m_context;
};

// The painter behind a device context (null outside a paint pass).
QPainter* AfxPainterOf(HDC dc);

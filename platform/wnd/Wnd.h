// CWnd: a window of the program, standing on a Qt widget. Messages reach it
// through SendMessage and its message map; controls are found by identifier.
#pragma once

#include "platform/wnd/AfxTypes.h"
#include "platform/wnd/MessageMap.h"
#include "platform/wnd/String.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QTimer;

using TIMERPROC = void (*)(void* window, UINT message, UINT_PTR id, DWORD time);

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // The widget this object stands for (null when not attached).
    QWidget* GetSafeWidget() const { return m_widget.data(); }
    // Attaches a permanent object to a widget (as subclassing a control does).
    BOOL Attach(QWidget* widget);
    QWidget* Detach();
    // The permanent object attached to a widget, if any.
    static CWnd* FromPermanent(const QWidget* widget);

    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, CString& text) const;

    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;

    HICON SetIcon(HICON icon, BOOL bigIcon);
    BOOL IsIconic() const;
    void GetClientRect(CRect* rect) const;
    CWnd* SetFocus();

    // Window timers: ticks arrive as WM_TIMER through the message map.
    // Setting an identifier again restarts that timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC timerProc);
    BOOL KillTimer(UINT_PTR id);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message: it reaches the message map once the event loop runs
    // again, after what is queued already (the first showing of a dialog that
    // is being initialised among it). Dropped when the window goes first.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual BOOL DestroyWindow();

    // Set while a paint pass of the widget runs (CPaintDC paints only then).
    QWidget* PaintTarget() const { return m_inPaint ? m_widget.data() : nullptr; }
    void BeginPaintPass() { m_inPaint = true; }
    void EndPaintPass() { m_inPaint = false; }

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled.
    LRESULT Default();

    void OnPaint();
    void OnDestroy();
    void OnTimer(UINT_PTR id);

    DECLARE_MESSAGE_MAP()

private:
    QPointer<QWidget> m_widget;
    QMetaObject::Connection m_widgetGone;
    void StopTimers();
    static void DisposeTimer(std::unique_ptr<QTimer> timer);

    std::map<UINT_PTR, std::unique_ptr<QTimer>> m_timers;
    mutable std::map<const QWidget*, std::unique_ptr<CWnd>> m_temporaries;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    bool m_inPaint = false;

    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current{0, 0, 0};
};

// The identifier a control widget carries (its dialog control id), -1 if none.
int AfxControlId(const QWidget* widget);
void AfxSetControlId(QWidget* widget, int id);

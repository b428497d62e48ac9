#include "platform/wnd/Wnd.h"

#include "platform/wnd/Edit.h"
#include "platform/wnd/Icon.h"
#include "platform/wnd/PaintDC.h"
#include "platform/wnd/TextCodec.h"
#include "platform/wnd/WinApp.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <unordered_map>

namespace {

const char* const kWindowTextProperty = "afxWindowText";

// Control identifiers by widget. A dynamic property would do, but reading one
// first searches every declared property of the widget's classes, and the
// dialog finds its controls by identifier on every poll tick.
std::unordered_map<const QWidget*, int>& ControlIds() {
    static std::unordered_map<const QWidget*, int> ids;
    return ids;
}

std::unordered_map<const QWidget*, CWnd*>& PermanentMap() {
    static std::unordered_map<const QWidget*, CWnd*> map;
    return map;
}

QWidget* FindChildControl(const QWidget* parent, int id) {
    if (!parent) {
        return nullptr;
    }
    for (QObject* object : parent->children()) {
        if (object->isWidgetType() && AfxControlId(static_cast<QWidget*>(object)) == id) {
            return static_cast<QWidget*>(object);
        }
    }
    return nullptr;
}

// The timer whose tick is being handled, if any.
const QTimer*& TickingTimer() {
    static const QTimer* ticking = nullptr;
    return ticking;
}

} // namespace

int AfxControlId(const QWidget* widget) {
    if (!widget) {
        return -1;
    }
    const auto it = ControlIds().find(widget);
    return it == ControlIds().end() ? -1 : it->second;
}

void AfxSetControlId(QWidget* widget, int id) {
    const bool known = ControlIds().count(widget) != 0;
    ControlIds()[widget] = id;
    if (!known) {
        QObject::connect(widget, &QObject::destroyed, [widget] { ControlIds().erase(widget); });
    }
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Timers belong to the window; a window object outliving its widget, or
    // the other way round, must not leave a timer pointing at it.
    StopTimers();
    Detach();
}

BOOL CWnd::Attach(QWidget* widget) {
    if (!widget || m_widget || PermanentMap().count(widget)) {
        return FALSE;
    }
    m_widget = widget;
    PermanentMap()[widget] = this;
    m_widgetGone = QObject::connect(widget, &QObject::destroyed, [this, widget] {
        if (auto it = PermanentMap().find(widget);
            it != PermanentMap().end() && it->second == this) {
            PermanentMap().erase(it);
        }
        StopTimers();
        m_temporaries.clear();
    });
    return TRUE;
}

QWidget* CWnd::Detach() {
    QWidget* widget = m_widget.data();
    QObject::disconnect(m_widgetGone);
    // Only the permanent object leaves the map; a temporary view of the same
    // control must not take the permanent one's entry with it.
    if (auto it = PermanentMap().find(widget);
        widget && it != PermanentMap().end() && it->second == this) {
        PermanentMap().erase(it);
    }
    m_widget = nullptr;
    m_temporaries.clear();
    return widget;
}

CWnd* CWnd::FromPermanent(const QWidget* widget) {
    auto it = PermanentMap().find(widget);
    return it == PermanentMap().end() ? nullptr : it->second;
}

int CWnd::GetDlgCtrlID() const {
    return AfxControlId(m_widget.data());
}

CWnd* CWnd::GetDlgItem(int id) const {
    QWidget* child = FindChildControl(m_widget.data(), id);
    if (!child) {
        return nullptr;
    }
    if (CWnd* permanent = FromPermanent(child)) {
        return permanent;
    }
    std::unique_ptr<CWnd>& temporary = m_temporaries[child];
    if (!temporary || temporary->GetSafeWidget() != child) {
        // A temporary object is a view of the control, not its owner.
        temporary = std::make_unique<CWnd>();
        temporary->m_widget = child;
    }
    return temporary.get();
}

void CWnd::SetDlgItemText(int id, const char* text) {
    if (CWnd* item = GetDlgItem(id)) {
        item->SetWindowText(text);
    }
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    text.Empty();
    if (CWnd* item = GetDlgItem(id)) {
        item->GetWindowText(text);
    }
    return text.GetLength();
}

void CWnd::SetWindowText(const char* text) {
    QWidget* widget = m_widget.data();
    if (!widget) {
        return;
    }
    const QString shown = AfxFromBytes(text);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(shown);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(shown);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Like the edit control: a text set by the program is not cut to the
        // typing limit.
        AfxSetEditTextUnlimited(edit, shown);
    } else if (widget->isWindow()) {
        widget->setWindowTitle(shown);
    } else {
        // Controls that do not display their window text still keep it.
        widget->setProperty(kWindowTextProperty, QByteArray(text ? text : ""));
    }
}

void CWnd::GetWindowText(CString& text) const {
    const QWidget* widget = m_widget.data();
    if (!widget) {
        text.Empty();
    } else if (auto* label = qobject_cast<const QLabel*>(widget)) {
        text = AfxToBytes(label->text()).c_str();
    } else if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = AfxToBytes(button->text()).c_str();
    } else if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        text = AfxToBytes(edit->text()).c_str();
    } else if (widget->isWindow()) {
        text = AfxToBytes(widget->windowTitle()).c_str();
    } else {
        text = widget->property(kWindowTextProperty).toByteArray().constData();
    }
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    HICON previous = bigIcon ? m_bigIcon : m_smallIcon;
    (bigIcon ? m_bigIcon : m_smallIcon) = icon;
    if (QWidget* widget = m_widget.data()) {
        // Qt keeps one icon with several sizes: take the images of both.
        widget->setWindowIcon(AfxCombineIcons(m_bigIcon, m_smallIcon));
    }
    return previous;
}

BOOL CWnd::IsIconic() const {
    return m_widget && m_widget->isMinimized() ? TRUE : FALSE;
}

void CWnd::GetClientRect(CRect* rect) const {
    if (!rect) {
        return;
    }
    *rect = CRect{};
    if (m_widget) {
        rect->right = m_widget->width();
        rect->bottom = m_widget->height();
    }
}

CWnd* CWnd::SetFocus() {
    if (m_widget) {
        m_widget->setFocus(Qt::OtherFocusReason);
    }
    return nullptr;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    // Only window timers are offered: the ticks go through the message map.
    if (!m_widget || timerProc != nullptr || id == 0) {
        return 0;
    }
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, id, self = timer.get()] {
            const QTimer* previous = TickingTimer();
            TickingTimer() = self;
            SendMessage(WM_TIMER, static_cast<WPARAM>(id));
            TickingTimer() = previous;
        });
    }
    timer->start(static_cast<int>(std::min<UINT>(elapse, 0x7FFFFFFFu)));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return FALSE;
    }
    std::unique_ptr<QTimer> timer = std::move(it->second);
    m_timers.erase(it);
    DisposeTimer(std::move(timer));
    return TRUE;
}

void CWnd::StopTimers() {
    while (!m_timers.empty()) {
        std::unique_ptr<QTimer> timer = std::move(m_timers.begin()->second);
        m_timers.erase(m_timers.begin());
        DisposeTimer(std::move(timer));
    }
}

void CWnd::DisposeTimer(std::unique_ptr<QTimer> timer) {
    if (!timer) {
        return;
    }
    timer->stop();
    // A timer stopped from its own tick is still inside its timeout signal:
    // it may only go once that has returned.
    if (timer.get() == TickingTimer()) {
        timer.release()->deleteLater();
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    const LRESULT result = WindowProc(message, wParam, lParam);
    m_current = saved;
    return result;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_widget) {
        return FALSE;
    }
    // The widget is the call's context: gone before the loop runs, the call is
    // dropped. The object is looked up then, so one destroyed meanwhile is never
    // called.
    QWidget* widget = m_widget.data();
    const auto deliver = [widget, message, wParam, lParam] {
        if (CWnd* window = FromPermanent(widget)) {
            window->SendMessage(message, wParam, lParam);
        }
    };
    return QMetaObject::invokeMethod(widget, deliver, Qt::QueuedConnection) ? TRUE : FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const AFX_MSGMAP_ENTRY* entry =
        FindEntry(GetMessageMap(), message, message == WM_COMMAND ? HIWORD(wParam) : 0,
                  message == WM_COMMAND ? LOWORD(wParam) : 0);
    if (!entry) {
        return FALSE;
    }
    *result = entry->pfn(this, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message == WM_ICONERASEBKGND) {
        if (QPainter* painter = AfxPainterOf(reinterpret_cast<HDC>(wParam)); painter && m_widget) {
            painter->fillRect(m_widget->rect(), m_widget->palette().window());
        }
        return 1;
    }
    if (message == WM_CLOSE) {
        return DestroyWindow();
    }
    return 0;
}

LRESULT CWnd::Default() {
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

void CWnd::OnPaint() {
    Default();
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnTimer(UINT_PTR /*id*/) {
    Default();
}

BOOL CWnd::DestroyWindow() {
    QWidget* widget = m_widget.data();
    if (!widget) {
        return FALSE;
    }
    SendMessage(WM_DESTROY);
    // A window's timers die with it.
    StopTimers();
    m_temporaries.clear();
    Detach();
    delete widget;
    // The end of the main window ends a running message loop of the application.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        if (QThread::currentThread()->loopLevel() > 0) {
            QCoreApplication::quit();
        }
    }
    return TRUE;
}

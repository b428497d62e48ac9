/*
 * Writes logged traps to a file in batches and opens the window that lists them. Logged only
 * counts new entries in m_unmade; MakeLines later turns that many entries from the end of m_log
 * into lines, and FlushFile writes them out. This happens on a full batch, on the zero timer, on
 * each tick, on closing and before the log drops an entry that has no line yet. A file failure is
 * kept in m_problem until ReportLater has a dialog to show it over.
 */
#include "desk/TrapLogFeature.h"

#include "desk/TrapLogWindow.h"
#include "platform/base/AfxMessageBox.h"
#include "platform/wnd/TextCodec.h"
#include "res/Resource.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <filesystem>

namespace desk {

// Tooltips of the Events rows, answered when asked, so the rows themselves
// stay exactly what the Events list puts in them.
class TrapLogFeature::EventTips final : public QObject {
public:
    // The view is the parent, so this object is deleted with it and m_view stays valid; the alarm
    // times must outlive the view.
    EventTips(QTableWidget& view, const record::AlarmTimes& times)
        : QObject(&view), m_view(view), m_times(times) {
        view.viewport()->installEventFilter(this);
    }

    // The tooltip of a row, "" when nothing is known about its alarm.
    QString TextFor(int row) const {
        // The text in column 0 is the key under which the alarm's times are looked up.
        const QTableWidgetItem* oid = m_view.item(row, 0);
        if (oid == nullptr) {
            return {};
        }
        const record::AlarmTime* time = m_times.Find(oid->text().toStdString());
        return time != nullptr ? QString::fromStdString(record::AlarmTimeText(*time)) : QString();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || watched != m_view.viewport()) {
            return false;
        }
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view.indexAt(help->pos());
        const QString text = index.isValid() ? TextFor(index.row()) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, m_view.viewport(),
                               m_view.visualRect(index));
        }
        // Also consumed when there is no text, so the view does not go on to show a tip of its
        // own.
        return true;
    }

private:
    QTableWidget& m_view;
    const record::AlarmTimes& m_times;
};

TrapLogFeature::TrapLogFeature(const std::string& logPath, std::size_t capacity, std::size_t budget)
    : m_log(capacity, budget) {
    m_recorder.OnLogged([this](const record::LogEntry& entry) { Logged(entry); });
    m_log.OnDropping([this] {
        // The oldest entry lacks a line only when the whole log is unmade. With 500 entries and
        // 200 unmade, the oldest 300 already have lines and dropping one loses nothing; with 500
        // unmade, the lines must be made first.
        if (m_unmade > 0 && m_unmade >= m_log.Size()) {
            MakeLines();
        }
    });
    m_flush.setSingleShot(true);
    // Fires when control returns to the event loop, so a burst of traps handled in one go costs a
    // single flush.
    m_flush.setInterval(0);
    QObject::connect(&m_flush, &QTimer::timeout, [this] { FlushFile(); });
    if (logPath.empty()) {
        return;
    }
    std::error_code ignored;
    // The error_code overload does not throw for a failed lookup but returns an empty path, and
    // the path is then used as given.
    const std::filesystem::path full = std::filesystem::absolute(logPath, ignored);
    const std::string path = full.empty() ? logPath : full.lexically_normal().string();
    if (!m_file.Open(path)) {
        // No dialog exists yet, so the failure waits for the ReportLater call in DialogReady.
        FileFailed("open");
    }
}

TrapLogFeature::~TrapLogFeature() {
    // The members are still alive in the destructor's body, so the last counted entries can reach
    // the file.
    FlushFile();
}

QKeySequence TrapLogFeature::Shortcut() {
    return QKeySequence(Qt::CTRL | Qt::Key_L);
}

void TrapLogFeature::FillMenu(List list, QTableWidget&, QMenu& menu) {
    if (list != List::Events) {
        return;
    }
    QAction* open = menu.addAction(QStringLiteral("Trap log…"));
    open->setShortcut(Shortcut());
    // With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(open, &QAction::triggered, &menu, [this] { OpenWindow(); });
}

void TrapLogFeature::DialogReady(QWidget* dialog) {
    m_dialog = dialog;
    auto* shortcut = new QShortcut(Shortcut(), dialog);
    QObject::connect(shortcut, &QShortcut::activated, dialog, [this] { OpenWindow(); });
    if (auto* events = Desk::View<QTableWidget>(dialog, IDC_EVENT_LIST)) {
        m_tips = new EventTips(*events, m_times);
    }
    ReportLater();
}

void TrapLogFeature::DialogClosing() {
    FlushFile();
    m_window.reset();
    m_dialog = nullptr;
}

void TrapLogFeature::Connected(const BYTE (&target)[4]) {
    // Kept in a member as well, so that a window opened later gets the agent too.
    m_agent =
        QStringLiteral("%1.%2.%3.%4").arg(target[0]).arg(target[1]).arg(target[2]).arg(target[3]);
    if (m_window != nullptr) {
        m_window->SetAgent(m_agent);
    }
    // The community the traps are registered with, as the dialog read it
    // from its box: values equal to it are hidden in the record.
    if (m_dialog == nullptr) {
        return;
    }
    if (auto* community = Desk::View<QLineEdit>(m_dialog, IDC_COMMUNITY)) {
        m_recorder.SetCommunity(AfxToBytes(community->text()));
    }
}

void TrapLogFeature::TickDone() {
    FlushFile();
    // A hidden window is not kept up to date; OpenWindow brings it level before showing it.
    if (m_window != nullptr && m_window->isVisible()) {
        m_window->Sync();
    }
    ReportLater();
}

void TrapLogFeature::Logged(const record::LogEntry&) {
    if (!m_file.IsOpen()) {
        return;
    }
    // A batch small enough that its entries are still in the caches.
    constexpr std::size_t kBatch = 1024;
    if (++m_unmade >= kBatch) {
        MakeLines();
    }
    if (!m_flush.isActive()) {
        m_flush.start();
    }
}

void TrapLogFeature::MakeLines() {
    const std::size_t size = m_log.Size();
    // With 10 entries and 3 unmade, this covers indices 7, 8 and 9. The min keeps the unsigned
    // subtraction from wrapping round when more were counted than the log still holds.
    for (std::size_t i = size - std::min(m_unmade, size); i < size && m_file.IsOpen(); ++i) {
        if (!m_file.Add(m_log.At(i))) {
            FileFailed("write");
        }
    }
    // Reset even after a failure, so entries that could not be written are not tried again.
    m_unmade = 0;
}

void TrapLogFeature::FlushFile() {
    // A direct call does the work the timer was waiting to do, so the pending shot is cancelled.
    m_flush.stop();
    MakeLines();
    if (m_file.IsOpen() && !m_file.Flush()) {
        FileFailed("write");
    }
}

void TrapLogFeature::FileFailed(const char* doing) {
    m_problem = std::string("Cannot ") + doing + " the trap log file " + m_file.Path() + ": " +
                m_file.Error() + ".\nThe program goes on without writing it.";
}

void TrapLogFeature::ReportLater() {
    if (m_problem.empty() || m_reported || m_dialog == nullptr) {
        return;
    }
    m_reported = true;
    // Shown from the event loop, so the modal message does not hold up the caller, and dropped if
    // the dialog is destroyed first. The lambda takes a copy of the text because m_problem is
    // cleared right after.
    QTimer::singleShot(0, m_dialog,
                       [text = m_problem] { AfxMessageBox(text.c_str(), MB_ICONERROR); });
    m_problem.clear();
}

void TrapLogFeature::OpenWindow() {
    if (m_window == nullptr) {
        m_window = std::make_unique<TrapLogWindow>(m_log);
        m_window->SetAgent(m_agent);
    }
    // Its own window, above the dialog and usable while the dialog runs modally.
    if (m_dialog != nullptr && m_dialog->windowHandle() != nullptr) {
        // Called for its effect: it creates the native window, without which windowHandle() would
        // be null on the next line.
        m_window->winId();
        m_window->windowHandle()->setTransientParent(m_dialog->windowHandle());
    }
    m_window->Sync();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

TrapLogWindow* TrapLogFeature::Window() const {
    return m_window.get();
}

} // namespace desk

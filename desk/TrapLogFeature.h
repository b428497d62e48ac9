// What the agent sent: the trap log (kept from the start, shown
// in its window on demand, written to --log FILE as JSON Lines) and the alarm
// times shown as tooltips of the Events rows. The window opens from the
// Events list's menu ("Trap log…") and with Ctrl+L anywhere in the dialog.
#pragma once

#include "desk/Desk.h"
#include "record/AlarmTimes.h"
#include "record/JsonLines.h"
#include "record/TrapLog.h"
#include "record/TrapRecorder.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

namespace desk {

class TrapLogWindow;

class TrapLogFeature final : public Feature {
public:
    // `logPath`: the JSON Lines file, "" for none.
    explicit TrapLogFeature(const std::string& logPath = {},
                            std::size_t capacity = record::TrapLog::kDefaultCapacity,
                            std::size_t budget = record::TrapLog::kDefaultBudget);
    ~TrapLogFeature() override;

    static QKeySequence Shortcut();

    void FillMenu(List list, QTableWidget& view, QMenu& menu) override;

    // The recorder that fills the log is told by the dialog itself.
    std::vector<watch::DialogWatcher*> Parts() override { return {&m_recorder}; }

    void DialogReady(QWidget* dialog) override;
    void DialogClosing() override;
    void Connected(const BYTE (&target)[4]) override;
    void TickDone() override;

    // Opens the window (made the first time), or brings it to the front.
    void OpenWindow();
    TrapLogWindow* Window() const;
    const record::TrapLog& Log() const { return m_log; }
    const record::AlarmTimes& Times() const { return m_times; }

private:
    class EventTips;

    void Logged(const record::LogEntry& entry);
    // The JSON lines of the newest entries not yet made into lines.
    void MakeLines();
    // Makes and writes the file's waiting lines: once per tick or piece of
    // catching up.
    void FlushFile();
    void FileFailed(const char* doing);
    // Shows the file's problem once, from the event loop rather than from
    // inside the tick that met it.
    void ReportLater();

    record::TrapLog m_log;
    record::AlarmTimes m_times;
    record::TrapRecorder m_recorder{m_log, m_times};
    record::JsonLinesFile m_file;
    // The newest entries of the log whose lines are not made yet. Lines are
    // made a batch at a time: one after the other the line's code stays in
    // the processor's caches, where between the other work a message brings
    // it did not. An entry the log pushes out has its line made first.
    std::size_t m_unmade = 0;
    // Flushes once the tick or piece that logged has ended; a tick flushes
    // at its end anyway.
    QTimer m_flush;
    std::string m_problem; // what went wrong with the file, not yet shown
    bool m_reported = false;
    QPointer<QWidget> m_dialog;
    QString m_agent; // the target of the last Connect, for the window's title
    std::unique_ptr<TrapLogWindow> m_window;
    QPointer<EventTips> m_tips; // owned by the Events list
};

} // namespace desk

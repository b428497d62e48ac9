/*
 * Runs the dialog modally with a test's steps inside its event loop, and turns its lists, controls
 * and fields into text a test can compare. RunDialog queues one callback and then blocks in
 * DoModal; the callback runs the steps through an access object and ends a dialog still showing.
 * Rows and Text look controls up under the window, so they need it to exist.
 */
#include "tests/support/DialogDriver.h"

#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <cstring>

QStringList AgentMonitorDlgTestAccess::Rows(const char* list) const {
    auto* table = Find<QTableWidget>(list);
    if (!table) {
        // A missing list comes back as a row of text, so a failed comparison names it.
        return {QStringLiteral("no list %1").arg(QLatin1String(list))};
    }
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            // A cell that was never filled has no item; an empty text keeps the later columns in
            // place, as in "a||c".
            cells << (item ? item->text() : QString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString AgentMonitorDlgTestAccess::Text(const char* control) const {
    QWidget* widget = Find<QWidget>(control);
    if (!widget) {
        return QStringLiteral("no control %1").arg(QLatin1String(control));
    }
    return widget->property("text").toString();
}

std::string AgentMonitorDlgTestAccess::Status() const {
    CString text;
    m.GetDlgItemText(IDC_STATUS, text);
    return text.str();
}

std::vector<std::string> AgentMonitorDlgTestAccess::Values() const {
    std::vector<std::string> values;
    for (int row = 0; row < DataRows(); ++row) {
        values.push_back(Value(row));
    }
    return values;
}

std::vector<std::string> AgentMonitorDlgTestAccess::Events() const {
    std::vector<std::string> rows;
    for (int row = 0; row < m.m_listEvents.GetItemCount(); ++row) {
        rows.push_back(m.m_listEvents.GetItemText(row, 0).str() + " / " +
                       m.m_listEvents.GetItemText(row, 1).str());
    }
    return rows;
}

std::string AgentMonitorDlgTestAccess::LocalAddress() const {
    return std::to_string(m.m_localAddr[0]) + "." + std::to_string(m.m_localAddr[1]) + "." +
           std::to_string(m.m_localAddr[2]) + "." + std::to_string(m.m_localAddr[3]);
}

bool AgentMonitorDlgTestAccess::TrapOidTerminated() const {
    // Searches no further than the array itself, so the check stays in bounds when there is no
    // terminator.
    return std::memchr(m.m_szTrapOid, 0, sizeof m.m_szTrapOid) != nullptr;
}

INT_PTR RunDialog(CAgentMonitorDlg& dialog, PollClock clock, const DialogSteps& steps) {
    AgentMonitorDlgTestAccess access(dialog);
    bool ran = false;
    QObject alive; // the steps are dropped with it if the dialog never ran
    // A zero timeout fires once events are processed, here inside DoModal; the locals captured by
    // reference live until that returns.
    QTimer::singleShot(0, &alive, [&] {
        // Before anything else, so that no tick of the clock comes in between.
        if (clock == PollClock::Stopped) {
            access.StopClock();
        }
        QWidget* window = access.Window();
        if (window != nullptr && QTest::qWaitForWindowActive(window)) {
            ran = true;
            steps(access);
        }
        // The window is asked for again because the steps may have closed the dialog. One left
        // open would keep DoModal from returning.
        if (access.Window() != nullptr && access.Window()->isVisible()) {
            dialog.EndDialog(static_cast<int>(kLeftOpen));
        }
    });
    const INT_PTR result = dialog.DoModal();
    if (!ran) {
        QTest::qFail("the dialog did not come up", __FILE__, __LINE__);
    }
    return result;
}

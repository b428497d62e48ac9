// The real dialog (offscreen, over the scripted SNMP layer) with the desk
// and the Data list's features as the program adds them, on a clock the test
// sets; and ways to read what the features show.
#pragma once

#include "desk/Desk.h"
#include "desk/Glance.h"
#include "desk/StaleRows.h"
#include "snmp/DialogFixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtTest>

#include <cstdint>
#include <functional>

// 2023-11-14 22:13:20 UTC (the tests run with TZ=UTC).
constexpr std::int64_t kT0 = 1'700'000'000'000'000;

struct GlanceRig {
    GlanceRig() {
        StartupOptions options;
        options.watcher = desk.Watcher();
        dialog.SetStartupOptions(options);
    }

    void Run(const std::function<void(AgentMonitorDlgTestAccess&)>& steps) {
        RunDialog(dialog, steps);
    }
    QTableWidget* List(desk::List list) const { return desk.View(list); }
    QTableWidget* Data() const { return List(desk::List::Data); }
    // Seconds on from kT0.
    void At(double seconds) { now = kT0 + static_cast<std::int64_t>(seconds * 1e6); }

    DialogFixture f;
    std::int64_t now = kT0;
    desk::Desk desk;
    desk::Glance glance = desk::AddGlance(desk, [this] { return now; });
    CAgentMonitorDlg dialog;
};

// How each Data row's text is drawn: "n" in the list's normal text colour,
// "d" in its disabled one (a stale row), "?" in any other.
inline QString Drawn(QTableWidget* view) {
    auto* delegate = dynamic_cast<desk::StaleDelegate*>(view->itemDelegate());
    if (delegate == nullptr) {
        return QStringLiteral("no delegate");
    }
    QString drawn;
    for (int row = 0; row < view->rowCount(); ++row) {
        QChar mark = QLatin1Char('?');
        for (int column = 0; column < view->columnCount(); ++column) {
            const QPalette palette =
                delegate->OptionFor(*view, view->model()->index(row, column)).palette;
            const QColor active = palette.color(QPalette::Active, QPalette::Text);
            const QColor inactive = palette.color(QPalette::Inactive, QPalette::Text);
            QChar cell = QLatin1Char('?');
            if (active == view->palette().color(QPalette::Disabled, QPalette::Text) &&
                inactive == active) {
                cell = QLatin1Char('d');
            } else if (active == view->palette().color(QPalette::Active, QPalette::Text)) {
                cell = QLatin1Char('n');
            }
            mark = column == 0 || mark == cell ? cell : QLatin1Char('?');
        }
        drawn += mark;
    }
    return drawn;
}

// Asks `widget` for its tooltip at `at` as the application does; the text
// shown, as plain text ("" when none is shown).
inline QString TipAt(QWidget* widget, const QPoint& at) {
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    // A tip that was refused leaves the last one fading out: not shown.
    if (!event.isAccepted() || !QToolTip::isVisible()) {
        return QString();
    }
    return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
}

inline QString DataTip(QTableWidget* view, int row, int column = 2) {
    return TipAt(view->viewport(), view->visualRect(view->model()->index(row, column)).center());
}

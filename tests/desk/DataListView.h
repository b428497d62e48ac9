// Ways to read what the Data list's features show: the colour each row is
// drawn in and the tooltips, as an operator would meet them.
#pragma once

#include "desk/StaleRows.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QToolTip>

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

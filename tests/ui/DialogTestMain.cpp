#include "tests/ui/DialogTest.h"

#include <QTableWidget>
#include <QTimer>
#include <QtTest>

INT_PTR AgentMonitorDlgTestAccess::RunModal(CAgentMonitorDlg& dlg,
                                            const std::function<void(QWidget*)>& body) {
    QTimer::singleShot(0, [&dlg, &body] {
        QWidget* window = dlg.GetSafeWidget();
        if (window && QTest::qWaitForWindowActive(window)) {
            body(window);
        } else {
            QTest::qFail("the dialog did not come up", __FILE__, __LINE__);
        }
        if (dlg.GetSafeWidget() && dlg.GetSafeWidget()->isVisible()) {
            dlg.EndDialog(kLeftOpen);
        }
    });
    return dlg.DoModal();
}

QStringList AgentMonitorDlgTestAccess::Rows(QWidget* window, const char* name) {
    QStringList rows;
    auto* list = Find<QTableWidget>(window, name);
    if (!list) {
        return {QStringLiteral("no list %1").arg(QLatin1String(name))};
    }
    for (int row = 0; row < list->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column) {
            const QTableWidgetItem* item = list->item(row, column);
            cells << (item ? item->text() : QString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString AgentMonitorDlgTestAccess::Text(QWidget* window, const char* name) {
    QWidget* widget = Find<QWidget>(window, name);
    if (!widget) {
        return QStringLiteral("no control %1").arg(QLatin1String(name));
    }
    return widget->property("text").toString();
}

void AgentMonitorDlgTestAccess::initTestCase() {
    AfxSetResourceModule(&AgentmonResourceModule());
}

void AgentMonitorDlgTestAccess::init() {
    qunsetenv("AGENTMON_COMMUNITY");
}

void AgentMonitorDlgTestAccess::cleanup() {
    qunsetenv("AGENTMON_COMMUNITY");
}

QTEST_MAIN(AgentMonitorDlgTestAccess)

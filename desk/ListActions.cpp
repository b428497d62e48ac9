#include "desk/ListActions.h"

#include "desk/ListText.h"
#include "platform/base/AfxMessageBox.h"
#include "platform/wnd/FileDialog.h"
#include "res/Resource.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace desk {

namespace {

constexpr int kOidColumn = 0;
constexpr int kValueColumn = 2;

void ToClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

bool HasRows(const QTableWidget& view) {
    return view.rowCount() > 0;
}

bool HasSelection(const QTableWidget& view) {
    return !SelectedRows(view).isEmpty();
}

void Copy(QTableWidget& view) {
    if (HasSelection(view)) {
        ToClipboard(CopyText(view));
    }
}

void CopyColumn(QTableWidget& view, int column) {
    if (HasSelection(view)) {
        ToClipboard(ColumnText(view, column));
    }
}

void SelectAll(QTableWidget& view) {
    view.selectAll();
}

void ExportByDialog(QTableWidget& view, List list) {
    QPointer<QTableWidget> alive(&view); // the dialog may close while the file dialog is open
    CFileDialog dialog(FALSE, "csv", list == List::Data ? "data.csv" : "events.csv",
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "CSV file(*.csv)|*.csv||", nullptr);
    if (dialog.DoModal() != IDOK || !alive) {
        return;
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(dialog.GetPathName().str()));
    QString error;
    if (!ExportCsv(view, path, error)) {
        const QByteArray text = QStringLiteral("Cannot write %1: %2").arg(path, error).toUtf8();
        AfxMessageBox(text.constData(), MB_OK | MB_ICONERROR);
    }
}

// One entry of a list's menu.
struct Command {
    const char* text;
    QKeySequence keys;
    bool (*enabled)(const QTableWidget&);
    std::function<void(QTableWidget&)> run;
};

std::vector<Command> Commands(List list) {
    std::vector<Command> commands;
    commands.push_back({"&Copy", QKeySequence::Copy, HasSelection, Copy});
    if (list == List::Data) {
        commands.push_back({"Copy &value", {}, HasSelection, [](QTableWidget& view) {
                                CopyColumn(view, kValueColumn);
                            }});
    }
    commands.push_back(
        {"Copy &OID", {}, HasSelection, [](QTableWidget& view) { CopyColumn(view, kOidColumn); }});
    commands.push_back({nullptr, {}, nullptr, {}});
    commands.push_back({"Select &all", QKeySequence::SelectAll, HasRows, SelectAll});
    commands.push_back({nullptr, {}, nullptr, {}});
    commands.push_back({"&Export as CSV\u2026", {}, HasRows, [list](QTableWidget& view) {
                            ExportByDialog(view, list);
                        }});
    return commands;
}

} // namespace

QString CopyText(const QTableWidget& view) {
    const QList<int> rows = SelectedRows(view);
    QList<QStringList> table;
    if (!rows.isEmpty() && rows.size() == view.rowCount()) {
        table << Headings(view);
    }
    for (const int row : rows) {
        table << Cells(view, row);
    }
    return TabSeparated(table);
}

QString ColumnText(const QTableWidget& view, int column) {
    QStringList lines;
    for (const int row : SelectedRows(view)) {
        const QTableWidgetItem* item = view.item(row, column);
        lines << (item != nullptr ? item->text() : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

bool ExportCsv(const QTableWidget& view, const QString& path, QString& error) {
    QList<QStringList> table{Headings(view)};
    for (int row = 0; row < view.rowCount(); ++row) {
        table << Cells(view, row);
    }
    // All or nothing: a failed write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    file.write(Csv(table).toUtf8());
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void ListActions::DialogReady(QWidget* dialog) {
    m_data = Desk::View<QTableWidget>(dialog, IDC_DATA_LIST);
    m_events = Desk::View<QTableWidget>(dialog, IDC_EVENT_LIST);
    AddShortcuts(List::Data, m_data);
    AddShortcuts(List::Events, m_events);
    if (auto* load = Desk::View<QPushButton>(dialog, IDC_LOAD)) {
        // As a click of the button: the same handler, the same file dialog.
        m_load = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), dialog);
        QObject::connect(m_load, &QShortcut::activated, load, &QPushButton::click);
    }
}

void ListActions::AddShortcuts(List list, QTableWidget* view) {
    if (view == nullptr) {
        return;
    }
    for (const Command& command : Commands(list)) {
        if (command.keys.isEmpty()) {
            continue;
        }
        // Only while this list has the focus; with nothing to act on the key
        // does nothing (not the list's own copy of the cell under its cursor).
        auto* action = new QAction(view);
        action->setShortcut(command.keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, view,
                         [view, run = command.run] { run(*view); });
        view->addAction(action);
    }
}

void ListActions::DialogClosing() {
    m_data = nullptr;
    m_events = nullptr;
    delete m_load;
}

void ListActions::FillMenu(List list, QTableWidget& view, QMenu& menu) {
    for (const Command& command : Commands(list)) {
        if (command.text == nullptr) {
            menu.addSeparator();
            continue;
        }
        // The keys are shown, not bound again: the list's own shortcut serves.
        QString text = QString::fromUtf8(command.text);
        if (!command.keys.isEmpty()) {
            text += QLatin1Char('\t') + command.keys.toString(QKeySequence::NativeText);
        }
        QAction* action = menu.addAction(text);
        action->setEnabled(command.enabled(view));
        QPointer<QTableWidget> target(&view);
        QObject::connect(action, &QAction::triggered, &menu, [target, run = command.run] {
            if (target) {
                run(*target);
            }
        });
    }
}

} // namespace desk

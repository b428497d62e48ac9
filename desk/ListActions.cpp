/*
 * Copies, selects and exports the rows of the Data and Events lists. Commands builds one table of
 * entries for a list, and both users of it draw from there: AddShortcuts binds the entries that
 * have keys when the dialog is ready, and FillMenu shows them all each time a menu is filled.
 * Exporting adds to the cells on screen what the row history and the alarm times know, which Facts
 * collects at the moment the command runs.
 */
#include "desk/ListActions.h"

#include "desk/ExportFile.h"
#include "desk/ListText.h"
#include "history/RowHistory.h"
#include "history/ValueText.h"
#include "platform/base/AfxMessageBox.h"
#include "platform/wnd/FileDialog.h"
#include "record/AlarmTimes.h"
#include "record/LogText.h"
#include "res/Resource.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace desk {

namespace {

// Both lists have the OID in this column; the value column below is used for the Data list only.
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

// Checks the selection itself, because the shortcut runs it without asking `enabled`; with nothing
// selected the clipboard keeps what it had.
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

void ExportByDialog(QTableWidget& view, List list, const ExportFacts& facts) {
    QPointer<QTableWidget> alive(&view); // the dialog may close while the file dialog is open
    CFileDialog dialog(FALSE, "csv", list == List::Data ? "data.csv" : "events.csv",
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kCsvFileTypes, nullptr);
    // Tested after DoModal, since the list can vanish only while that runs.
    if (dialog.DoModal() != IDOK || !alive) {
        return;
    }
    // The file dialog gives the path as bytes in the file system's encoding, not as Unicode text.
    const QString path = QFile::decodeName(QByteArray::fromStdString(dialog.GetPathName().str()));
    QString error;
    if (!ExportCsv(view, list, facts, path, error)) {
        const QByteArray text = QStringLiteral("Cannot write %1: %2").arg(path, error).toUtf8();
        AfxMessageBox(text.constData(), MB_OK | MB_ICONERROR);
    }
}

// One entry of a list's menu.
struct Command {
    // UTF-8, which the ellipsis of the export entry needs. Null marks a separator, whose `enabled`
    // and `run` are empty and must not be called.
    const char* text;
    // Empty when the entry can be reached from the menu only.
    QKeySequence keys;
    bool (*enabled)(const QTableWidget&);
    std::function<void(QTableWidget&)> run;
};

// Takes a function for the facts, not the facts: shortcuts are made once per dialog, and an export
// much later still needs the time and rows of its own moment.
std::vector<Command> Commands(List list, std::function<ExportFacts()> facts) {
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
    commands.push_back(
        {"&Export as CSV\u2026", {}, HasRows, [list, facts = std::move(facts)](QTableWidget& view) {
             ExportByDialog(view, list, facts());
         }});
    return commands;
}

} // namespace

// Headings are added only when the whole list is selected: 5 of 5 rows give 6 lines, 4 of 5 give
// 4. The test for no rows keeps an empty list, where 0 equals 0, from copying bare headings.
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
        // A missing cell still gives an empty line, so the lines match the selected rows one to
        // one.
        lines << (item != nullptr ? item->text() : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

// Writes every row, selected or not. Both kinds of list append two cells per row, matching the two
// headings added here.
bool ExportCsv(const QTableWidget& view, List list, const ExportFacts& facts, const QString& path,
               QString& error) {
    QStringList headings = Headings(view);
    if (list == List::Data) {
        headings << QStringLiteral("Stale") << QStringLiteral("Exported");
    } else {
        headings << QStringLiteral("Raised") << QStringLiteral("Set count");
    }
    QList<QStringList> table{headings};
    const QString exported = QString::fromStdString(record::LocalTime(facts.nowMicros));
    for (int row = 0; row < view.rowCount(); ++row) {
        QStringList cells = Cells(view, row);
        if (list == List::Data) {
            // Data rows are matched by index, so the list must stay in the order of the row
            // history; events are looked up by the text of their OID. Without a row history the
            // cells stay as shown and "Stale" says no.
            const history::LastAnswer* answer = facts.rows != nullptr && facts.rows->Row(row).answer
                                                    ? &*facts.rows->Row(row).answer
                                                    : nullptr;
            // The list stops at a NUL; the file has every byte the row kept.
            if (answer != nullptr && answer->bytes.find('\0') != std::string::npos &&
                kValueColumn < cells.size()) {
                cells[kValueColumn] = QString::fromStdString(history::HexText(answer->bytes));
            }
            const bool stale = facts.rows != nullptr && facts.rows->Stale(row);
            cells << (stale ? QStringLiteral("yes") : QStringLiteral("no")) << exported;
        } else {
            const QTableWidgetItem* oid = view.item(row, kOidColumn);
            const record::AlarmTime* time = facts.alarms != nullptr && oid != nullptr
                                                ? facts.alarms->Find(oid->text().toStdString())
                                                : nullptr;
            // An alarm with no raise time gets an empty cell instead of the date of the epoch; an
            // OID that is not found gets an empty cell and a count of 0.
            cells << (time != nullptr && time->raisedMicros != 0
                          ? QString::fromStdString(record::LocalTime(time->raisedMicros))
                          : QString())
                  << (time != nullptr ? QString::number(time->setCount) : QStringLiteral("0"));
        }
        table << cells;
    }
    return WriteExportFile(path, Csv(table), error);
}

// The clock is read on each call, which gives one time for all rows of an export.
ExportFacts ListActions::Facts() const {
    return {&m_rows, m_alarms, m_rows.Now()};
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
    for (const Command& command : Commands(list, [this] { return Facts(); })) {
        // Skips the separators too, as they have no keys.
        if (command.keys.isEmpty()) {
            continue;
        }
        // Only while this list has the focus; with nothing to act on the key
        // does nothing (not the list's own copy of the cell under its cursor).
        auto* action = new QAction(view);
        action->setShortcut(command.keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The list is also the context of the connection, which ends with it, so the plain pointer
        // is not used after the list is gone. `run` is copied because the table of commands lives
        // only for this loop.
        QObject::connect(action, &QAction::triggered, view,
                         [view, run = command.run] { run(*view); });
        view->addAction(action);
    }
}

// The lists' actions are their children and go with them; the load shortcut is a child of the
// dialog and is deleted here.
void ListActions::DialogClosing() {
    m_data = nullptr;
    m_events = nullptr;
    delete m_load;
}

void ListActions::FillMenu(List list, QTableWidget& view, QMenu& menu) {
    for (const Command& command : Commands(list, [this] { return Facts(); })) {
        // Has to come first: a separator has no `enabled` to call further down.
        if (command.text == nullptr) {
            menu.addSeparator();
            continue;
        }
        // The keys are shown, not bound again: the list's own shortcut serves.
        QString text = QString::fromUtf8(command.text);
        if (!command.keys.isEmpty()) {
            // QMenu shows what follows a tab in its shortcut column.
            text += QLatin1Char('\t') + command.keys.toString(QKeySequence::NativeText);
        }
        QAction* action = menu.addAction(text);
        // Decided once, while the menu is filled, from the selection and rows of that moment.
        action->setEnabled(command.enabled(view));
        // The list may be gone by the time the entry is chosen; then nothing is run.
        QPointer<QTableWidget> target(&view);
        QObject::connect(action, &QAction::triggered, &menu, [target, run = command.run] {
            if (target) {
                run(*target);
            }
        });
    }
}

} // namespace desk

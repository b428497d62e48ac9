#include "desk/TrapLogWindow.h"

#include "desk/ExportFile.h"
#include "desk/ToolWindow.h"

#include "platform/base/AfxMessageBox.h"
#include "platform/winsnmp/SnmpSecurity.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/wnd/FileDialog.h"
#include "platform/wnd/TextCodec.h"
#include "record/LogText.h"
#include "record/Refused.h"
#include "record/Tables.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>

namespace desk {

namespace {

// Widths that show a typical row of each column.
constexpr std::array<int, record::kColumnCount> kWidths = {165, 125, 65, 95, 255, 210, 420};

// Ctrl+C copies whole rows, not the one cell a tree view would copy.
class LogView final : public QTableView {
public:
    LogView(QWidget* parent, std::function<void()> copy)
        : QTableView(parent), m_copy(std::move(copy)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            m_copy();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    std::function<void()> m_copy;
};

} // namespace

TrapLogWindow::TrapLogWindow(const record::TrapLog& log)
    : m_log(log), m_model(log), m_filterBox(new QLineEdit(this)),
      m_view(new LogView(this, [this] { CopySelected(); })), m_refused(new QLabel(this)),
      m_counts(new QLabel(this)), m_copy(new QPushButton(QStringLiteral("&Copy"), this)),
      m_save(new QPushButton(QStringLiteral("&Save as CSV…"), this)),
      m_close(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("TrapLogWindow"));
    MakeToolWindow(*this, QStringLiteral("Trap log"));

    m_filter.setSourceModel(&m_model);
    m_filter.setFilterKeyColumn(-1);
    m_filter.setFilterRole(TrapLogModel::kFullTextRole);
    m_filter.setFilterCaseSensitivity(Qt::CaseInsensitive);

    auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
    filterLabel->setBuddy(m_filterBox);
    m_filterBox->setObjectName(QStringLiteral("TrapLogFilter"));
    m_filterBox->setAccessibleName(QStringLiteral("Filter"));
    m_filterBox->setPlaceholderText(QStringLiteral("Show only rows containing this text"));
    m_filterBox->setClearButtonEnabled(true);
    // The clear button shows an icon only: give it words for a screen reader.
    for (QToolButton* button : m_filterBox->findChildren<QToolButton*>()) {
        button->setAccessibleName(QStringLiteral("Clear the filter"));
    }
    connect(m_filterBox, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_filter.setFilterFixedString(text); });

    m_view->setObjectName(QStringLiteral("TrapLogView"));
    m_view->setAccessibleName(QStringLiteral("Trap log messages"));
    m_view->setModel(&m_filter);
    m_view->verticalHeader()->hide();
    // Every row as high as the first: nothing is measured per row.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setWordWrap(false);
    m_view->setShowGrid(false);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < record::kColumnCount; ++column) {
        m_view->setColumnWidth(column, kWidths[static_cast<std::size_t>(column)]);
    }
    // The table's corner button (which selects all) has no text of its own.
    for (QAbstractButton* corner : m_view->findChildren<QAbstractButton*>()) {
        corner->setAccessibleName(QStringLiteral("Select all rows"));
    }

    // The counts are their own accessible names, so a screen reader reads
    // the figures; what they are is the description.
    m_refused->setObjectName(QStringLiteral("TrapLogRefused"));
    m_refused->setAccessibleDescription(QStringLiteral("Messages accepted and refused"));
    m_refused->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_counts->setObjectName(QStringLiteral("TrapLogCounts"));
    m_counts->setAccessibleDescription(QStringLiteral("Messages in the log"));

    m_copy->setObjectName(QStringLiteral("TrapLogCopy"));
    m_save->setObjectName(QStringLiteral("TrapLogSave"));
    m_close->setObjectName(QStringLiteral("TrapLogClose"));
    connect(m_copy, &QPushButton::clicked, this, &TrapLogWindow::CopySelected);
    connect(m_save, &QPushButton::clicked, this, &TrapLogWindow::SaveCsv);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // The view's menu does what the buttons and its keys (Ctrl+C, Ctrl+A) do.
    auto* copy = new QAction(QStringLiteral("Copy\tCtrl+C"), m_view);
    connect(copy, &QAction::triggered, this, &TrapLogWindow::CopySelected);
    auto* selectAll = new QAction(QStringLiteral("Select all\tCtrl+A"), m_view);
    connect(selectAll, &QAction::triggered, m_view, &QAbstractItemView::selectAll);
    auto* save = new QAction(QStringLiteral("Save as CSV…"), m_view);
    connect(save, &QAction::triggered, this, &TrapLogWindow::SaveCsv);
    m_view->addActions({copy, selectAll, save});
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, m_filterBox, [this] {
        m_filterBox->setFocus(Qt::ShortcutFocusReason);
        m_filterBox->selectAll();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(m_filterBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_counts, 1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    m_security = new QLabel(this);
    m_security->setObjectName(QStringLiteral("TrapLogSecurity"));
    m_security->setAccessibleDescription(QStringLiteral("SNMP security in force"));
    layout->addWidget(m_security);
    layout->addWidget(m_refused);
    layout->addLayout(buttons);

    setTabOrder(m_filterBox, m_view);
    setTabOrder(m_view, m_copy);
    setTabOrder(m_copy, m_save);
    setTabOrder(m_save, m_close);
    resize(1100, 420);
    m_view->setFocus(Qt::OtherFocusReason); // the rows first, when the window opens
    Sync();
}

void TrapLogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrapLogWindow::Sync() {
    QScrollBar* bar = m_view->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    if (m_model.Sync() > 0 && atBottom) {
        m_view->scrollToBottom();
    }
    ShowCounts();
}

void TrapLogWindow::ShowCounts() {
    const SnmpSecurity security = SnmpGetSecurity();
    const bool v3 = security.version == SnmpVersionSetting::V3;
    m_security->setVisible(v3);
    m_security->setText(v3 ? QString::fromStdString(SnmpDescribeSecurity(security)) : QString());
    m_refused->setText(QString::fromStdString(record::RefusedText(SnmpGetDropCounters())));
    QString counts = QStringLiteral("%1 messages").arg(m_log.Size());
    if (m_log.Dropped() > 0) {
        const std::size_t budget = m_log.Budget();
        const QString bytes = budget % (1 << 20) == 0
                                  ? QStringLiteral("%1 MiB").arg(budget >> 20)
                                  : QStringLiteral("%1 KiB").arg((budget + 1023) >> 10);
        counts += QStringLiteral("; %1 older ones dropped (the log keeps the last %2, at most %3)")
                      .arg(m_log.Dropped())
                      .arg(m_log.Capacity())
                      .arg(bytes);
    }
    m_counts->setText(counts);
}

QString TrapLogWindow::SelectedText() const {
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::string text;
    for (const QModelIndex& row : rows) {
        if (const record::LogEntry* entry = m_model.Entry(m_filter.mapToSource(row).row())) {
            record::AppendTsvRow(record::RowTexts(*entry), text);
        }
    }
    return QString::fromStdString(text);
}

void TrapLogWindow::CopySelected() {
    const QString text = SelectedText();
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}

std::string TrapLogWindow::ShownCsv() const {
    std::string csv;
    std::array<std::string, record::kColumnCount> titles;
    for (int column = 0; column < record::kColumnCount; ++column) {
        titles[static_cast<std::size_t>(column)] = record::ColumnTitle(column);
    }
    record::AppendCsvRow(titles, csv);
    for (int row = 0; row < m_filter.rowCount(); ++row) {
        const int source = m_filter.mapToSource(m_filter.index(row, 0)).row();
        if (const record::LogEntry* entry = m_model.Entry(source)) {
            record::AppendCsvRow(record::RowTexts(*entry), csv);
        }
    }
    return csv;
}

void TrapLogWindow::SaveCsv() {
    CFileDialog dialog(FALSE, "csv", "trap-log.csv", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       kCsvFileTypes);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    const std::string path = dialog.GetPathName().str();
    QString error;
    const bool saved =
        WriteExportFile(QFile::decodeName(QByteArray::fromStdString(path)), ShownCsv(), error);
    if (!saved) {
        const std::string text = "Cannot save the trap log as " + path + ": " + AfxToBytes(error);
        AfxMessageBox(text.c_str(), MB_ICONERROR);
    }
}

} // namespace desk

/*
 * Shows the trap log in a tool window: a table of messages with a filter box, a follow button,
 * status lines, copying and CSV export. Entries pass from the log into m_model, through m_filter
 * and on to the view; Sync notes the scroll position, brings the model up to date and then puts
 * the position back. The window either follows the newest message or is paused, and that one
 * state, m_following, steers Place, ShowState and the view's key handling. Places in the list are
 * kept as the log's sequence numbers, since row numbers shift when old entries drop out or the
 * filter changes.
 */
#include "desk/TrapLogWindow.h"

#include "desk/ExportFile.h"
#include "desk/ToolWindow.h"
#include "desk/TrapReceiver.h"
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
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <functional>

namespace desk {

namespace {

// Widths that show a typical row of each column.
constexpr std::array<int, record::kColumnCount> kWidths = {165, 125, 65, 95, 255, 210, 420};

// The Action and Bindings columns grow to what their rows need, up to
// these (a cell shows at most 200 characters).
constexpr int kMaxActionWidth = 640;
constexpr int kMaxBindingsWidth = 1600;

// Ctrl+C copies whole rows, not the one cell a tree view would copy. The
// operator's own moves in the list (keys, the wheel) are told, so that the
// window can pause or follow.
class LogView final : public QTableView {
public:
    // The callbacks are stored here and run from the event handlers below, so the view needs to
    // know nothing of the window. atEnd tells whether the window is following, not where the
    // scroll bar stands.
    LogView(QWidget* parent, std::function<void()> copy, std::function<void()> moved,
            std::function<void()> resized, std::function<bool()> atEnd)
        : QTableView(parent), m_copy(std::move(copy)), m_moved(std::move(moved)),
          m_resized(std::move(resized)), m_atEnd(std::move(atEnd)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            m_copy();
            event->accept();
            return;
        }
        // With no row taken yet, the keys start from the newest one (in
        // sight while following), not from the oldest at the top.
        const int rows = model() != nullptr ? model()->rowCount() : 0;
        if (!currentIndex().isValid() && rows > 0 && m_atEnd()) {
            // NoUpdate sets the current row without selecting it; the base class then moves from
            // there and selects. With 50 rows, Up starts at row 49 and lands on row 48.
            selectionModel()->setCurrentIndex(model()->index(rows - 1, 0),
                                              QItemSelectionModel::NoUpdate);
        }
        // The base class has to act first: Moved compares the scroll bar's position with its end,
        // and would see the old position if told before the key had scrolled the view.
        QTableView::keyPressEvent(event);
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            m_moved();
            break;
        default:
            break;
        }
    }
    // As with the keys, the scrolling comes first and the telling second, so that Moved reads the
    // new position.
    void wheelEvent(QWheelEvent* event) override {
        QTableView::wheelEvent(event);
        m_moved();
    }
    // A new size moves the bottom (the first show too).
    void resizeEvent(QResizeEvent* event) override {
        // The base class first works out the new scroll range; scrolling to the bottom before that
        // would aim at the old one.
        QTableView::resizeEvent(event);
        m_resized();
    }

private:
    std::function<void()> m_copy;
    std::function<void()> m_moved;
    std::function<void()> m_resized;
    std::function<bool()> m_atEnd;
};

QString Messages(qsizetype count) {
    return count == 1 ? QStringLiteral("1 message") : QStringLiteral("%1 messages").arg(count);
}

} // namespace

TrapLogWindow::TrapLogWindow(const record::TrapLog& log)
    : m_log(log), m_model(log), m_filterBox(new QLineEdit(this)),
      m_view(new LogView(
          this, [this] { CopySelected(); }, [this] { Moved(); },
          [this] {
              // With no position given, this scrolls to the bottom while following and leaves a
              // paused view where it is.
              Place(std::nullopt);
              FitColumns();
          },
          [this] { return m_following; })),
      m_refused(new QLabel(this)), m_counts(new QLabel(this)), m_receiver(new QLabel(this)),
      m_state(new QLabel(this)), m_empty(new QLabel),
      m_follow(new QPushButton(QStringLiteral("F&ollow new messages"), this)),
      m_copy(new QPushButton(QStringLiteral("&Copy"), this)),
      m_save(new QPushButton(QStringLiteral("&Save as CSV…"), this)),
      m_close(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("TrapLogWindow"));
    MakeToolWindow(*this, QStringLiteral("Trap log"));

    m_filter.setSourceModel(&m_model);
    // Column -1 makes the filter look in every column. Together with the full-text role this finds
    // text the display cuts off: a word 300 characters into the bindings still keeps its row,
    // though the cell shows 200.
    m_filter.setFilterKeyColumn(-1);
    m_filter.setFilterRole(TrapLogModel::kFullTextRole);
    m_filter.setFilterCaseSensitivity(Qt::CaseInsensitive);

    auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
    filterLabel->setBuddy(m_filterBox);
    m_filterBox->setObjectName(QStringLiteral("TrapLogFilter"));
    m_filterBox->setAccessibleName(QStringLiteral("Filter"));
    m_filterBox->setPlaceholderText(QStringLiteral("Show only rows containing this text"));
    m_filterBox->setClearButtonEnabled(true);
    // Lets eventFilter see Escape before the line edit does.
    m_filterBox->installEventFilter(this);
    // The clear button shows an icon only: give it words for a screen reader.
    for (QToolButton* button : m_filterBox->findChildren<QToolButton*>()) {
        button->setAccessibleName(QStringLiteral("Clear the filter"));
    }
    connect(m_filterBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Taken before the filter changes, because afterwards the same row number may mean another
        // message. The sequence number still names the old one, and Place looks it up among the
        // rows now shown.
        const std::optional<std::uint64_t> top = TopInSight();
        m_filter.setFilterFixedString(text);
        Place(top);
        FitColumns();
        ShowCounts();
        ShowState();
    });

    m_view->setObjectName(QStringLiteral("TrapLogView"));
    m_view->setAccessibleName(QStringLiteral("Trap log messages"));
    m_view->setModel(&m_filter);
    m_view->verticalHeader()->hide();
    // Every row as high as the first: nothing is measured per row.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the font plus 6 pixels of room: a font 16 pixels high gives rows of 22.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setWordWrap(false);
    m_view->setShowGrid(false);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to the buttons rather than from cell to cell.
    m_view->setTabKeyNavigation(false);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Across by pixels: the Bindings column is wider than most windows.
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Dragging or clicking the scroll bar is the operator's move too; the
    // position is read once the bar has moved.
    connect(m_view->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { QTimer::singleShot(0, this, [this] { Moved(); }); });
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
    m_receiver->setObjectName(QStringLiteral("TrapLogReceiver"));
    m_receiver->setAccessibleDescription(QStringLiteral("Whether traps can arrive"));
    m_state->setObjectName(QStringLiteral("TrapLogState"));
    m_state->setAccessibleDescription(QStringLiteral("Following new messages or paused"));
    m_follow->setObjectName(QStringLiteral("TrapLogFollow"));
    m_follow->setCheckable(true);
    // Checked before toggled is connected below, so that this first setting does not call
    // SetFollowing while the window is still being built.
    m_follow->setChecked(true);
    m_follow->setToolTip(QStringLiteral(
        "Keep the newest message in sight; scrolling up pauses, the bottom follows"));
    connect(m_follow, &QPushButton::toggled, this, [this](bool on) { SetFollowing(on); });

    // Why the list is empty, over the empty list (and as its description,
    // which is what a screen reader gets of it).
    m_empty->setObjectName(QStringLiteral("TrapLogEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    // The label lies over the viewport; without this it would take the clicks meant for the list
    // beneath.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    // A layout on the viewport keeps the label centred whatever the view's size. Adding the label,
    // which was made without a parent, also hands it to the viewport, which then deletes it.
    auto* overlay = new QVBoxLayout(m_view->viewport());
    overlay->addWidget(m_empty, 0, Qt::AlignCenter);

    m_copy->setObjectName(QStringLiteral("TrapLogCopy"));
    m_save->setObjectName(QStringLiteral("TrapLogSave"));
    m_close->setObjectName(QStringLiteral("TrapLogClose"));
    connect(m_copy, &QPushButton::clicked, this, &TrapLogWindow::CopySelected);
    connect(m_save, &QPushButton::clicked, this, &TrapLogWindow::SaveCsv);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // The view's menu does what the buttons and its keys (Ctrl+C, Ctrl+A) do.
    auto* copy = new QAction(QStringLiteral("Copy\tCtrl+C"), m_view);
    connect(copy, &QAction::triggered, this, &TrapLogWindow::CopySelected);
    // The part after the tab is only shown beside the menu text and registers no shortcut; the
    // view handles the keys itself.
    auto* selectAll = new QAction(QStringLiteral("Select all\tCtrl+A"), m_view);
    connect(selectAll, &QAction::triggered, m_view, &QAbstractItemView::selectAll);
    auto* save = new QAction(QStringLiteral("Save as CSV…"), m_view);
    connect(save, &QAction::triggered, this, &TrapLogWindow::SaveCsv);
    m_view->addActions({copy, selectAll, save});
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    // A shortcut of the whole window, so it works from the list and the buttons too. The old text
    // is selected so that typing replaces it.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, m_filterBox, [this] {
        m_filterBox->setFocus(Qt::ShortcutFocusReason);
        m_filterBox->selectAll();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(m_filterBox, 1);
    top->addWidget(m_state);
    top->addWidget(m_follow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_counts, 1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    // Has to exist before the Sync at the end of the constructor, since ShowCounts writes to it.
    m_security = new QLabel(this);
    m_security->setObjectName(QStringLiteral("TrapLogSecurity"));
    m_security->setAccessibleDescription(QStringLiteral("SNMP security in force"));
    layout->addWidget(m_security);
    layout->addWidget(m_receiver);
    layout->addWidget(m_refused);
    layout->addLayout(buttons);

    setTabOrder(m_filterBox, m_follow);
    setTabOrder(m_follow, m_view);
    setTabOrder(m_view, m_copy);
    setTabOrder(m_copy, m_save);
    setTabOrder(m_save, m_close);
    resize(1100, 420);
    m_view->setFocus(Qt::OtherFocusReason); // the rows first, when the window opens
    // Comes last because it fills every label made above. It also brings in the messages logged
    // before the window was opened.
    Sync();
}

// Gets the keys that the focused child did not use. Escape with a modifier, such as Shift, does
// not close the window.
void TrapLogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true ends the key's way here, so the window does not see it and stays open. With "abc"
// in the box the first Escape clears it, which runs the textChanged handler and shows all rows
// again; the second finds the box empty, is passed on and reaches keyPressEvent, which closes.
bool TrapLogWindow::eventFilter(QObject* watched, QEvent* event) {
    // In the filter, Escape takes its text away first; then it closes.
    if (watched == m_filterBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
            !m_filterBox->text().isEmpty()) {
            m_filterBox->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TrapLogWindow::SetAgent(const QString& agent) {
    m_agent = agent;
    setWindowTitle(agent.isEmpty() ? QStringLiteral("Trap log")
                                   : QStringLiteral("Trap log \u2013 %1").arg(agent));
}

// The one place where m_following changes; both the button and Moved come through here. Asking for
// the state already in force does not restart the count of new messages, but following still
// scrolls to the bottom.
void TrapLogWindow::SetFollowing(bool follow) {
    if (follow != m_following) {
        m_following = follow;
        if (!follow) {
            // Total is one past the newest sequence number, so it is the number the next message
            // will get. With 120 logged so far the newest is 119, and whatever has 120 or more
            // counts as new.
            m_pausedAt = m_log.Total();
        }
    }
    {
        // When the call comes from Moved the button still shows the old state, and changing it
        // would emit toggled and call this method again. The inner block ends the silence as soon
        // as the button is set.
        const QSignalBlocker quiet(m_follow);
        m_follow->setChecked(follow);
    }
    if (follow) {
        m_view->scrollToBottom();
    }
    ShowState();
}

// Derives the state from the scroll bar: at its end means following, anywhere else paused. A list
// that fits its view has value and maximum both 0 and so counts as at the bottom; a key or the
// wheel there does not pause.
void TrapLogWindow::Moved() {
    const QScrollBar* bar = m_view->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    if (atBottom != m_following) {
        SetFollowing(atBottom);
    }
}

// Gives the sequence number of the topmost visible row, or nothing when no row is there, as in an
// empty list. A row number would not do: if row 10 is sequence 10 and five old entries drop out,
// the same message is row 5.
std::optional<std::uint64_t> TrapLogWindow::TopInSight() const {
    const QModelIndex top = m_view->indexAt(QPoint(0, 0));
    if (!top.isValid()) {
        return std::nullopt;
    }
    return m_model.Sequence(m_filter.mapToSource(top).row());
}

// Binary search for the first shown row whose sequence number is at least the one given. With 3, 7
// and 9 shown, asking for 8 tries row 1 (7, too small), then row 2 (9), and returns 2. Asking for
// 10 returns 3, the row count, which callers must take as "none".
int TrapLogWindow::FirstShownFrom(std::uint64_t sequence) const {
    // The filter keeps the log's order, so the rows shown are in sequence.
    int low = 0;
    int high = m_filter.rowCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int source = m_filter.mapToSource(m_filter.index(middle, 0)).row();
        if (m_model.Sequence(source) < sequence) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// Puts the view back after the rows have changed. While following, the bottom wins over the given
// position. While paused, the message with that sequence number goes to the top; if it was dropped
// or filtered out, the next later one shown takes its place, and if there is none the view is left
// alone.
void TrapLogWindow::Place(std::optional<std::uint64_t> top) {
    if (m_following) {
        m_view->scrollToBottom();
        return;
    }
    if (!top) {
        return;
    }
    const int row = FirstShownFrom(*top);
    if (row < m_filter.rowCount()) {
        QScrollBar* across = m_view->horizontalScrollBar();
        // scrollTo would also scroll sideways to bring column 0 into sight, so the horizontal
        // position is saved and put back.
        const int left = across->value();
        m_view->scrollTo(m_filter.index(row, 0), QAbstractItemView::PositionAtTop);
        across->setValue(left);
    }
}

void TrapLogWindow::FitColumns() {
    // The rows in sight only: measuring is per row, and a full log has many
    // (a hidden view would measure every row). Columns only grow, so that
    // they do not jump as rows scroll by.
    if (!m_view->isVisible()) {
        return;
    }
    // QTableView makes sizeHintForColumn protected while its base class has it public. The call is
    // virtual, so the table's own measuring still runs.
    const auto* view = static_cast<const QAbstractItemView*>(m_view);
    for (const auto& [column, most] : {std::pair{int{record::kDid}, kMaxActionWidth},
                                       std::pair{int{record::kBindings}, kMaxBindingsWidth}}) {
        // The limit keeps one long text from taking over the table: an Action cell that needs 700
        // pixels gets 640.
        const int wanted = std::min(view->sizeHintForColumn(column), most);
        if (wanted > m_view->columnWidth(column)) {
            m_view->setColumnWidth(column, wanted);
        }
    }
}

// The order matters: the top row is read while the old rows still stand, then the model changes,
// then Place finds that message again. The counts and state are refreshed even when no row came,
// since the drop counters, the security settings and the receiver's state do not depend on new
// rows.
void TrapLogWindow::Sync() {
    const std::optional<std::uint64_t> top = TopInSight();
    const int added = m_model.Sync();
    Place(top);
    if (added > 0) {
        FitColumns();
    }
    ShowCounts();
    ShowState();
}

void TrapLogWindow::ShowState() {
    if (m_following) {
        m_state->setText(QStringLiteral("Following new messages"));
        return;
    }
    // Counts rows that pass the filter, from the first one logged after the pause. With 8 rows
    // shown and the first such row at 5, 3 are new; messages the filter hides are left out.
    const int fresh = m_filter.rowCount() - FirstShownFrom(m_pausedAt);
    m_state->setText(fresh == 0   ? QStringLiteral("Paused")
                     : fresh == 1 ? QStringLiteral("Paused; 1 new message below")
                                  : QStringLiteral("Paused; %1 new messages below").arg(fresh));
}

// Returns an empty string when rows are shown, which ShowCounts takes as the sign to hide the
// label. Otherwise it tells an empty log from a filter that matches nothing.
QString TrapLogWindow::EmptyText() const {
    if (m_filter.rowCount() > 0) {
        return {};
    }
    if (m_model.rowCount() == 0) {
        return QStringLiteral("No trap or inform has arrived yet.\n") + ReceiverText() +
               QLatin1Char('.');
    }
    // Both values go into one arg call, which replaces the markers in a single pass. With two
    // chained calls, a filter text containing "%2" would itself be filled in with the count.
    return QStringLiteral("No message contains \u201C%1\u201D (%2 in the log).\n"
                          "Escape in the filter clears it.")
        .arg(m_filterBox->text(), Messages(m_model.rowCount()));
}

void TrapLogWindow::ShowCounts() {
    const SnmpSecurity security = SnmpGetSecurity();
    const bool v3 = security.version == SnmpVersionSetting::V3;
    m_security->setVisible(v3);
    m_security->setText(v3 ? QString::fromStdString(SnmpDescribeSecurity(security)) : QString());
    m_refused->setText(QString::fromStdString(record::RefusedText(SnmpGetDropCounters())));
    m_receiver->setText(ReceiverText());
    const int rows = m_model.rowCount();
    // With a filter set, both figures are given, as in "3 of 120 messages shown".
    QString counts =
        m_filterBox->text().isEmpty()
            ? Messages(rows)
            : QStringLiteral("%1 of %2 shown").arg(m_filter.rowCount()).arg(Messages(rows));
    if (m_log.Dropped() > 0) {
        const std::size_t budget = m_log.Budget();
        // Whole mebibytes are shown as MiB; other sizes are rounded up to the next KiB, so 1500
        // bytes gives (1500 + 1023) >> 10 = 2 KiB rather than 1.
        const QString bytes = budget % (1 << 20) == 0
                                  ? QStringLiteral("%1 MiB").arg(budget >> 20)
                                  : QStringLiteral("%1 KiB").arg((budget + 1023) >> 10);
        counts += QStringLiteral("; %1 older ones dropped (the log keeps the last %2, at most %3)")
                      .arg(m_log.Dropped())
                      .arg(m_log.Capacity())
                      .arg(bytes);
    }
    m_counts->setText(counts);
    const QString empty = EmptyText();
    m_empty->setText(empty);
    m_empty->setVisible(!empty.isEmpty());
    m_view->setAccessibleDescription(empty);
}

// Builds tab-separated lines from the log entries themselves, so the copy is not cut to what a
// cell shows. A row without an entry is skipped.
QString TrapLogWindow::SelectedText() const {
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // The selection lists rows in the order they were picked; sorting restores the list's order,
    // so picking row 9 and then row 2 still copies row 2 first.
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

// With nothing selected the clipboard keeps what it had.
void TrapLogWindow::CopySelected() {
    const QString text = SelectedText();
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}

// Takes each row the filter lets through, selected or not, in the list's order and with its whole
// text. The title row is written even when no message is shown.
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
    // The text is built after the dialog has closed, so it holds the rows as they stand then. The
    // dialog gives the path as bytes, which decodeName turns into Qt's form of a file name.
    const bool saved =
        WriteExportFile(QFile::decodeName(QByteArray::fromStdString(path)), ShownCsv(), error);
    if (!saved) {
        const std::string text = "Cannot save the trap log as " + path + ": " + AfxToBytes(error);
        AfxMessageBox(text.c_str(), MB_ICONERROR);
    }
}

} // namespace desk

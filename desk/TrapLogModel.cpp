#include "desk/TrapLogModel.h"

#include "record/LogText.h"

#include <algorithm>

namespace desk {

namespace {

// A cell shows at most this many characters: laying out text that is cut
// off anyway is what repainting the rows costs most. The tooltip, copies and
// CSV have it all.
constexpr qsizetype kShownCharacters = 200;

} // namespace

TrapLogModel::TrapLogModel(const record::TrapLog& log, QObject* parent)
    : QAbstractTableModel(parent), m_log(log), m_first(log.Dropped()) {}

int TrapLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TrapLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : record::kColumnCount;
}

const record::LogEntry* TrapLogModel::Entry(int row) const {
    if (row < 0 || row >= m_rows) {
        return nullptr;
    }
    return m_log.BySequence(m_first + static_cast<std::uint64_t>(row));
}

QVariant TrapLogModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != kFullTextRole) {
        return {};
    }
    if (role == Qt::ToolTipRole && index.column() != record::kBindings) {
        return {};
    }
    const record::LogEntry* entry = Entry(index.row());
    if (entry == nullptr) {
        return {};
    }
    QString text = QString::fromStdString(record::CellText(*entry, index.column()));
    if (role == Qt::ToolTipRole) {
        // One binding a line, as they are long.
        text.replace(QStringLiteral("; "), QStringLiteral("\n"));
    } else if (role == Qt::DisplayRole) {
        if (text.size() > kShownCharacters) {
            text.truncate(kShownCharacters);
            text += QChar(0x2026);
        }
        // A row is one line; a text of several lines reads on it.
        for (QChar& c : text) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
                c = QLatin1Char(' ');
            }
        }
    }
    return text;
}

QVariant TrapLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return QString::fromUtf8(record::ColumnTitle(section));
}

int TrapLogModel::Sync() {
    const std::uint64_t dropped = m_log.Dropped();
    if (m_first < dropped) {
        const auto gone = static_cast<int>(
            std::min<std::uint64_t>(dropped - m_first, static_cast<std::uint64_t>(m_rows)));
        if (gone > 0) {
            beginRemoveRows({}, 0, gone - 1);
            m_first += static_cast<std::uint64_t>(gone);
            m_rows -= gone;
            endRemoveRows();
        }
        // More went than was shown: those came and went between two syncs.
        m_first = std::max(m_first, dropped);
    }
    const std::uint64_t shownEnd = m_first + static_cast<std::uint64_t>(m_rows);
    const auto added = static_cast<int>(m_log.Total() - shownEnd);
    if (added > 0) {
        beginInsertRows({}, m_rows, m_rows + added - 1);
        m_rows += added;
        endInsertRows();
    }
    return added;
}

} // namespace desk

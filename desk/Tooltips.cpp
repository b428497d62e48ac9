/*
 * Answers tooltip requests for the Data list, the MIB file field and the status field through one
 * event filter, which DialogReady installs and DialogClosing removes. The filter picks the text by
 * the watched widget, and TipMarkup prepares it for QToolTip. For a Data cell it also remembers
 * row, text, position and area, so that AnswerShown can renew the tip in place while it is on
 * show. The facts come from RowHistory, apart from the value, which is read from the cell.
 */
#include "desk/Tooltips.h"

#include "desk/StaleRows.h"
#include "desk/TrapReceiver.h"
#include "history/RowHistory.h"
#include "history/ValueText.h"
#include "platform/winsnmp/SnmpSecurity.h"
#include "platform/wnd/TextCodec.h"
#include "res/Resource.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolTip>

namespace desk {

namespace {

constexpr int kValueColumn = 2;
// Limits how many bytes of an octet value DataTip turns into hex.
constexpr std::size_t kTipBytes = 512;

bool IsOctetKind(smiUINT32 syntax) {
    return syntax == SNMP_SYNTAX_OCTETS || syntax == SNMP_SYNTAX_OPAQUE ||
           syntax == SNMP_SYNTAX_BITS || syntax == SNMP_SYNTAX_NSAPADDR;
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// A cell's line breaks, whichever the agent used, as line feeds.
QString WithLineFeeds(QString text) {
    // The pair has to be replaced first, or its carriage return would become a second line feed:
    // "a\r\nb\rc" gives "a\nb\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// Escaping happens before the paragraph is put around the text, so only the wrapper is read as
// markup.
QString TipMarkup(const QString& plain) {
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + plain.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void Tooltips::DialogReady(QWidget* dialog) {
    m_data = Desk::View<QTableWidget>(dialog, IDC_DATA_LIST);
    m_mibFile = Desk::View<QLabel>(dialog, IDC_MIB_FILE);
    m_status = Desk::View<QLabel>(dialog, IDC_STATUS);
    if (m_data) {
        // An item view gets its tooltip events on the viewport, and the position in them is
        // relative to it, as indexAt expects.
        m_data->viewport()->installEventFilter(this);
    }
    for (QLabel* label : {m_mibFile.data(), m_status.data()}) {
        if (label != nullptr) {
            label->installEventFilter(this);
        }
    }
}

void Tooltips::DialogClosing() {
    // The table is tested before viewport() is called on it, as the QPointer is null once the
    // table is gone.
    for (QWidget* widget :
         {m_data ? m_data->viewport() : nullptr, static_cast<QWidget*>(m_mibFile.data()),
          static_cast<QWidget*>(m_status.data())}) {
        if (widget != nullptr) {
            widget->removeEventFilter(this);
        }
    }
    m_data = nullptr;
    m_mibFile = nullptr;
    m_status = nullptr;
}

bool Tooltips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return false;
    }
    auto* help = static_cast<QHelpEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    QString tip;
    QRect area;
    // Forgotten on every request, so that a tip for a label or an empty spot is not later replaced
    // by AnswerShown with a row's text.
    m_tipRow = -1;
    if (m_data && watched == m_data->viewport()) {
        const QModelIndex index = m_data->indexAt(help->pos());
        if (index.isValid()) {
            tip = DataTip(index.row());
            // Passed to showText, the area makes the tip disappear when the pointer leaves the
            // cell.
            area = m_data->visualRect(index);
            m_tipRow = index.row();
            m_tipAt = help->globalPos();
            m_tipArea = area;
        }
    } else if (watched == m_mibFile) {
        tip = MibFileTip();
    } else if (watched == m_status) {
        tip = StatusTip();
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        m_tipShown = TipMarkup(tip);
        QToolTip::showText(help->globalPos(), m_tipShown, widget, area);
    }
    // Consumes the event even when there is no tip, so the widget's own tooltip handling does not
    // run after this.
    return true;
}

void Tooltips::AnswerShown(int row, const smiVALUE&, const char*) {
    // Only while the tip on show is still the one made for this row.
    if (row == m_tipRow && m_data && QToolTip::isVisible() && QToolTip::text() == m_tipShown) {
        m_tipShown = TipMarkup(DataTip(row));
        QToolTip::showText(m_tipAt, m_tipShown, m_data->viewport(), m_tipArea);
    }
}

QString Tooltips::When(std::int64_t micros) const {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    // Whole seconds, rounded down: 5,400,000 microseconds give "5 s ago". The lower bound of 0
    // covers a clock that was set back after the answer.
    const std::int64_t ago = std::max<std::int64_t>(0, (m_rows.Now() - micros) / 1'000'000);
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" (%1 s ago)").arg(ago);
}

QString Tooltips::DataTip(int row) const {
    // The row must exist in both the table and the history. The empty result makes the event
    // filter show nothing.
    if (!m_data || row < 0 || row >= m_data->rowCount() || row >= m_rows.Rows()) {
        return {};
    }
    const history::RowFacts& facts = m_rows.Row(row);
    const QTableWidgetItem* cell = m_data->item(row, kValueColumn);
    QStringList lines;
    lines << QStringLiteral("OID: ") + AfxFromBytes(facts.item.oid);
    lines << QStringLiteral("Name: ") + AfxFromBytes(facts.item.name);
    lines << QStringLiteral("Value: ") + WithLineFeeds(cell != nullptr ? cell->text() : QString());
    if (facts.answer) {
        const history::LastAnswer& answer = *facts.answer;
        lines << QStringLiteral("Syntax: ") + FromStd(history::SyntaxName(answer.syntax));
        if (IsOctetKind(answer.syntax)) {
            // A tooltip shows a screenful; the export has them all.
            const std::size_t shown = std::min(answer.bytes.size(), kTipBytes);
            // The count names the full length even when fewer bytes are held or shown. For a value
            // of 2000 bytes of which 1000 are held, the text says "2000 bytes, the first 512";
            // with 300 held it says "the first 300".
            const QString count =
                answer.byteCount > shown
                    ? QStringLiteral("%1 bytes, the first %2").arg(answer.byteCount).arg(shown)
                    : QStringLiteral("%1 bytes").arg(answer.byteCount);
            lines << QStringLiteral("Bytes (%1): ").arg(count) +
                         FromStd(history::HexText(std::string_view(answer.bytes).substr(0, shown)));
        } else if (answer.syntax == SNMP_SYNTAX_TIMETICKS) {
            lines << QStringLiteral("Time: ") +
                         FromStd(history::TimeTicksText(static_cast<std::uint32_t>(answer.number)));
        }
    }
    // Scales 0 and 1 both mean that numbers appear unchanged; a scale of 10 is shown as a division
    // by 10.
    const WORD scale = facts.item.scale;
    const QString unit = AfxFromBytes(facts.item.unit);
    lines << (scale > 1 ? QStringLiteral("Scale: numbers shown \u00F7 %1").arg(scale)
                        : QStringLiteral("Scale: numbers shown as they are")) +
                 QStringLiteral(", unit: ") + (unit.isEmpty() ? QStringLiteral("none") : unit);
    lines << QStringLiteral("Last answer: ") +
                 (facts.answer ? When(facts.answer->micros) : QStringLiteral("no answer yet"));
    if (m_rows.Stale(row)) {
        lines << QString::fromLatin1(kStaleDescription);
    }
    return lines.join(QLatin1Char('\n'));
}

QString Tooltips::MibFileTip() const {
    // Without a loaded file the text is empty, which the event filter treats as no tip.
    return m_rows.HasFile() ? AfxFromBytes(m_rows.Path()) : QString();
}

QString Tooltips::StatusTip() const {
    const std::optional<std::int64_t> last = m_rows.LastAnswerMicros();
    // The arg calls apply to the literal with the two counters only, so a percent sign in the
    // other parts is not taken for a placeholder.
    QString tip =
        QStringLiteral("Last answer: ") +
        (last ? When(*last) : QStringLiteral("none since Connect")) +
        QStringLiteral("\nRequests sent since Connect: %1\nAnswers received since Connect: %2")
            .arg(m_rows.RequestsSinceConnect())
            .arg(m_rows.AnswersSinceConnect()) +
        QLatin1Char('\n') + ReceiverText();
    // What is in force, when it is not what the dialog itself tells (a
    // community): the user and the protocols, never a passphrase.
    const SnmpSecurity security = SnmpGetSecurity();
    if (security.version == SnmpVersionSetting::V3) {
        tip += QLatin1Char('\n') + QString::fromStdString(SnmpDescribeSecurity(security));
    }
    return tip;
}

} // namespace desk

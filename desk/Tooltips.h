// Tooltips that tell what the dialog's cut-off texts really are: on a Data
// cell the row's full OID, name and value, the value's syntax, its bytes in
// hex (octet kinds) or its time (TimeTicks), the scale and unit, and when the
// last answer came; on the MIB file field the full path; on the status field
// the last answer, what went out and came in since Connect, and whether
// traps can arrive. Each is made when it is asked for, never per answer.
#pragma once

#include "desk/Desk.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTableWidget;

namespace history {
class RowHistory;
}

namespace desk {

// A plain text as a tooltip shows it: every character as it is (nothing read
// as markup), line breaks kept, long lines wrapped.
QString TipMarkup(const QString& plain);

class Tooltips final : public QObject, public Feature {
public:
    explicit Tooltips(const history::RowHistory& rows) : m_rows(rows) {}

    void DialogReady(QWidget* dialog) override;
    void DialogClosing() override;
    void AnswerShown(int row, const smiVALUE& value, const char* text) override;

    // The tips as plain text; empty where there is none.
    QString DataTip(int row) const;
    QString MibFileTip() const;
    QString StatusTip() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString When(std::int64_t micros) const;

    const history::RowHistory& m_rows;
    QPointer<QTableWidget> m_data;
    QPointer<QLabel> m_mibFile;
    QPointer<QLabel> m_status;
    // The Data tip last shown: its row, text and where.
    int m_tipRow = -1;
    QString m_tipShown;
    QPoint m_tipAt;
    QRect m_tipArea;
};

} // namespace desk

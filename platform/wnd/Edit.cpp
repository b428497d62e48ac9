/*
 * Enforces the limit with a validator that shortens the proposed text in place and then accepts
 * it. Text set by the program passes whole, and the textChanged handler records its length, which
 * later edits may keep but not exceed.
 */
#include "platform/wnd/Edit.h"

#include "platform/wnd/TextCodec.h"

#include <QValidator>

// Cuts away what an edit would add beyond the limit, taking the characters
// just before the cursor (the ones typed or pasted last).
class AfxEditLimiter : public QValidator {
public:
    explicit AfxEditLimiter(AfxEditWidget* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int& pos) const override {
        const int limit = m_edit->m_limit;
        const int length = AfxCountCharacters(input);
        // An overlong text can still be edited as long as it does not grow: with limit 5 and
        // accepted length 8, any text of up to 8 characters passes.
        if (m_edit->m_programmatic || limit <= 0 || length <= limit ||
            length <= m_edit->m_acceptedLength) {
            return Acceptable;
        }
        // Continuing that case, a paste that makes 10 characters loses the 2 before the cursor.
        int excess = length - std::max(limit, m_edit->m_acceptedLength);
        while (excess > 0 && pos > 0) {
            int start = pos - 1;
            // A surrogate pair counts as one character, so both halves are removed together.
            if (start > 0 && input.at(start).isLowSurrogate() &&
                input.at(start - 1).isHighSurrogate()) {
                --start;
            }
            input.remove(start, pos - start);
            pos = start;
            --excess;
        }
        return Acceptable;
    }

private:
    AfxEditWidget* m_edit;
};

AfxEditWidget::AfxEditWidget(QWidget* parent) : QLineEdit(parent) {
    setValidator(new AfxEditLimiter(this));
    connect(this, &QLineEdit::textChanged,
            [this](const QString& text) { m_acceptedLength = AfxCountCharacters(text); });
}

void AfxEditWidget::setTextUnlimited(const QString& text) {
    m_programmatic = true;
    setText(text);
    m_programmatic = false;
}

void AfxLimitEditText(QLineEdit* edit, int limit) {
    if (auto* ours = dynamic_cast<AfxEditWidget*>(edit)) {
        ours->setCharacterLimit(limit);
    } else if (edit) {
        // A plain QLineEdit counts UTF-16 units, and 32767 is Qt's default maximum. A null edit is
        // ignored.
        edit->setMaxLength(limit > 0 ? limit : 32767);
    }
}

void AfxSetEditTextUnlimited(QLineEdit* edit, const QString& text) {
    if (auto* ours = dynamic_cast<AfxEditWidget*>(edit)) {
        ours->setTextUnlimited(text);
    } else if (edit) {
        edit->setText(text);
    }
}

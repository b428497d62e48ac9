// The single-line edit control. Its limit works like the classic one: it
// stops the operator typing or pasting past it, but a text that the program
// sets is kept whole (so a too-long text can get in, and the data exchange
// then says so).
#pragma once

#include <QLineEdit>

class AfxEditWidget : public QLineEdit {
public:
    explicit AfxEditWidget(QWidget* parent = nullptr);

    // 0 means no limit. Counts characters (code points).
    void setCharacterLimit(int limit) { m_limit = limit; }

    void setTextUnlimited(const QString& text);

private:
    friend class AfxEditLimiter;
    int m_limit = 0;
    int m_acceptedLength = 0; // characters of the last text that got in
    bool m_programmatic = false;
};

// Limits an edit box (when it is one of ours); a plain QLineEdit gets a maximum length.
void AfxLimitEditText(QLineEdit* edit, int limit);
// Sets a text bypassing the limit.
void AfxSetEditTextUnlimited(QLineEdit* edit, const QString& text);

// The "SNMPv3" window: the SNMP version, the user, the security level, the
// protocols, the context and the two passphrases, typed in masked fields.
// "Use" puts them in force for the next message (Connect shows whether the
// agent takes them); the passphrases stay in memory for the run only, or
// also in the desktop keyring when the operator ticks the box for it.
#pragma once

#include "desk/Keyring.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace desk {

class SecurityWindow final : public QWidget {
public:
    // `keyring`: where passphrases are kept on request (not owned; may be null).
    explicit SecurityWindow(Keyring* keyring, QWidget* parent = nullptr);
    ~SecurityWindow() override;

    // Fills the fields from the settings in force (never the passphrases:
    // an empty passphrase field keeps the one in force) and shows the window.
    void Open();
    // What "Use" does; false, with the reason in Note(), when the fields
    // cannot be used.
    bool Apply();
    QString Note() const;

private:
    void Load();
    void ShowLevel();
    void SetNote(const QString& text);

    Keyring* m_keyring;
    QComboBox* m_version;
    QLineEdit* m_user;
    QComboBox* m_level;
    QComboBox* m_auth;
    QLineEdit* m_authPhrase;
    QComboBox* m_priv;
    QLineEdit* m_privPhrase;
    QLineEdit* m_context;
    QCheckBox* m_keep;
    QLabel* m_note;
    QPushButton* m_use;
    QPushButton* m_close;
};

} // namespace desk

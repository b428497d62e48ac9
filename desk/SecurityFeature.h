// SNMPv3 for the operator beside the dialog: the "SNMPv3" window (Ctrl+3, or
// "SNMPv3…" in the Community field's menu), the passphrases kept in the
// desktop keyring when asked for, and the boxes about the settings the
// program started with (an snmp.conf that others can read, a value that
// could not be used), shown once the dialog is on screen.
#pragma once

#include "desk/Desk.h"
#include "desk/Keyring.h"

#include <QKeySequence>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;

namespace desk {

class SecurityWindow;

class SecurityFeature final : public Feature {
public:
    // `problems`: one box each, in this order. `keyring`: null for the
    // desktop's own.
    explicit SecurityFeature(std::vector<std::string> problems = {},
                             std::unique_ptr<Keyring> keyring = nullptr);
    ~SecurityFeature() override;

    static QKeySequence Shortcut();

    void DialogReady(QWidget* dialog) override;
    void DialogClosing() override;

    void OpenWindow();
    SecurityWindow* Window() const { return m_window.get(); }
    // The Community field's context menu: the edit actions, then "SNMPv3…".
    std::unique_ptr<QMenu> CommunityMenu();

private:
    void FetchMissingPhrases();

    std::vector<std::string> m_problems;
    std::unique_ptr<Keyring> m_keyring;
    QPointer<QWidget> m_dialog;
    QPointer<QLineEdit> m_community;
    std::unique_ptr<SecurityWindow> m_window;
};

} // namespace desk

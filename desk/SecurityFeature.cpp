/*
 * Connects the SNMPv3 settings to the dialog. DialogReady installs the shortcut and the Community
 * field's menu, queues the start-up messages and asks the keyring for passphrases the settings
 * lack. The window is created on first use, kept for later openings and destroyed when the dialog
 * closes.
 */
#include "desk/SecurityFeature.h"

#include "desk/SecurityWindow.h"
#include "platform/base/AfxMessageBox.h"
#include "res/Resource.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

namespace desk {

namespace {

bool NeedsPhrases(const SnmpSecurity& security) {
    if (security.version != SnmpVersionSetting::V3 || security.user.empty()) {
        return false;
    }
    // Only what the level uses is asked for: with authentication but no privacy, an empty privacy
    // passphrase is fine, while AuthPriv needs both.
    return (security.level != SnmpSecurityLevel::NoAuthNoPriv && security.authPassphrase.Empty()) ||
           (security.level == SnmpSecurityLevel::AuthPriv && security.privPassphrase.Empty());
}

} // namespace

SecurityFeature::SecurityFeature(std::vector<std::string> problems,
                                 std::unique_ptr<Keyring> keyring)
    : m_problems(std::move(problems)),
      m_keyring(keyring ? std::move(keyring) : MakeDesktopKeyring()) {}

// Defined here, where SecurityWindow is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
SecurityFeature::~SecurityFeature() = default;

QKeySequence SecurityFeature::Shortcut() {
    return QKeySequence(Qt::CTRL | Qt::Key_3);
}

void SecurityFeature::DialogReady(QWidget* dialog) {
    m_dialog = dialog;
    auto* shortcut = new QShortcut(Shortcut(), dialog);
    QObject::connect(shortcut, &QShortcut::activated, dialog, [this] { OpenWindow(); });
    m_community = Desk::View<QLineEdit>(dialog, IDC_COMMUNITY);
    if (m_community) {
        m_community->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(m_community, &QWidget::customContextMenuRequested, m_community,
                         [this](const QPoint& at) {
                             std::unique_ptr<QMenu> menu = CommunityMenu();
                             if (menu) {
                                 menu->exec(m_community->mapToGlobal(at));
                             }
                         });
    }
    if (!m_problems.empty()) {
        // From the event loop, so that the box sits over the shown dialog.
        QTimer::singleShot(0, dialog, [problems = m_problems] {
            for (const std::string& text : problems) {
                AfxMessageBox(text.c_str(), MB_ICONERROR);
            }
        });
        // Cleared so that a second DialogReady does not repeat the boxes.
        m_problems.clear();
    }
    FetchMissingPhrases();
}

void SecurityFeature::DialogClosing() {
    // The window holds a plain pointer to the keyring, which this feature owns, so it goes first.
    m_window.reset();
    m_dialog = nullptr;
    m_community = nullptr;
}

void SecurityFeature::OpenWindow() {
    if (m_window == nullptr) {
        m_window = std::make_unique<SecurityWindow>(m_keyring.get());
    }
    m_window->Open();
}

std::unique_ptr<QMenu> SecurityFeature::CommunityMenu() {
    if (!m_community) {
        return nullptr;
    }
    // Qt leaves deleting the standard menu to the caller, so it is owned from the start and handed
    // on to whoever shows it.
    std::unique_ptr<QMenu> menu(m_community->createStandardContextMenu());
    menu->addSeparator();
    QAction* open = menu->addAction(QStringLiteral("SNMPv3…"));
    open->setShortcut(Shortcut());
    // The menu is the connection's context, so the connection ends with it.
    QObject::connect(open, &QAction::triggered, menu.get(), [this] { OpenWindow(); });
    return menu;
}

// Passphrases the operator asked the keyring to keep in an earlier run, for
// the user the program starts with, where snmp.conf gave none.
void SecurityFeature::FetchMissingPhrases() {
    const SnmpSecurity security = SnmpGetSecurity();
    if (!NeedsPhrases(security)) {
        return;
    }
    m_keyring->Fetch(security.user,
                     [user = security.user](KeyringPhrases phrases, const std::string& error) {
                         SnmpSecurity now = SnmpGetSecurity();
                         if (!error.empty() || now.user != user) {
                             return; // nothing kept for this user, or the operator has moved on
                         }
                         // Each passphrase is filled in only if still empty, so one that is
                         // already set wins over the stored one.
                         if (now.authPassphrase.Empty()) {
                             now.authPassphrase = phrases.auth;
                         }
                         if (now.privPassphrase.Empty()) {
                             now.privPassphrase = phrases.priv;
                         }
                         SnmpConfigureSecurity(now);
                     });
}

} // namespace desk

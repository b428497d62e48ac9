/*
 * Edits the SNMP settings that SnmpGetSecurity returns and SnmpConfigureSecurity replaces. Open
 * calls Load, which copies the settings into the form, and ShowLevel then enables the fields that
 * the chosen version and level use. Apply goes the other way: it builds a fresh SnmpSecurity from
 * the form, stops with a note at the first entry it cannot use, and otherwise puts the result in
 * force before any passphrase goes to the keyring. The combo boxes carry their enumerators as item
 * data, so reading and selecting do not depend on the order of the entries.
 */
#include "desk/SecurityWindow.h"

#include "desk/ToolWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace desk {

namespace {

// net-snmp refuses shorter passphrases (RFC 3414 section 11.2 asks for 8).
constexpr int kMinPassphrase = 8;

// The order here is the order in the box, and the first entry is the selected one until Load
// chooses another.
const SnmpVersionSetting kVersions[] = {SnmpVersionSetting::V1, SnmpVersionSetting::V2c,
                                        SnmpVersionSetting::V3};
const SnmpSecurityLevel kLevels[] = {SnmpSecurityLevel::NoAuthNoPriv, SnmpSecurityLevel::AuthNoPriv,
                                     SnmpSecurityLevel::AuthPriv};
// None has no entry here or in kPrivs: whether a protocol applies at all is decided by the
// security level.
const SnmpAuthProtocol kAuths[] = {SnmpAuthProtocol::MD5,    SnmpAuthProtocol::SHA,
                                   SnmpAuthProtocol::SHA224, SnmpAuthProtocol::SHA256,
                                   SnmpAuthProtocol::SHA384, SnmpAuthProtocol::SHA512};
const SnmpPrivProtocol kPrivs[] = {SnmpPrivProtocol::DES, SnmpPrivProtocol::AES,
                                   SnmpPrivProtocol::AES192, SnmpPrivProtocol::AES256};

// Taking the array by reference lets N be deduced, so the box gets one entry per element. The
// enumerator is stored as an int because Chosen and Choose read it back as one.
template <typename T, std::size_t N>
void Fill(QComboBox* box, const T (&values)[N], const char* (*name)(T)) {
    for (const T value : values) {
        box->addItem(QString::fromLatin1(name(value)), static_cast<int>(value));
    }
}

// The box must be filled first: with no current entry the data is invalid, toInt gives 0, and the
// result is whichever enumerator has that value.
template <typename T> T Chosen(const QComboBox* box) {
    return static_cast<T>(box->currentData().toInt());
}

// findData gives -1 for a value that is not offered, and the box then keeps its present selection.
template <typename T> void Choose(QComboBox* box, T value) {
    const int at = box->findData(static_cast<int>(value));
    if (at >= 0) {
        box->setCurrentIndex(at);
    }
}

const char* VersionLabel(SnmpVersionSetting version) {
    return version == SnmpVersionSetting::V1    ? "SNMPv1"
           : version == SnmpVersionSetting::V2c ? "SNMPv2c"
                                                : "SNMPv3";
}

// The typed text as a secret, and the field emptied with its characters
// overwritten first.
SnmpSecret TakePhrase(QLineEdit* field) {
    QString text = field->text();
    QByteArray bytes = text.toUtf8();
    // The secret has to be built before the fill below, or it would receive null characters
    // instead of the passphrase.
    SnmpSecret secret(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    bytes.fill('\0');
    text.fill(QLatin1Char('\0'));
    field->clear();
    return secret;
}

// The placeholder tells the operator what an empty field means to Apply: for the same user, the
// passphrase in force is kept. Input methods are switched off so that the keys reach the field
// directly instead of passing through a composition step.
QLineEdit* MaskedField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setEchoMode(QLineEdit::Password);
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    field->setPlaceholderText(QStringLiteral("unchanged"));
    return field;
}

} // namespace

// Every widget is created with this window as its parent, so Qt deletes them with it and the raw
// member pointers need no cleanup.
SecurityWindow::SecurityWindow(Keyring* keyring, QWidget* parent)
    : QWidget(parent, Qt::Window), m_keyring(keyring), m_version(new QComboBox(this)),
      m_user(new QLineEdit(this)), m_level(new QComboBox(this)), m_auth(new QComboBox(this)),
      m_authPhrase(MaskedField(this, "SecurityAuthPassphrase")), m_priv(new QComboBox(this)),
      m_privPhrase(MaskedField(this, "SecurityPrivPassphrase")), m_context(new QLineEdit(this)),
      m_keep(new QCheckBox(QStringLiteral("&Keep the passphrases in the desktop keyring"), this)),
      m_note(new QLabel(this)), m_use(new QPushButton(QStringLiteral("&Use"), this)),
      m_close(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("SecurityWindow"));
    MakeToolWindow(*this, QStringLiteral("SNMPv3"));
    setAccessibleDescription(
        QStringLiteral("The SNMP version and the SNMPv3 user and passphrases"));

    for (const SnmpVersionSetting version : kVersions) {
        m_version->addItem(QString::fromLatin1(VersionLabel(version)), static_cast<int>(version));
    }
    Fill(m_level, kLevels, SnmpSecurityLevelName);
    Fill(m_auth, kAuths, SnmpAuthProtocolName);
    Fill(m_priv, kPrivs, SnmpPrivProtocolName);
    m_version->setObjectName(QStringLiteral("SecurityVersion"));
    m_user->setObjectName(QStringLiteral("SecurityUser"));
    m_level->setObjectName(QStringLiteral("SecurityLevel"));
    m_auth->setObjectName(QStringLiteral("SecurityAuthProtocol"));
    m_priv->setObjectName(QStringLiteral("SecurityPrivProtocol"));
    m_context->setObjectName(QStringLiteral("SecurityContext"));
    m_keep->setObjectName(QStringLiteral("SecurityKeep"));
    m_note->setObjectName(QStringLiteral("SecurityNote"));
    m_note->setAccessibleDescription(QStringLiteral("What is in force"));
    m_use->setObjectName(QStringLiteral("SecurityUse"));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_keep->setEnabled(keyring != nullptr);

    auto* form = new QFormLayout;
    // One label both shows the shortcut and names the field. The buddy makes the letter after the
    // ampersand move the focus to the field, and the accessible name is the label without the
    // ampersand and its last character: "SNMP &version:" becomes "SNMP version". Each label must
    // therefore end in a colon.
    const auto row = [&](const char* label, QWidget* field) {
        auto* text = new QLabel(QString::fromUtf8(label), this);
        text->setBuddy(field);
        field->setAccessibleName(QString::fromUtf8(label).remove(QLatin1Char('&')).chopped(1));
        form->addRow(text, field);
    };
    row("SNMP &version:", m_version);
    row("U&ser:", m_user);
    row("Security &level:", m_level);
    row("&Authentication:", m_auth);
    row("Authentication &passphrase:", m_authPhrase);
    row("P&rivacy:", m_priv);
    row("Privac&y passphrase:", m_privPhrase);
    row("C&ontext:", m_context);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_use);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_keep);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    m_use->setDefault(true);

    // Connected only after the boxes are filled, because adding the first entry to an empty box
    // already changes its current index.
    connect(m_level, &QComboBox::currentIndexChanged, this, [this] { ShowLevel(); });
    connect(m_version, &QComboBox::currentIndexChanged, this, [this] { ShowLevel(); });
    connect(m_use, &QPushButton::clicked, this, [this] { Apply(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // A plain QWidget does not close on Escape as a QDialog does, so the shortcut supplies that.
    auto* close = new QShortcut(QKeySequence::Cancel, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

SecurityWindow::~SecurityWindow() = default;

// Loading each time discards edits that were typed earlier but not applied. Raising and activating
// bring the window forward when it is already open.
void SecurityWindow::Open() {
    Load();
    show();
    raise();
    activateWindow();
}

QString SecurityWindow::Note() const {
    return m_note->text();
}

void SecurityWindow::SetNote(const QString& text) {
    m_note->setText(text);
}

void SecurityWindow::Load() {
    const SnmpSecurity security = SnmpGetSecurity();
    Choose(m_version, security.version);
    m_user->setText(QString::fromStdString(security.user));
    Choose(m_level, security.level);
    // With None there is nothing to select, so the box keeps its last protocol as a suggestion for
    // when the level is raised.
    if (security.auth != SnmpAuthProtocol::None) {
        Choose(m_auth, security.auth);
    }
    if (security.priv != SnmpPrivProtocol::None) {
        Choose(m_priv, security.priv);
    }
    m_context->setText(QString::fromStdString(security.context));
    m_authPhrase->clear();
    m_privPhrase->clear();
    // Called directly because the boxes signal only a change of index: when the settings match
    // what is already selected, no signal arrives.
    ShowLevel();
    SetNote(QStringLiteral("In force: ") + QString::fromStdString(SnmpDescribeSecurity(security)));
}

// Each condition narrows the one before. Version 3 with AuthNoPriv gives auth true and priv false,
// so the authentication pair is enabled and the privacy pair is not; with SNMPv1 or SNMPv2c both
// are false whatever the level box says. Disabled fields keep their contents, so switching the
// version back restores the earlier choices.
void SecurityWindow::ShowLevel() {
    const bool v3 = Chosen<SnmpVersionSetting>(m_version) == SnmpVersionSetting::V3;
    const auto level = Chosen<SnmpSecurityLevel>(m_level);
    const bool auth = v3 && level != SnmpSecurityLevel::NoAuthNoPriv;
    const bool priv = v3 && level == SnmpSecurityLevel::AuthPriv;
    for (QWidget* field : {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_level),
                           static_cast<QWidget*>(m_context)}) {
        field->setEnabled(v3);
    }
    m_auth->setEnabled(auth);
    m_authPhrase->setEnabled(auth);
    m_priv->setEnabled(priv);
    m_privPhrase->setEnabled(priv);
    // Without authentication there is no passphrase to keep. Apply relies on this test too: an
    // enabled box means that m_keyring is not null.
    m_keep->setEnabled(m_keyring != nullptr && auth);
}

// Nothing is put in force until all checks have passed, so a false return leaves the earlier
// settings in use. For SNMPv1 and SNMPv2c only the version is set, and the other members keep
// their defaults.
bool SecurityWindow::Apply() {
    const SnmpSecurity current = SnmpGetSecurity();
    SnmpSecurity security;
    security.version = Chosen<SnmpVersionSetting>(m_version);
    if (security.version == SnmpVersionSetting::V3) {
        // Spaces around the user name are dropped, so a name of spaces alone counts as empty. The
        // context is taken exactly as typed.
        security.user = m_user->text().trimmed().toStdString();
        security.level = Chosen<SnmpSecurityLevel>(m_level);
        security.context = m_context->text().toStdString();
        if (security.user.empty()) {
            SetNote(QStringLiteral("SNMPv3 needs a user."));
            return false;
        }
        // A passphrase in force belongs to its user, so an empty field may reuse it only while the
        // user name is unchanged. A new user has to come with typed passphrases.
        const bool sameUser = security.user == current.user;
        if (security.level != SnmpSecurityLevel::NoAuthNoPriv) {
            security.auth = Chosen<SnmpAuthProtocol>(m_auth);
            if (m_authPhrase->text().isEmpty() && sameUser) {
                security.authPassphrase = current.authPassphrase;
            } else if (m_authPhrase->text().size() >= kMinPassphrase) {
                security.authPassphrase = TakePhrase(m_authPhrase);
            }
            // Catches all the cases that set no usable passphrase. Five typed characters match
            // neither branch above and stay in the field to be completed; an empty field with a
            // new user ends here as well, and so does a reused passphrase that is too short.
            if (security.authPassphrase.Size() < kMinPassphrase) {
                SetNote(QStringLiteral("The authentication passphrase needs at least %1 "
                                       "characters.")
                            .arg(kMinPassphrase));
                return false;
            }
        }
        if (security.level == SnmpSecurityLevel::AuthPriv) {
            security.priv = Chosen<SnmpPrivProtocol>(m_priv);
            // The same rule as for authentication, checked separately: one passphrase can be kept
            // while the other is replaced.
            if (m_privPhrase->text().isEmpty() && sameUser) {
                security.privPassphrase = current.privPassphrase;
            } else if (m_privPhrase->text().size() >= kMinPassphrase) {
                security.privPassphrase = TakePhrase(m_privPhrase);
            }
            if (security.privPassphrase.Size() < kMinPassphrase) {
                SetNote(QStringLiteral("The privacy passphrase needs at least %1 characters.")
                            .arg(kMinPassphrase));
                return false;
            }
        }
    }
    // Comes before the keyring, so the settings are in force whether or not the passphrases can be
    // stored.
    SnmpConfigureSecurity(security);
    const QString inForce = QStringLiteral("In force: ") +
                            QString::fromStdString(SnmpDescribeSecurity(security)) +
                            QStringLiteral(". Press Connect to use it.");
    SetNote(inForce);
    // The enabled test matters because a tick survives when the box is disabled, for example after
    // a change to NoAuthNoPriv.
    if (m_keep->isEnabled() && m_keep->isChecked()) {
        KeyringPhrases phrases{security.authPassphrase, security.privPassphrase};
        // The window may be destroyed before the keyring answers; the QPointer is then null and
        // the answer is dropped. The text is captured by value because inForce is a local of
        // Apply.
        QPointer<SecurityWindow> self(this);
        m_keyring->Store(security.user, phrases, [self, inForce](const std::string& error) {
            if (self == nullptr) {
                return;
            }
            self->SetNote(inForce + (error.empty()
                                         ? QStringLiteral("\nThe passphrases are kept in the "
                                                          "desktop keyring.")
                                         : QStringLiteral("\nThe desktop keyring did not keep "
                                                          "them (") +
                                               QString::fromStdString(error) +
                                               QStringLiteral("): they are used for this run "
                                                              "only.")));
        });
    }
    return true;
}

} // namespace desk

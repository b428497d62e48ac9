// SNMPv3 for the operator, in the real dialog over the scripted layer: the
// "SNMPv3" window reached by its key and by the Community field's menu, its
// masked fields and what "Use" puts in force, the keyring, the boxes of the
// start-up settings, the one box per Connect for a refused user, and where
// the settings in force are shown (never a passphrase).
#include "desk/Desk.h"
#include "desk/SecurityFeature.h"
#include "desk/SecurityWindow.h"
#include "desk/Tooltips.h"
#include "desk/TrapLogFeature.h"
#include "desk/TrapLogWindow.h"
#include "history/RowHistory.h"
#include "platform/winsnmp/SnmpSecurity.h"
#include "platform/winsnmp/V3Failures.h"
#include "tests/support/DialogFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The two phrases differ, and neither contains the other, so a test notices if they are swapped
// and can search shown text for each one separately. Both are longer than the 8 characters the
// window asks for.
constexpr const char* kAuthPhrase = "auth-secret-phrase";
constexpr const char* kPrivPhrase = "priv-secret-phrase";

// The keyring of a test: what was stored, per user; `broken` answers every
// call with an error, as a desktop without a keyring does.
struct MemoryKeyring final : desk::Keyring {
    // Lives outside the keyring object, because the feature owns that object. The test keeps the
    // Book to fill it beforehand, read it afterwards and change `broken` in the middle of a run.
    struct Book {
        std::map<std::string, std::pair<std::string, std::string>> entries;
        // Every user asked for, in call order, including those without an entry. An empty list
        // therefore proves that the keyring was never asked.
        std::vector<std::string> fetched;
        bool broken = false;
    };
    // Keeps only a reference, so the Book must outlive the keyring.
    explicit MemoryKeyring(Book& b) : book(b) {}
    // The entry is written during the call, and only the answer comes later. A test may look at
    // `entries` straight after the call but must wait for anything that depends on `done`. When
    // broken, nothing is written and an older entry stays.
    void Store(const std::string& user, const desk::KeyringPhrases& phrases,
               std::function<void(const std::string&)> done) override {
        if (!book.broken) {
            book.entries[user] = {std::string(phrases.auth.View()),
                                  std::string(phrases.priv.View())};
        }
        // A zero timer answers from the event loop, after the caller has returned. `broken` is
        // copied at the time of the call, so changing it later does not alter an answer already on
        // its way. An empty string means success.
        QTimer::singleShot(
            0, [done, broken = book.broken] { done(broken ? "no keyring on this desktop" : ""); });
    }
    void Fetch(const std::string& user,
               std::function<void(desk::KeyringPhrases, const std::string&)> done) override {
        book.fetched.push_back(user);
        const auto found = book.entries.find(user);
        // Starts as a failure and is cleared only when an entry is found. A broken keyring
        // therefore answers "not found" here, not the text that Store gives.
        desk::KeyringPhrases phrases;
        std::string error = "not found";
        if (!book.broken && found != book.entries.end()) {
            phrases.auth = SnmpSecret(found->second.first);
            phrases.priv = SnmpSecret(found->second.second);
            error.clear();
        }
        // `mutable` lets the lambda move its own copy of the phrases into `done`; otherwise the
        // captured copy would be const.
        QTimer::singleShot(0,
                           [done, phrases, error]() mutable { done(std::move(phrases), error); });
    }
    Book& book;
};

// Builds settings whose protocols fit the level and leaves the passphrases unset, as at a start
// where none was given. AuthPriv gives SHA256 with AES, AuthNoPriv gives SHA256 alone, and
// NoAuthNoPriv leaves both protocols at their defaults. A caller that needs passphrases sets them
// afterwards.
SnmpSecurity V3(const std::string& user, SnmpSecurityLevel level) {
    SnmpSecurity security;
    security.version = SnmpVersionSetting::V3;
    security.user = user;
    security.level = level;
    if (level != SnmpSecurityLevel::NoAuthNoPriv) {
        security.auth = SnmpAuthProtocol::SHA256;
    }
    if (level == SnmpSecurityLevel::AuthPriv) {
        security.priv = SnmpPrivProtocol::AES;
    }
    return security;
}

// The dialog with a desk holding the SNMPv3 feature (and the tooltips and
// trap log, which show what is in force).
struct SecuredDialog {
    // `problems` are the start-up messages that the feature shows once the dialog is up; most
    // tests pass none.
    explicit SecuredDialog(std::vector<std::string> problems = {}) {
        auto feature = std::make_unique<desk::SecurityFeature>(
            std::move(problems), std::make_unique<MemoryKeyring>(keyring));
        // The plain pointers are taken before the std::move calls below, which leave the
        // unique_ptrs empty. Ownership goes to the desk, so the pointers are only for use while
        // this struct lives.
        security = feature.get();
        auto tipFeature = std::make_unique<desk::Tooltips>(rows);
        tips = tipFeature.get();
        auto logFeature = std::make_unique<desk::TrapLogFeature>();
        log = logFeature.get();
        desk.Add(std::move(feature));
        desk.Add(std::move(tipFeature));
        desk.Add(std::move(logFeature));
        options.watcher = desk.Watcher();
        dialog.SetStartupOptions(options);
    }
    // Declared before `desk`, so it is destroyed after the feature whose MemoryKeyring refers to
    // it. Keep this order when adding members.
    MemoryKeyring::Book keyring;
    history::RowHistory rows;
    desk::Desk desk;
    desk::SecurityFeature* security = nullptr;
    desk::Tooltips* tips = nullptr;
    desk::TrapLogFeature* log = nullptr;
    StartupOptions options;
    // Last member, so it is destroyed first, before the desk whose watcher it was given.
    CAgentMonitorDlg dialog;
};

// Searches all levels below the window by object name and type. Gives null for a null window, an
// unknown name or a widget of another type, so the names used here must follow those set in the
// windows.
template <typename T> T* Child(QWidget* window, const char* name) {
    return window != nullptr ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Counts every send recorded so far, so a test compares two readings rather than expecting an
// absolute number.
std::size_t Sent() {
    return fake::CallsTo("SnmpSendMsg").size();
}

bool Mentions(const std::string& text, const char* secret) {
    return text.find(secret) != std::string::npos;
}

// Chooses entries by their exact text, so their order in the lists does not matter. The user is
// always "operator"; a test that needs another sets it after this call. Passphrases, context and
// the keep box are left as they were.
void Fill(desk::SecurityWindow* window, const char* level, const char* auth, const char* priv) {
    auto* levels = Child<QComboBox>(window, "SecurityLevel");
    auto* version = Child<QComboBox>(window, "SecurityVersion");
    // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) then leaves
    // the box with no choice, so the texts must match the window's letter for letter.
    version->setCurrentIndex(version->findText(QStringLiteral("SNMPv3")));
    Child<QLineEdit>(window, "SecurityUser")->setText(QStringLiteral("operator"));
    levels->setCurrentIndex(levels->findText(QString::fromLatin1(level)));
    auto* auths = Child<QComboBox>(window, "SecurityAuthProtocol");
    auths->setCurrentIndex(auths->findText(QString::fromLatin1(auth)));
    auto* privs = Child<QComboBox>(window, "SecurityPrivProtocol");
    privs->setCurrentIndex(privs->findText(QString::fromLatin1(priv)));
}

} // namespace

// Qt Test runs the private slots in the order declared, with init and cleanup around each one and
// around each data row.
class SecurityTest : public QObject {
    Q_OBJECT

private slots:
    // The settings in force belong to the process, not to a dialog, so they would carry over from
    // one test to the next. The default value puts SNMPv2c back.
    void init() { SnmpConfigureSecurity({}); }
    void cleanup() { SnmpConfigureSecurity({}); }

    void keyAndCommunityMenuOpenTheWindow();
    void useTakesTheTypedSettingsAndForgetsTheFields();
    void useRefusesWhatCannotWork_data();
    void useRefusesWhatCannotWork();
    void theKeyringKeepsPassphrasesOnlyWhenAsked();
    void theDesktopKeyringWithoutAServiceSaysSo();
    void startUpProblemsAreShownOverTheDialog();
    void aRefusedUserIsOneBoxAConnect();
    void whatIsInForceIsShownWithoutSecrets();
};

void SecurityTest::keyAndCommunityMenuOpenTheWindow() {
    DialogFixture f;
    SecuredDialog s;
    RunDialog(s.dialog, [&](AgentMonitorDlgTestAccess& d) {
        // The window is made on first use, so there is none until the key is pressed.
        QVERIFY(s.security->Window() == nullptr);
        auto* community = d.Find<QLineEdit>("IDC_COMMUNITY");
        community->setFocus();
        // Sent to the Community field while it has the focus, which shows that Ctrl+3 works even
        // when a text field would get the key first.
        QTest::keyClick(community, Qt::Key_3, Qt::ControlModifier);
        desk::SecurityWindow* window = s.security->Window();
        QVERIFY(window != nullptr);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("SNMPv3"));
        for (const char* name : {"SecurityAuthPassphrase", "SecurityPrivPassphrase"}) {
            QCOMPARE(Child<QLineEdit>(window, name)->echoMode(), QLineEdit::Password);
        }
        // A window to a screen reader, named by its title, every field by its label.
        QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(window);
        QCOMPARE(whole->role(), QAccessible::Window);
        QCOMPARE(whole->text(QAccessible::Name), QStringLiteral("SNMPv3"));
        const auto name = [&](const char* object) {
            return QAccessible::queryAccessibleInterface(Child<QWidget>(window, object))
                ->text(QAccessible::Name);
        };
        QCOMPARE(name("SecurityUser"), QStringLiteral("User"));
        QCOMPARE(name("SecurityAuthPassphrase"), QStringLiteral("Authentication passphrase"));
        // A list box reads its choice; what it is for is its label's.
        QCOMPARE(Child<QComboBox>(window, "SecurityPrivProtocol")->accessibleName(),
                 QStringLiteral("Privacy"));
        // The note has no label of its own; a screen reader gets the text it currently shows.
        QCOMPARE(name("SecurityNote"), Child<QLabel>(window, "SecurityNote")->text());
        window->close();

        // The field's own edit actions stay, "SNMPv3…" comes after them.
        std::unique_ptr<QMenu> menu = s.security->CommunityMenu();
        QVERIFY(menu != nullptr);
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << action->text();
        }
        // actions() counts separators too, with an empty text. More than two entries means that at
        // least two come before "SNMPv3…".
        QVERIFY2(texts.size() > 2 && texts.last() == QStringLiteral("SNMPv3…"),
                 qPrintable(texts.join(QLatin1Char('|'))));
        // filter() matches part of a text, so a mnemonic or a shortcut in the entry does no harm.
        // Exactly one match shows that the edit actions are present and not doubled.
        QVERIFY2(texts.filter(QStringLiteral("Paste")).size() == 1,
                 qPrintable(texts.join(QLatin1Char('|'))));
        // With this policy the field asks for a menu by signal instead of showing its built-in
        // one, which would lack the added entry.
        QCOMPARE(community->contextMenuPolicy(), Qt::CustomContextMenu);
        menu->actions().last()->trigger();
        // The same window object as before: closing it only hid it, so pointers to its children
        // stay good too.
        QTRY_VERIFY(window->isVisible());
    });
}

void SecurityTest::useTakesTheTypedSettingsAndForgetsTheFields() {
    DialogFixture f;
    SecuredDialog s;
    RunDialog(s.dialog, [&](AgentMonitorDlgTestAccess&) {
        s.security->OpenWindow();
        desk::SecurityWindow* window = s.security->Window();
        Fill(window, "authPriv", "SHA-512", "AES-256");
        auto* auth = Child<QLineEdit>(window, "SecurityAuthPassphrase");
        auto* priv = Child<QLineEdit>(window, "SecurityPrivPassphrase");
        // Typed key by key, as an operator would, where other tests use setText.
        QTest::keyClicks(auth, kAuthPhrase);
        QTest::keyClicks(priv, kPrivPhrase);
        Child<QLineEdit>(window, "SecurityContext")->setText(QStringLiteral("bridge1"));
        QTest::mouseClick(Child<QPushButton>(window, "SecurityUse"), Qt::LeftButton);

        // A copy of the settings at this moment; it has to be fetched again after each later
        // Apply.
        SnmpSecurity inForce = SnmpGetSecurity();
        // The enums are compared as int so that a failed check prints their numbers.
        QCOMPARE(int(inForce.version), int(SnmpVersionSetting::V3));
        QCOMPARE(inForce.user, std::string("operator"));
        QCOMPARE(int(inForce.level), int(SnmpSecurityLevel::AuthPriv));
        QCOMPARE(int(inForce.auth), int(SnmpAuthProtocol::SHA512));
        QCOMPARE(int(inForce.priv), int(SnmpPrivProtocol::AES256));
        QCOMPARE(inForce.context, std::string("bridge1"));
        QCOMPARE(std::string(inForce.authPassphrase.View()), std::string(kAuthPhrase));
        QCOMPARE(std::string(inForce.privPassphrase.View()), std::string(kPrivPhrase));
        // The typed text is gone from the window; the note names the user only.
        QVERIFY(auth->text().isEmpty());
        QVERIFY(priv->text().isEmpty());
        QVERIFY2(window->Note().contains(QStringLiteral("SNMPv3, user operator, authPriv "
                                                        "SHA-512/AES-256")),
                 qPrintable(window->Note()));

        // Opened again: the settings in force, the passphrase fields empty;
        // "Use" with them empty keeps the passphrases of the same user.
        window->close();
        s.security->OpenWindow();
        QCOMPARE(Child<QLineEdit>(window, "SecurityUser")->text(), QStringLiteral("operator"));
        QCOMPARE(Child<QComboBox>(window, "SecurityAuthProtocol")->currentText(),
                 QStringLiteral("SHA-512"));
        QVERIFY(auth->text().isEmpty());
        auto* levels = Child<QComboBox>(window, "SecurityLevel");
        // One level down: privacy is no longer used, so its field is disabled and Apply puts the
        // protocol None in force, although AES-256 was in force before. The authentication
        // passphrase survives because the user has not changed.
        levels->setCurrentIndex(levels->findText(QStringLiteral("authNoPriv")));
        QVERIFY(!priv->isEnabled());
        QVERIFY(window->Apply());
        inForce = SnmpGetSecurity();
        QCOMPARE(int(inForce.level), int(SnmpSecurityLevel::AuthNoPriv));
        QCOMPARE(std::string(inForce.authPassphrase.View()), std::string(kAuthPhrase));
        QCOMPARE(int(inForce.priv), int(SnmpPrivProtocol::None));

        // Back to SNMPv2c: the community of the dialog again.
        auto* version = Child<QComboBox>(window, "SecurityVersion");
        version->setCurrentIndex(version->findText(QStringLiteral("SNMPv2c")));
        // Under SNMPv2c the authentication field is disabled as well, and Apply succeeds without a
        // passphrase.
        QVERIFY(!auth->isEnabled());
        QVERIFY(window->Apply());
        QCOMPARE(int(SnmpGetSecurity().version), int(SnmpVersionSetting::V2c));
    });
}

// Each row breaks one rule and satisfies those checked before it, so the note can only come from
// that rule. The column names and types must match the QFETCH lines of the test.
void SecurityTest::useRefusesWhatCannotWork_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("auth");
    QTest::addColumn<QString>("priv");
    QTest::addColumn<QString>("note");
    // noAuthNoPriv needs no passphrase, which leaves the missing user as the only reason to
    // refuse.
    QTest::newRow("no user") << ""
                             << "noAuthNoPriv"
                             << ""
                             << ""
                             << "needs a user";
    QTest::newRow("no auth passphrase") << "op"
                                        << "authNoPriv"
                                        << ""
                                        << ""
                                        << "authentication";
    // Seven characters, one below the minimum of 8.
    QTest::newRow("short auth passphrase") << "op"
                                           << "authNoPriv"
                                           << "7-chars"
                                           << ""
                                           << "at least 8";
    // "long-enough" has 11 characters and passes the authentication check, so the refusal is about
    // privacy.
    QTest::newRow("no priv passphrase") << "op"
                                        << "authPriv"
                                        << "long-enough"
                                        << ""
                                        << "privacy passphrase";
    QTest::newRow("short priv passphrase") << "op"
                                           << "authPriv"
                                           << "long-enough"
                                           << "short"
                                           << "privacy passphrase";
}

void SecurityTest::useRefusesWhatCannotWork() {
    QFETCH(QString, user);
    QFETCH(QString, level);
    QFETCH(QString, auth);
    QFETCH(QString, priv);
    QFETCH(QString, note);
    DialogFixture f;
    SecuredDialog s;
    RunDialog(s.dialog, [&](AgentMonitorDlgTestAccess&) {
        s.security->OpenWindow();
        desk::SecurityWindow* window = s.security->Window();
        // The temporary byte array lives until the end of this statement, so the pointer is good
        // for the whole call to Fill.
        Fill(window, level.toLatin1().constData(), "SHA", "AES");
        // Must come after Fill, which has just written "operator" here; otherwise the row without
        // a user would not test anything.
        Child<QLineEdit>(window, "SecurityUser")->setText(user);
        // setText also works on a disabled field, so the same lines serve every level.
        Child<QLineEdit>(window, "SecurityAuthPassphrase")->setText(auth);
        Child<QLineEdit>(window, "SecurityPrivPassphrase")->setText(priv);
        QVERIFY(!window->Apply());
        QVERIFY2(window->Note().contains(note), qPrintable(window->Note()));
        // Nothing changed in the layer.
        QCOMPARE(int(SnmpGetSecurity().version), int(SnmpVersionSetting::V2c));
    });
}

void SecurityTest::theKeyringKeepsPassphrasesOnlyWhenAsked() {
    DialogFixture f;
    {
        SecuredDialog s;
        RunDialog(s.dialog, [&](AgentMonitorDlgTestAccess&) {
            s.security->OpenWindow();
            desk::SecurityWindow* window = s.security->Window();
            Fill(window, "authPriv", "SHA", "AES");
            Child<QLineEdit>(window, "SecurityAuthPassphrase")->setText(kAuthPhrase);
            Child<QLineEdit>(window, "SecurityPrivPassphrase")->setText(kPrivPhrase);
            QVERIFY(window->Apply()); // not asked: nothing stored
            // Can be checked at once, since MemoryKeyring writes its entry within the Store call.
            QVERIFY(s.keyring.entries.empty());

            Child<QCheckBox>(window, "SecurityKeep")->setChecked(true);
            QVERIFY(window->Apply());
            // The note changes only when the keyring's answer arrives through the event loop,
            // hence the wait.
            QTRY_VERIFY(window->Note().contains(QStringLiteral("kept in the desktop keyring")));
            const auto stored = s.keyring.entries.find("operator");
            QVERIFY(stored != s.keyring.entries.end());
            QCOMPARE(stored->second.first, std::string(kAuthPhrase));
            QCOMPARE(stored->second.second, std::string(kPrivPhrase));

            // A desktop whose keyring fails: said so, the passphrases stay in
            // force for the run.
            s.keyring.broken = true;
            QVERIFY(window->Apply());
            QTRY_VERIFY2(window->Note().contains(QStringLiteral("for this run only")),
                         qPrintable(window->Note()));
            QVERIFY(window->Note().contains(QStringLiteral("no keyring on this desktop")));
            QCOMPARE(std::string(SnmpGetSecurity().authPassphrase.View()),
                     std::string(kAuthPhrase));
        });
    }

    // The next start for that user, with no passphrase from snmp.conf, takes
    // them from the keyring; another user's start does not.
    struct Start {
        const char* user;
        bool found;
    };
    for (const Start start : {Start{"operator", true}, Start{"stranger", false}}) {
        // Set before the dialog exists, in the place of what snmp.conf would have given: a user
        // and a level, but no passphrases.
        SnmpConfigureSecurity(V3(start.user, SnmpSecurityLevel::AuthPriv));
        SecuredDialog s;
        // The entry is added after the feature was built, so it is found only because the feature
        // asks when the dialog runs, not in its constructor.
        s.keyring.entries["operator"] = {kAuthPhrase, kPrivPhrase};
        RunDialog(s.dialog, [&](AgentMonitorDlgTestAccess&) {
            // Asked exactly once, and for the configured user. The stranger is looked up too, but
            // has no entry.
            QCOMPARE(s.keyring.fetched, std::vector<std::string>{start.user});
            if (start.found) {
                // Waits for the privacy passphrase only; the authentication one is then compared
                // directly, so both must come into force together.
                QTRY_COMPARE(std::string(SnmpGetSecurity().privPassphrase.View()),
                             std::string(kPrivPhrase));
                QCOMPARE(std::string(SnmpGetSecurity().authPassphrase.View()),
                         std::string(kAuthPhrase));
            } else {
                // An absence cannot be waited for, so the event loop is run to deliver the "not
                // found" answer before checking that nothing was filled in.
                QTest::qWait(0); // the answer comes from the event loop
                QCoreApplication::processEvents();
                QVERIFY(SnmpGetSecurity().authPassphrase.Empty());
            }
        });
    }

    // Passphrases already given (snmp.conf) are not asked for.
    SnmpSecurity given = V3("operator", SnmpSecurityLevel::AuthNoPriv);
    // authNoPriv needs only this passphrase, so nothing is missing and there is no reason to ask
    // the keyring.
    given.authPassphrase = SnmpSecret("from-snmp-conf");
    SnmpConfigureSecurity(given);
    SecuredDialog s;
    RunDialog(s.dialog, [&](AgentMonitorDlgTestAccess&) { QVERIFY(s.keyring.fetched.empty()); });
}

// Run with no session bus (the ctest entry desk_security_no_keyring_test):
// the real keyring, which has nowhere to keep anything, and says so at once.
void SecurityTest::theDesktopKeyringWithoutAServiceSaysSo() {
    // Any other value skips the test, and so does a variable that is not set.
    if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS") !=
        QStringLiteral("unix:path=/nonexistent/agentmon-test-bus")) {
        QSKIP("only without a session bus: a test must not write to a real keyring");
    }
    std::unique_ptr<desk::Keyring> keyring = desk::MakeDesktopKeyring();
    desk::KeyringPhrases phrases{SnmpSecret(kAuthPhrase), SnmpSecret(kPrivPhrase)};
    // Tells "no answer yet" (no value) from "answered without error" (an empty string), which a
    // plain string could not.
    std::optional<std::string> stored;
    keyring->Store("operator", phrases, [&](const std::string& error) { stored = error; });
    // 20 seconds instead of the usual 5, since the answer comes from the real keyring code.
    QTRY_VERIFY_WITH_TIMEOUT(stored.has_value(), 20000);
    QVERIFY(!stored->empty());
    // The error text may be shown to the operator, so it must not repeat the passphrase.
    QVERIFY2(stored->find(kAuthPhrase) == std::string::npos, stored->c_str());
    std::optional<std::string> fetched;
    keyring->Fetch("operator", [&](desk::KeyringPhrases found, const std::string& error) {
        // A failed QVERIFY returns from this lambda only; `fetched` then stays without a value and
        // the wait below fails too.
        QVERIFY(found.auth.Empty());
        fetched = error;
    });
    QTRY_VERIFY_WITH_TIMEOUT(fetched.has_value(), 20000);
    QVERIFY(!fetched->empty());
}

void SecurityTest::startUpProblemsAreShownOverTheDialog() {
    DialogFixture f;
    SecuredDialog s({"first problem", "second problem"});
    RunDialog(s.dialog, [&](AgentMonitorDlgTestAccess& d) {
        QVERIFY(f.boxes.Texts().empty()); // not before the dialog is on screen
        // Compares the whole list, so the order and the number of boxes count, one box for each
        // problem.
        QTRY_COMPARE(f.boxes.Texts(),
                     (std::vector<std::string>{"first problem", "second problem"}));
        // Polling goes on behind the boxes; three more ticks must not show the problems again.
        d.Ticks(3);
        QCOMPARE(f.boxes.Texts().size(), 2u); // once
    });
}

void SecurityTest::aRefusedUserIsOneBoxAConnect() {
    DialogFixture f;
    // Has to be in force before RunConnected, so that the Connect is already made with this user.
    SnmpConfigureSecurity(V3("operator", SnmpSecurityLevel::AuthPriv));
    f.RunConnected("GET,1.3.6.1.2.1.1.5.0,Name,,\n", [&](AgentMonitorDlgTestAccess& d) {
        d.Ticks(2);
        QVERIFY(f.boxes.Texts().empty());
        // Puts the failure straight into the layer, for the dialog's own session. The dialog picks
        // it up on its next tick, which opens the box.
        winsnmp::RecordV3Failure(d.Session(), SnmpV3FailureKind::WrongDigest, "operator");
        d.Tick();
        QCOMPARE(f.boxes.Texts().size(), 1u);
        const std::string box = f.boxes.Texts()[0];
        QVERIFY2(Mentions(box, "\"operator\"") && Mentions(box, "authentication passphrase"),
                 box.c_str());
        QVERIFY2(Mentions(box, "Polling goes on"), box.c_str());

        // More failures of the same Connect: no more boxes, and the poll
        // goes on.
        const std::size_t sent = Sent();
        winsnmp::RecordV3Failure(d.Session(), SnmpV3FailureKind::DecryptionError, "operator");
        d.Ticks(3);
        QCOMPARE(f.boxes.Texts().size(), 1u);
        QCOMPARE(Sent(), sent + 3);

        // The next Connect forgets the old failure, then tells a new one.
        d.ConnectToLoopback();
        d.Ticks(2);
        // Texts() keeps every box since the test began. Still 1 means that the new Connect brought
        // up nothing old; the next failure makes it 2, found at index 1.
        QCOMPARE(f.boxes.Texts().size(), 1u);
        // The session is asked for again, because the dialog has connected anew since the first
        // failure.
        winsnmp::RecordV3Failure(d.Session(), SnmpV3FailureKind::UnknownUser, "operator");
        d.Tick();
        QCOMPARE(f.boxes.Texts().size(), 2u);
        QVERIFY2(Mentions(f.boxes.Texts()[1], "does not know"), f.boxes.Texts()[1].c_str());
    });
}

void SecurityTest::whatIsInForceIsShownWithoutSecrets() {
    DialogFixture f;
    SnmpSecurity security = V3("operator", SnmpSecurityLevel::AuthPriv);
    security.authPassphrase = SnmpSecret(kAuthPhrase);
    security.privPassphrase = SnmpSecret(kPrivPhrase);
    // `security` is only prepared above and not yet in force, so the dialog starts with SNMPv2c
    // and both states can be seen in one run.
    SecuredDialog s;
    RunDialog(s.dialog, [&](AgentMonitorDlgTestAccess&) {
        // SNMPv2c: the tooltip as it always was.
        QVERIFY(!s.tips->StatusTip().contains(QStringLiteral("SNMPv")));
        s.log->OpenWindow();
        auto* line = Child<QLabel>(s.log->Window(), "TrapLogSecurity");
        QVERIFY(line != nullptr);
        // isVisibleTo asks whether the line would show if its window did, so the result does not
        // depend on the window being on screen yet.
        QVERIFY(!line->isVisibleTo(s.log->Window()));

        SnmpConfigureSecurity(security);
        const QString described = QStringLiteral("SNMPv3, user operator, authPriv SHA-256/AES");
        // Read after the change, since the text follows the settings in force at the time of the
        // call.
        const QString tip = s.tips->StatusTip();
        // The description is the last line of the tip, on a line of its own after the usual text.
        QVERIFY2(tip.endsWith(QLatin1Char('\n') + described), qPrintable(tip));
        // Called directly, so the line is up to date without waiting for the window to refresh
        // itself.
        s.log->Window()->Sync();
        QCOMPARE(line->text(), described);
        QVERIFY(line->isVisibleTo(s.log->Window()));
        for (const QString& shown : {tip, line->text()}) {
            QVERIFY(!shown.contains(QString::fromLatin1(kAuthPhrase)));
            QVERIFY(!shown.contains(QString::fromLatin1(kPrivPhrase)));
        }
    });
}

QTEST_MAIN(SecurityTest)
#include "SecurityTest.moc"

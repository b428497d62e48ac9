// The MIB file named with --mib, in the real dialog (offscreen): it is read
// once the dialog is on screen, so the reader's boxes sit over the dialog, and
// a relative name that --check can read is read by the dialog too, while the
// field shows the full path.
#include "app/MibCheck.h"
#include "app/Options.h"
#include "platform/base/AfxMessageBox.h"
#include "platform/wnd/QtPresenters.h"
#include "platform/wnd/WinApp.h"
#include "res/ResourceModule.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/TempDir.h"
#include "ui/AgentMonitorDlg.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kRecord = "GET,1.3.6.1.2.1.1.5.0,System name,,\n";
constexpr int kWaitMs = 10000;

QString FieldText(QWidget* dialog, const char* name) {
    QWidget* field = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    return field ? field->property("text").toString() : QStringLiteral("no %1").arg(name);
}

QStringList DataOids(QWidget* dialog) {
    QStringList oids;
    if (auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("IDC_DATA_LIST"))) {
        for (int row = 0; row < list->rowCount(); ++row) {
            oids << (list->item(row, 0) ? list->item(row, 0)->text() : QString());
        }
    }
    return oids;
}

// A chain of folders below `top` whose full path grows past 4,096 bytes,
// made and removed one step at a time (each call sees a short name only).
class DeepFolders {
public:
    DeepFolders(const std::string& top, int depth) : m_top(top), m_depth(depth) {
        QVERIFY(getcwd(m_home, sizeof m_home) != nullptr);
        QVERIFY(chdir(top.c_str()) == 0);
        for (int i = 0; i < depth; ++i) {
            QVERIFY(mkdir(Component().c_str(), 0755) == 0);
            QVERIFY(chdir(Component().c_str()) == 0);
        }
        QVERIFY(chdir(m_home) == 0);
    }
    ~DeepFolders() {
        if (chdir(m_top.c_str()) != 0) {
            return;
        }
        for (int i = 0; i < m_depth; ++i) {
            if (chdir(Component().c_str()) != 0) {
                break;
            }
        }
        unlink("items.csv");
        for (int i = 0; i < m_depth && chdir("..") == 0; ++i) {
            rmdir(Component().c_str());
        }
        if (chdir(m_home) != 0) {
            std::perror("chdir");
        }
    }
    DeepFolders(const DeepFolders&) = delete;
    DeepFolders& operator=(const DeepFolders&) = delete;

    static std::string Component() { return std::string(200, 'd'); }
    // The chain below the first `levels` folders, as a relative name.
    std::string Below(int levels) const {
        std::string path;
        for (int i = levels; i < m_depth; ++i) {
            path += Component() + "/";
        }
        return path;
    }

private:
    std::string m_top;
    int m_depth;
    char m_home[4096] = {};
};

// Runs the dialog modally with `options` as the program's start gives them,
// the dialog being the application's main window; `body` runs once it shows.
void RunStarted(CAgentMonitorDlg& dialog, const StartupOptions& options,
                const std::function<void(QWidget*)>& body) {
    dialog.SetStartupOptions(options);
    AfxGetApp()->m_pMainWnd = &dialog;
    QTimer::singleShot(0, [&] {
        QWidget* window = dialog.GetSafeWidget();
        if (window && QTest::qWaitForWindowExposed(window)) {
            body(window);
        }
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    AfxGetApp()->m_pMainWnd = nullptr;
}

} // namespace

class StartupMibTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AfxSetResourceModule(&AgentmonResourceModule()); }
    void readersBoxSitsOverTheShownDialog();
    void longRelativeNameIsReadAndShownInFull();

private:
    CWinApp m_app; // untitled: the title comes from the string table
};

void StartupMibTest::readersBoxSitsOverTheShownDialog() {
    TempDir dir;
    const std::string path = dir.Write("broken.csv", std::string(kRecord) + "TRAP\n");
    // The real box: it runs its own loop, in which this timer finds it.
    MessageBoxPresenter previous = SetMessageBoxPresenter(AfxPresentQtMessageBox);
    CAgentMonitorDlg dialog;
    QWidget* window = nullptr;
    QStringList seen; // for each box: its text, parent, and where it stands
    QTimer finder;
    finder.setInterval(10);
    QObject::connect(&finder, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            window = dialog.GetSafeWidget();
            const bool overDialog =
                window != nullptr && window->frameGeometry().contains(box->geometry().center());
            seen << box->text() + QStringLiteral(" | parent is the dialog: ") +
                        (box->parentWidget() == window ? "yes" : "no") +
                        QStringLiteral(" | dialog shown: ") +
                        (window != nullptr && window->isVisible() ? "yes" : "no") +
                        QStringLiteral(" | over it: ") + (overDialog ? "yes" : "no");
            box->accept();
        }
    });
    finder.start();
    const char* const argv[] = {"agentmon", "--mib", path.c_str()};
    RunStarted(dialog, DialogStartup(ParseAppOptions(3, argv)), [&](QWidget* shown) {
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, kWaitMs);
        QCOMPARE(DataOids(shown), QStringList{"1.3.6.1.2.1.1.5.0"});
    });
    finder.stop();
    SetMessageBoxPresenter(std::move(previous));
    QCOMPARE(seen, QStringList{"OID cann't be empty at line 3 | parent is the dialog: yes | "
                               "dialog shown: yes | over it: yes"});
}

void StartupMibTest::longRelativeNameIsReadAndShownInFull() {
    TempDir dir;
    constexpr int kDepth = 24; // 24 folders of 200 bytes: more than 4,800 bytes
    DeepFolders folders(dir.Path(), kDepth);
    char home[4096];
    QVERIFY(getcwd(home, sizeof home) != nullptr);
    // From the 12th folder down, the name is short enough to open.
    QVERIFY(chdir(dir.Path().c_str()) == 0);
    for (int i = 0; i < 12; ++i) {
        QVERIFY(chdir(DeepFolders::Component().c_str()) == 0);
    }
    const std::string relative = folders.Below(12) + "items.csv";
    {
        std::FILE* file = std::fopen(relative.c_str(), "wb");
        QVERIFY(file != nullptr);
        std::fputs(kRecord, file);
        std::fclose(file);
    }
    std::string full = dir.Path() + "/" + folders.Below(0) + "items.csv";
    QVERIFY(full.size() > 4096);

    // --check reads it by that name ...
    std::FILE* listing = std::tmpfile();
    QVERIFY(listing != nullptr);
    QCOMPARE(RunMibCheck(relative.c_str(), listing), kCheckClean);
    std::fclose(listing);

    // ... and so does the dialog, showing the full path.
    const char* const argv[] = {"agentmon", "--mib", relative.c_str()};
    const StartupOptions options = DialogStartup(ParseAppOptions(3, argv));
    QCOMPARE(options.mibLabel, full);
    BoxRecorder boxes;
    CAgentMonitorDlg dialog;
    RunStarted(dialog, options, [&](QWidget* shown) {
        QTRY_COMPARE_WITH_TIMEOUT(DataOids(shown), QStringList{"1.3.6.1.2.1.1.5.0"}, kWaitMs);
        QCOMPARE(FieldText(shown, "IDC_MIB_FILE"), QString::fromStdString(full));
    });
    QVERIFY(chdir(home) == 0);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{});
}

QTEST_MAIN(StartupMibTest)
#include "StartupMibTest.moc"

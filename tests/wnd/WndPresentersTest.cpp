// The real modal boxes behind AfxMessageBox and CFileDialog: what they show,
// what they return, and that timers keep ticking while they are open.
#include "platform/wnd/Afx.h"
#include "platform/wnd/QtPresenters.h"
#include "platform/wnd/Resources.h"
#include "tests/support/TempDir.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// The blank at the end belongs to the test: the box's title is compared with it in place, so the
// caption must come through untrimmed.
const StringResource kStrings[] = {{AFX_IDS_APP_TITLE, "Box caption from the table "}};
const ResourceModule kModule = {{}, {}, kStrings};

// Runs `whileOpen` once the modal box or dialog that `open` shows is up,
// with it as argument; the box is closed afterwards whatever happened.
template <typename Widget> void WhileModal(const std::function<void(Widget*)>& whileOpen) {
    // Must be called before the box is opened. The zero timer fires once an event loop runs, and
    // that is the loop of the modal box itself. The function is copied because WhileModal has
    // returned by then; whatever it captures by reference has to live until the modal call
    // returns.
    QTimer::singleShot(0, [whileOpen] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed QVERIFY or QCOMPARE only returns from the function it stands in, here the
        // callback. Without this guard the box would then stay open and the test would hang in its
        // loop. The active window is asked for again because the callback has usually closed the
        // box already.
        auto closer = qScopeGuard([] {
            if (QWidget* still = QApplication::activeModalWidget()) {
                still->close();
            }
        });
        auto* widget = qobject_cast<Widget*>(modal);
        QVERIFY2(widget, "the expected modal window is not up");
        whileOpen(widget);
    });
}

// Counts the ticks of a 10 ms timer.
struct Ticker {
    int ticks = 0;
    QTimer timer;
    // The timer needs a running event loop to tick, so ticks counted while a box is open show that
    // its loop serves timers too.
    Ticker() {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
        timer.start(10);
    }
};

} // namespace

class WndPresentersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBoxShowsTitleIconTextAndOneButton_data();
    void messageBoxShowsTitleIconTextAndOneButton();
    void messageBoxBelongsToTheMainWindow();
    void fileDialogOffersTheFilterAndTakesMissingFiles();
    void fileDialogCancelChangesNothing();
    void fileDialogWritesNoSettings_data();
    void fileDialogWritesNoSettings();

private:
    CWinApp m_app; // without a name: the title comes from the string table
};

// Qt Test runs this once before the other slots, so the string table and the Qt message box are in
// place for all of them. The module is passed by address and lives at namespace scope.
void WndPresentersTest::initTestCase() {
    AfxSetResourceModule(&kModule);
    AfxInstallQtMessageBox();
}

void WndPresentersTest::messageBoxShowsTitleIconTextAndOneButton_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("icon");
    QTest::newRow("error box with CR LF breaks")
        << QByteArray("No host name!\r\nSecond line\r\n") << uint(MB_ICONERROR)
        << QStringLiteral("No host name!\nSecond line\n") << int(QMessageBox::Critical);
    // CR LF has to be taken as one break before a lone CR is: "\r", then "\r\n", gives two line
    // feeds, where replacing each character would give three.
    QTest::newRow("lone CR is a break too")
        << QByteArray("a\r\r\nb") << uint(MB_ICONERROR) << QStringLiteral("a\n\nb")
        << int(QMessageBox::Critical);
    // The box must not read <b> as markup, and the three bytes E6 96 87 must come out as the one
    // character U+6587.
    QTest::newRow("markup and UTF-8 stay text")
        << QByteArray("Cann't open config file /tmp/<b>\xE6\x96\x87.csv") << uint(MB_ICONERROR)
        << QStringLiteral("Cann't open config file /tmp/<b>\u6587.csv")
        << int(QMessageBox::Critical);
    QTest::newRow("warning") << QByteArray("Please enter no more than 32 characters.")
                             << uint(MB_ICONEXCLAMATION)
                             << QStringLiteral("Please enter no more than 32 characters.")
                             << int(QMessageBox::Warning);
}

void WndPresentersTest::messageBoxShowsTitleIconTextAndOneButton() {
    QFETCH(QByteArray, text);
    QFETCH(uint, type);
    QFETCH(QString, shown);
    QFETCH(int, icon);
    Ticker ticker;
    // Checks inside the callback count only if it runs, so the test also requires that it reached
    // the box.
    bool seen = false;
    WhileModal<QMessageBox>([&](QMessageBox* box) {
        seen = true;
        QCOMPARE(box->windowTitle(), QStringLiteral("Box caption from the table "));
        QCOMPARE(box->text(), shown);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
        // The box is modal, yet time goes on behind it.
        const int before = ticker.ticks;
        // QTRY_VERIFY keeps processing events while it waits; three ticks of 10 ms are due after
        // about 30 ms.
        QTRY_VERIFY(ticker.ticks >= before + 3);
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    });
    QCOMPARE(AfxMessageBox(text.constData(), type), IDOK);
    QVERIFY(seen);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void WndPresentersTest::messageBoxBelongsToTheMainWindow() {
    CWnd main;
    QWidget window;
    QVERIFY(main.Attach(&window));
    window.show();
    m_app.m_pMainWnd = &main;
    // `main` is a local, so the application's pointer to it must be cleared even when a check
    // below returns early.
    auto restore = qScopeGuard([this] { m_app.m_pMainWnd = nullptr; });
    QWidget* owner = nullptr;
    WhileModal<QMessageBox>([&](QMessageBox* box) {
        // The parent is noted while the box is still there and compared after AfxMessageBox has
        // returned.
        owner = box->parentWidget();
        box->accept();
    });
    AfxMessageBox("owned", MB_ICONERROR);
    QCOMPARE(owner, &window);
    main.Detach();
}

void WndPresentersTest::fileDialogOffersTheFilterAndTakesMissingFiles() {
    TempDir dir;
    dir.Write("a.csv", "GET,1.1,a,1,u\n");
    dir.Write("b.txt", "not a MIB file\n");
    const QString previous = QDir::currentPath();
    // The dialog is given no folder, so it starts in the current one. `restore` is declared after
    // `dir` and therefore runs first, leaving the folder before TempDir goes away.
    QDir::setCurrent(QString::fromStdString(dir.Path()));
    auto restore = qScopeGuard([previous] { QDir::setCurrent(previous); });

    Ticker ticker;
    QStringList listed;
    WhileModal<QFileDialog>([&](QFileDialog* dialog) {
        // The MFC filter pairs a label with a pattern, split by "|" and ended by "||". Qt wants
        // the pattern in parentheses, which this label already has.
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("MIB file(*.csv)")});
        // AnyFile is what lets a name without a file through; ExistingFile would refuse
        // missing.csv below.
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QModelIndex folder = model->index(QString::fromStdString(dir.Path()));
        // QFileSystemModel reads a folder in the background, so the rows appear only after some
        // events have been processed.
        QTRY_VERIFY(model->rowCount(folder) > 0);
        for (int row = 0; row < model->rowCount(folder); ++row) {
            listed << model->index(row, 0, folder).data().toString();
        }
        const int before = ticker.ticks;
        QTRY_VERIFY(ticker.ticks >= before + 3);
        // The operator types the name of a file that does not exist.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->clear();
        QTest::keyClicks(name, "missing.csv");
        QTest::keyClick(name, Qt::Key_Return);
    });
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "MIB file(*.csv)|*.csv||");
    QCOMPARE(dialog.DoModal(), INT_PTR(IDOK));
    // Only a bare name was typed, so the full path shows that it was joined to the folder the
    // dialog stood in.
    QCOMPARE(QString(dialog.GetPathName()), QString::fromStdString(dir.Path() + "/missing.csv"));
    QCOMPARE(QString(dialog.GetFileName()), QStringLiteral("missing.csv"));
    // b.txt lies in the same folder, so a list with a.csv alone shows that the filter works.
    QCOMPARE(listed, QStringList{QStringLiteral("a.csv")});
}

void WndPresentersTest::fileDialogCancelChangesNothing() {
    WhileModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "MIB file(*.csv)|*.csv||");
    QCOMPARE(dialog.DoModal(), INT_PTR(IDCANCEL));
    QVERIFY(dialog.GetPathName().IsEmpty());
}

// Files (not folders) under `folder`, relative to it.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    // Hidden is needed because folders such as .config begin with a dot and would be left out
    // otherwise.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    return files;
}

void WndPresentersTest::fileDialogWritesNoSettings_data() {
    QTest::addColumn<bool>("choose");
    QTest::newRow("Cancel") << false;
    QTest::newRow("a file chosen") << true;
}

// Qt's file dialog would keep its state in ~/.config/QtProject.conf; no
// option asks for that, so the user's home stays as it was.
void WndPresentersTest::fileDialogWritesNoSettings() {
    QFETCH(bool, choose);
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    QVERIFY(!home.isEmpty());
    // With the configuration folder inside the home, one listing of the home covers both.
    QVERIFY(config.startsWith(home)); // the test kit's own home, whole
    const QStringList before = FilesUnder(home);
    TempDir dir;
    const std::string file = dir.Write("a.csv", "GET,1.1,a,1,u\n");
    WhileModal<QFileDialog>([&](QFileDialog* dialog) {
        // Looking around is what the dialog would remember.
        dialog->setDirectory(QString::fromStdString(dir.Path()));
        if (choose) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QString::fromStdString(file));
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            dialog->reject();
        }
    });
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "MIB file(*.csv)|*.csv||");
    QCOMPARE(dialog.DoModal(), INT_PTR(choose ? IDOK : IDCANCEL));
    // Compared after DoModal has returned, since Qt may save the dialog's state as late as its
    // closing.
    QCOMPARE(FilesUnder(home), before);
    QVERIFY(!QFile::exists(config + QStringLiteral("/QtProject.conf")));
    // Settings of anyone else's go where they went before.
    QCOMPARE(QFileInfo(QSettings(QSettings::UserScope, QStringLiteral("agentmon-test")).fileName())
                 .path(),
             config);
}

// Supplies main with a QApplication, which the widgets need. The .moc file is included because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(WndPresentersTest)
#include "WndPresentersTest.moc"

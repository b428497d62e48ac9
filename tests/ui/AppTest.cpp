// The application object: InitInstance runs the dialog modally as the main
// window and ends the program (FALSE) once the dialog has closed.
#include "app/AgentMonitorApp.h"
#include "res/ResourceModule.h"
#include "tests/support/BoxRecorder.h"

#include <QLineEdit>
#include <QTimer>
#include <QtTest>

// Drives the application's start-up once from beginning to end on the real resource module, which
// is installed before the test because the dialog is created inside InitInstance. InitInstance
// blocks until that dialog closes, so a timer queued beforehand does the looking from within the
// modal loop, keeps its findings in locals and closes the window. The checks on those locals, and
// on what is left afterwards, follow the return.
class AppTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AfxSetResourceModule(&AgentmonResourceModule()); }

    void initInstanceRunsTheDialogAsMainWindow() {
        QCOMPARE(AfxGetApp(), static_cast<CWinApp*>(&theApp));
        QCOMPARE(QString::fromUtf8(AfxGetAppName()),
                 QStringLiteral("Tarvik VELMAR SNMP Protocol test "));
        StartupOptions options;
        options.target[0] = 127;
        options.target[1] = 0;
        options.target[2] = 0;
        options.target[3] = 2;
        theApp.SetStartupOptions(options);
        BoxRecorder boxes;
        QString shownTarget;
        bool mainWindowWasTheDialog = false;
        // Has to be queued before InitInstance, since nothing after that call runs until this
        // lambda closes the dialog.
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            QVERIFY(window);
            mainWindowWasTheDialog = AfxGetMainWnd() && AfxGetMainWnd()->GetSafeWidget() == window;
            QStringList fields;
            // The name prefix keeps out other line edits, such as the community box, so that only
            // the address parts are joined.
            for (auto* field : window->findChildren<QLineEdit*>()) {
                if (field->objectName().startsWith(QStringLiteral("field"))) {
                    fields << field->text();
                }
            }
            shownTarget = fields.join(QLatin1Char('.'));
            window->close();
        });
        QCOMPARE(theApp.InitInstance(), FALSE);
        QVERIFY(mainWindowWasTheDialog);
        QCOMPARE(shownTarget, QStringLiteral("127.0.0.2"));
        // The dialog is gone, and with it the main window.
        QVERIFY(AfxGetMainWnd() == nullptr);
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
        QVERIFY(boxes.Boxes().empty());
    }
};

QTEST_MAIN(AppTest)
#include "AppTest.moc"

// The desk in the real dialog: features are told what happens, and each list's
// context menu holds the entries of every feature, in the order they came.
#include "desk/Desk.h"
#include "tests/support/DialogFixture.h"

#include <QMenu>
#include <QTableWidget>
#include <QtTest>

namespace {

// Registers two recording features on a desk, opens the real dialog with the desk as its watcher,
// and checks what each feature was told and which menu entries it added. Both features write into
// one shared list, so it shows the order between them as well as the order of events. The desk has
// a dialog and menus only while the dialog is open; before and after, it gives null.
class Entries : public desk::Feature {
public:
    Entries(std::string tag, std::vector<std::string>& told)
        : m_tag(std::move(tag)), m_told(told) {}

    void FillMenu(desk::List list, QTableWidget& view, QMenu& menu) override {
        // The text carries the number of selected rows, so an entry such as "first data 2" shows
        // which feature, list and selection it was made from.
        const QString text = QString::fromStdString(m_tag) +
                             (list == desk::List::Data ? " data " : " events ") +
                             QString::number(view.selectionModel()->selectedRows().size());
        menu.addAction(text);
    }
    void DialogReady(QWidget*) override { m_told.push_back(m_tag + " ready"); }
    void TickDone() override { m_told.push_back(m_tag + " tick"); }
    void DialogClosing() override { m_told.push_back(m_tag + " closing"); }

private:
    std::string m_tag;
    // Held by reference, so the list must outlive the feature; the test declares it before the
    // desk that is given the features.
    std::vector<std::string>& m_told;
};

QStringList Texts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    return texts;
}

} // namespace

class DeskTest : public QObject {
    Q_OBJECT

private slots:
    void featuresAreToldAndFillTheMenusInOrder();
};

void DeskTest::featuresAreToldAndFillTheMenusInOrder() {
    DialogFixture f;
    std::vector<std::string> told;
    desk::Desk desk;
    desk.Add(std::make_unique<Entries>("first", told));
    desk.Add(std::make_unique<Entries>("second", told));
    QVERIFY(desk.MenuFor(desk::List::Data) == nullptr); // no dialog yet
    {
        // The inner scope ends the dialog while the desk still lives, so the checks below it see
        // the desk after closing.
        CAgentMonitorDlg dialog;
        StartupOptions options;
        options.watcher = desk.Watcher();
        dialog.SetStartupOptions(options);
        RunDialog(dialog, [&](AgentMonitorDlgTestAccess& d) {
            QCOMPARE(desk.Dialog(), d.Window());
            d.Load(f.Mib("GET,1.3.6.1.2.1.1.3.0,Up,,\nGET,1.3.6.1.2.1.1.5.0,Name,,\n"));
            d.Tick();
            QCOMPARE(told, (std::vector<std::string>{"first ready", "second ready", "first tick",
                                                     "second tick"}));

            QTableWidget* data = desk.View(desk::List::Data);
            QVERIFY(data != nullptr);
            QCOMPARE(data->contextMenuPolicy(), Qt::CustomContextMenu);
            QCOMPARE(desk.View(desk::List::Events)->contextMenuPolicy(), Qt::CustomContextMenu);
            data->selectAll();
            QCOMPARE(Texts(desk.MenuFor(desk::List::Data).get()),
                     (QStringList{"first data 2", "second data 2"}));
            QCOMPARE(Texts(desk.MenuFor(desk::List::Events).get()),
                     (QStringList{"first events 0", "second events 0"}));
            // Drops the ready and tick entries so that the check after the dialog has gone sees
            // only the closing ones.
            told.clear();
        });
    }
    QCOMPARE(told, (std::vector<std::string>{"first closing", "second closing"}));
    QVERIFY(desk.Dialog() == nullptr);
    QVERIFY(desk.MenuFor(desk::List::Events) == nullptr);
}

QTEST_MAIN(DeskTest)
#include "DeskTest.moc"

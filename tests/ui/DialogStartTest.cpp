// The dialog as it comes up, laid out from its template, and the framework's
// ways of ending it.
#include "desk/DataListFeatures.h"
#include "desk/Desk.h"
#include "desk/NotifyFeature.h"
#include "desk/TrapLogFeature.h"
#include "desk/TrapLogWindow.h"
#include "platform/wnd/DialogUnits.h"
#include "platform/wnd/IPAddressCtrl.h"
#include "res/ResourceModule.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/FocusedControl.h"
#include "tests/support/TempDir.h"
#include "tests/ui/DialogTest.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Texts of the four address parts from left to right. Without the control the list is empty, so
// the caller's comparison fails instead of the test crashing on a null pointer.
QStringList AddressFields(AgentMonitorDlgTestAccess& d) {
    auto* address = d.Find<AfxIpAddressWidget>("IDC_TARGET_IP");
    if (!address) {
        return {};
    }
    QStringList fields;
    for (int i = 0; i < 4; ++i) {
        fields << address->field(i)->text();
    }
    return fields;
}

// Gives each column as title and pixel width in one string, such as "OID/100", so that a single
// comparison covers titles, widths, order and number of columns.
QStringList Headers(QTableWidget* list) {
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c) {
        headers << list->horizontalHeaderItem(c)->text() + QLatin1Char('/') +
                       QString::number(list->columnWidth(c));
    }
    return headers;
}

// The program's features beside the dialog, as app/main.cpp adds them, or
// none: the dialog must look and behave the same either way.
class Features {
public:
    explicit Features(bool on) : m_on(on) {
        if (!on) {
            return;
        }
        desk::AddDataListFeatures(m_desk);
        auto trapLog = std::make_unique<desk::TrapLogFeature>();
        m_trapLog = trapLog.get();
        m_desk.Add(std::move(trapLog));
        m_desk.Add(std::make_unique<desk::NotifyFeature>(std::make_unique<Silent>()));
    }
    void Attach(CAgentMonitorDlg& dlg) {
        if (m_on) {
            StartupOptions options;
            options.watcher = m_desk.Watcher();
            dlg.SetStartupOptions(options);
        }
    }
    // With the features, opens the trap log (Ctrl+L) and gives the dialog
    // back the focus.
    void Show(QWidget* window) {
        if (!m_on) {
            return;
        }
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(m_trapLog->Window() != nullptr);
        QTRY_VERIFY(m_trapLog->Window()->isVisible());
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window);
        focus->setFocus();
    }

private:
    struct Silent final : desk::Notifier {
        void Show(std::uint32_t, const desk::Notice&) override {}
        void Close(std::uint32_t) override {}
    };
    bool m_on;
    desk::Desk m_desk;
    desk::TrapLogFeature* m_trapLog = nullptr;
};

// Shared by the _data functions of the tests that run both ways; the column name has to match
// their QFETCH(bool, features).
void FeatureRows() {
    QTest::addColumn<bool>("features");
    QTest::newRow("the dialog alone") << false;
    QTest::newRow("with the trap log open beside it") << true;
}

// "(none)" tells a widget without an accessible interface from one whose name is empty.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("(none)");
}

} // namespace

// Looks at the dialog in three states: constructed but without a window, running, and after its
// end. The accessor made at the start refers to the dialog object and not to its window, so it
// serves for the first and the last.
void DialogTest::initialState() {
    CAgentMonitorDlg dlg;
    const AgentMonitorDlgTestAccess members(dlg);
    QVERIFY(members.Community() == "harbor");
    QCOMPARE(members.ErrorColumn(), 0u);
    QCOMPARE(members.PollIndex(), 0);
    QCOMPARE(members.Config().GetItemCount(), 0);
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        QWidget* window = d.Window();
        QCOMPARE(window->objectName(), QStringLiteral("IDD_AGENTMONITOR_DIALOG"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tarvik VELMAR SNMP Protocol test "));
        QCOMPARE(d.Text("IDC_MIB_FILE"), QStringLiteral("Not selected"));
        QCOMPARE(d.Text("IDC_STATUS"), QStringLiteral("Not connect"));

        auto* data = d.Find<QTableWidget>("IDC_DATA_LIST");
        auto* events = d.Find<QTableWidget>("IDC_EVENT_LIST");
        QVERIFY(data && events);
        // The widths are fixed pixel counts and do not scale with the font as the template's
        // coordinates do.
        QCOMPARE(Headers(data), (QStringList{"OID/100", "Name/150", "Value/200", "Unit/50"}));
        QCOMPARE(Headers(events), (QStringList{"OID/250", "Name/200"}));
        QCOMPARE(data->rowCount(), 0);
        QCOMPARE(events->rowCount(), 0);
        for (QTableWidget* list : {data, events}) {
            QVERIFY(list->showGrid());
            QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
            QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
            QVERIFY(!list->isSortingEnabled());
            QVERIFY(!list->horizontalHeader()->sectionsClickable());
        }

        QCOMPARE(AddressFields(d), (QStringList{"192", "168", "254", "100"}));
        auto* community = d.Find<QLineEdit>("IDC_COMMUNITY");
        QVERIFY(community);
        QCOMPARE(community->text(), QStringLiteral("harbor"));
        // The password shows only while it is being edited.
        QCOMPARE(community->echoMode(), QLineEdit::PasswordEchoOnEdit);
        // The box is not being edited here, so what it displays must be the mask and not the text.
        QVERIFY(community->displayText() != community->text());

        const QList<QSize> sizes = window->windowIcon().availableSizes();
        QVERIFY2(sizes.contains(QSize(32, 32)) && sizes.contains(QSize(16, 16)),
                 "the icon's two images are the window icon");
        // Equal minimum and maximum sizes mean that the window cannot be resized.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));

        // Qt makes buttons in a dialog auto-default unless told otherwise, and Enter in a text box
        // would then click one. Here Enter has to end the dialog with IDOK, as keysEndTheDialog
        // checks.
        for (auto* button : window->findChildren<QPushButton*>()) {
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->text()));
        }
        // The focus arrives only once the window has been activated, hence the wait.
        QTRY_COMPARE(FocusedControl(), QStringLiteral("IDC_TARGET_IP"));
        // The session start-up started the poll timer.
        QCOMPARE(d.Timer(), 1u);
    });
    // Teardown: the window and its controls are gone, the timer id is kept.
    QVERIFY(dlg.GetSafeWidget() == nullptr);
    // The controls' wrapper objects are members and outlive their widgets, so each must have let
    // go of its handle.
    QVERIFY(members.DataList().GetSafeWidget() == nullptr);
    QVERIFY(members.TargetIp().GetSafeWidget() == nullptr);
    QCOMPARE(members.Timer(), 1u);
}

void DialogTest::layoutFollowsTheTemplateInDialogUnits_data() {
    FeatureRows();
}

// Computes the expected pixels from the template and the window's actual font instead of fixed
// numbers, so the test holds on machines with different UI fonts.
void DialogTest::layoutFollowsTheTemplateInDialogUnits() {
    QFETCH(bool, features);
    Features beside(features);
    CAgentMonitorDlg dlg;
    beside.Attach(dlg);
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        QWidget* window = d.Window();
        beside.Show(window);
        const DialogTemplate& layout = AgentmonDialogTemplate();
        // The template's "System" font is not on Linux: the UI font at its size.
        QCOMPARE(window->font().pointSize(), layout.pointSize);
        QCOMPARE(window->font().family(), QApplication::font().family());
        // The units are measured from the window's font, which is why the font is checked first: a
        // wrong one would throw off every rectangle below.
        const DialogBaseUnits units = AfxDialogBaseUnits(window->font());
        QCOMPARE(window->size(),
                 QSize(AfxDluToPixelsX(layout.cx, units), AfxDluToPixelsY(layout.cy, units)));

        // Every control where the template puts it, in template order.
        const QList<QWidget*> children =
            window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Only direct children are counted, which leaves out the fields of the address control and
        // the insides of the lists. The equal count also makes the index pairing in the loop valid
        // and rules out stray widgets.
        QCOMPARE(children.size(), static_cast<qsizetype>(layout.controls.size()));
        for (std::size_t i = 0; i < layout.controls.size(); ++i) {
            const DialogControlTemplate& control = layout.controls[i];
            QWidget* widget = children.at(static_cast<qsizetype>(i));
            const CRect rect =
                AfxMapDialogRect(control.x, control.y, control.cx, control.cy, units);
            // Built from width and height because the two rectangle types differ: CRect's right
            // and bottom lie one past the edge, while QRect's belong to the rectangle.
            QCOMPARE(widget->geometry(), QRect(rect.left, rect.top, rect.Width(), rect.Height()));
            // Entries without a resource name are the plain labels, which can be told apart only
            // by their text.
            if (control.resourceName) {
                QCOMPARE(widget->objectName(), QString::fromLatin1(control.resourceName));
            } else {
                QCOMPARE(qobject_cast<QLabel*>(widget)->text(), QString::fromUtf8(control.text));
            }
            QVERIFY(widget->isVisible());
        }
        // Read top to bottom: address, community and Connect; status and
        // Load; the MIB file; the Data list over the Events list.
        auto bottom = [&](const char* name) { return d.Find<QWidget>(name)->geometry().bottom(); };
        auto top = [&](const char* name) { return d.Find<QWidget>(name)->geometry().top(); };
        QVERIFY(bottom("IDC_TARGET_IP") < top("IDC_MIB_FILE"));
        QVERIFY(top("IDC_STATUS") < top("IDC_MIB_FILE"));
        QVERIFY(bottom("IDC_MIB_FILE") < top("IDC_DATA_LIST"));
        QVERIFY(bottom("IDC_DATA_LIST") < top("IDC_EVENT_LIST"));
        QVERIFY(d.Find<QWidget>("IDC_COMMUNITY")->geometry().right() <
                d.Find<QWidget>("IDC_CONNECT")->geometry().left());
        // The static fields have a sunken edge; the labels do not.
        QCOMPARE(d.Find<QLabel>("IDC_STATUS")->frameShadow(), QFrame::Sunken);
        QVERIFY(d.Find<QLabel>("IDC_MIB_FILE")->frameWidth() > 0);
    });
}

void DialogTest::tabOrderAndAccessibleNames_data() {
    FeatureRows();
}

// Walks the whole ring of tab stops from the address control, with and without the trap log open,
// then checks what a screen reader would be told about the controls.
void DialogTest::tabOrderAndAccessibleNames() {
    QFETCH(bool, features);
    Features beside(features);
    CAgentMonitorDlg dlg;
    beside.Attach(dlg);
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        QTRY_COMPARE(FocusedControl(), QStringLiteral("IDC_TARGET_IP"));
        // Opening the log moves the focus away and back, so the starting point is checked again
        // before the walk.
        beside.Show(d.Window());
        QTRY_COMPARE(FocusedControl(), QStringLiteral("IDC_TARGET_IP"));
        QStringList order;
        // Six presses visit the five other controls and come back to the address. That also shows
        // the address control to be a single stop: if Tab halted at each of its fields,
        // IDC_TARGET_IP would be repeated.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << FocusedControl();
        }
        QCOMPARE(order, (QStringList{"IDC_CONNECT", "IDC_COMMUNITY", "IDC_LOAD", "IDC_DATA_LIST",
                                     "IDC_EVENT_LIST", "IDC_TARGET_IP"}));

        QCOMPARE(AccessibleName(d.Find<QWidget>("IDC_TARGET_IP")), QStringLiteral("Target IP"));
        auto* address = d.Find<AfxIpAddressWidget>("IDC_TARGET_IP");
        // The spoken number counts from 1, so field index 0 is "field 1 of 4".
        QCOMPARE(AccessibleName(address->field(0)), QStringLiteral("Target IP, field 1 of 4"));
        QCOMPARE(AccessibleName(d.Find<QWidget>("IDC_COMMUNITY")), QStringLiteral("Community"));
        QCOMPARE(AccessibleName(d.Find<QWidget>("IDC_DATA_LIST")), QStringLiteral("Data"));
        QCOMPARE(AccessibleName(d.Find<QWidget>("IDC_EVENT_LIST")), QStringLiteral("Events"));
        QCOMPARE(AccessibleName(d.Find<QWidget>("IDC_LOAD")), QStringLiteral("Load"));

        // A static field reads as its current text and follows it.
        QWidget* status = d.Find<QWidget>("IDC_STATUS");
        QCOMPARE(AccessibleName(status), QStringLiteral("Not connect"));
        QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Description),
                 QStringLiteral("Status"));
        // Changes the text the way the program does, so the accessible name must follow without a
        // separate update.
        dlg.SetDlgItemText(IDC_STATUS, "Disconnect");
        QCOMPARE(AccessibleName(status), QStringLiteral("Disconnect"));
        QCOMPARE(AccessibleName(d.Find<QWidget>("IDC_MIB_FILE")), QStringLiteral("Not selected"));
    });
}

namespace {

// Where the key or click goes. The expected result code is a column of its own, because several of
// these end the dialog in the same way.
enum class Ending { EscapeInAddress, CloseBox, EnterInCommunity, EnterInAddress, EnterInEvents };

} // namespace

// Lets Ending be a test data column. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Ending)

void DialogTest::keysEndTheDialog_data() {
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("features");
    const struct {
        const char* name;
        Ending ending;
        int result;
    } rows[] = {
        {"Escape", Ending::EscapeInAddress, IDCANCEL},
        {"close box", Ending::CloseBox, IDCANCEL},
        {"Enter in the community box", Ending::EnterInCommunity, IDOK},
        {"Enter in the address field", Ending::EnterInAddress, IDOK},
        {"Enter in the Events list", Ending::EnterInEvents, IDOK},
    };
    // Five endings, each without and with the trap log, make ten rows; the suffix keeps their
    // names distinct.
    for (const bool features : {false, true}) {
        for (const auto& row : rows) {
            const QByteArray name =
                QByteArray(row.name) + (features ? ", with the trap log open" : "");
            QTest::newRow(name.constData()) << row.ending << row.result << features;
        }
    }
}

// Performs one ending and compares the code that RunDialog returns. Both recorders must stay
// empty, which shows that the key closed the dialog without clicking Load or raising a message on
// the way.
void DialogTest::keysEndTheDialog() {
    QFETCH(Ending, ending);
    QFETCH(int, result);
    QFETCH(bool, features);
    BoxRecorder boxes;
    FileDialogAnswer files("");
    Features beside(features);
    CAgentMonitorDlg dlg;
    beside.Attach(dlg);
    const INT_PTR ended = RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        beside.Show(d.Window());
        auto* community = d.Find<QLineEdit>("IDC_COMMUNITY");
        auto* address = d.Find<AfxIpAddressWidget>("IDC_TARGET_IP");
        switch (ending) {
        case Ending::EscapeInAddress:
            QTest::keyClick(address->field(0), Qt::Key_Escape);
            break;
        case Ending::CloseBox:
            d.Window()->close();
            break;
        case Ending::EnterInCommunity:
            community->setFocus();
            // Selects "harbor" so that typing replaces it; otherwise the new text would be added
            // to the old.
            community->selectAll();
            QTest::keyClicks(community, "public2");
            QTest::keyClick(community, Qt::Key_Return);
            break;
        case Ending::EnterInAddress:
            // The keypad's Enter is a different Qt key from Return, so this row covers it as well.
            QTest::keyClick(address->field(2), Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Ending::EnterInEvents: {
            QWidget* events = d.Find<QWidget>("IDC_EVENT_LIST");
            events->setFocus();
            QTest::keyClick(events, Qt::Key_Return);
            break;
        }
        }
    });
    QCOMPARE(ended, INT_PTR(result));
    QVERIFY(boxes.Boxes().empty());
    QVERIFY(files.Requests().empty());
    // OK saved the community box into the member; Cancel left it alone.
    QVERIFY(AgentMonitorDlgTestAccess(dlg).Community() ==
            (ending == Ending::EnterInCommunity ? "public2" : "harbor"));
}

// The exception to Enter ending the dialog: on a focused button it clicks that button. Load is
// tried with Return and Connect with the keypad's Enter, and the window must survive both.
void DialogTest::enterOnAFocusedButtonClicksIt() {
    FileDialogAnswer files("");
    CAgentMonitorDlg dlg;
    const INT_PTR ended = RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        QWidget* window = d.Window();
        auto* load = d.Find<QPushButton>("IDC_LOAD");
        load->setFocus();
        QTRY_VERIFY(load->hasFocus());
        QTest::keyClick(load, Qt::Key_Return);
        // The request shows that Load was really clicked; its empty answer counts as Cancel, so
        // nothing is loaded.
        QCOMPARE(files.Requests().size(), std::size_t(1));
        QVERIFY(window->isVisible());

        auto* connect = d.Find<QPushButton>("IDC_CONNECT");
        connect->setFocus();
        QTRY_VERIFY(connect->hasFocus());
        QTest::keyClick(connect, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY2(window->isVisible(),
                 "Enter on Connect clicks Connect, it does not end the dialog");
        // Still one request, so the second Enter went to Connect and not to Load again.
        QCOMPARE(files.Requests().size(), std::size_t(1));
        // Ends the dialog with a code that Enter could not have produced, so IDCANCEL below
        // confirms that neither Enter closed it.
        QTest::keyClick(connect, Qt::Key_Escape);
    });
    QCOMPARE(ended, INT_PTR(IDCANCEL));
}

// Types 40 characters, of which the box takes the first 32 and drops 8. Enter must then save those
// 32 without a message, since the text is within the limit.
void DialogTest::communityTakesAtMost32Characters() {
    BoxRecorder boxes;
    CAgentMonitorDlg dlg;
    const INT_PTR ended = RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        auto* community = d.Find<QLineEdit>("IDC_COMMUNITY");
        community->setFocus();
        community->clear();
        QTest::keyClicks(community, QString(40, QLatin1Char('k')));
        QCOMPARE(community->text(), QString(32, QLatin1Char('k')));
        QTest::keyClick(community, Qt::Key_Return);
    });
    QCOMPARE(ended, INT_PTR(IDOK));
    QVERIFY(boxes.Boxes().empty());
    QVERIFY(AgentMonitorDlgTestAccess(dlg).Community() == std::string(32, 'k').c_str());
}

void DialogTest::tooLongCommunityKeepsTheDialogOpen_data() {
    QTest::addColumn<QByteArray>("community");
    QTest::addColumn<bool>("refused");
    QTest::newRow("33 characters") << QByteArray(33, 'x') << true;
    QTest::newRow("32 characters") << QByteArray(32, 'x') << false;
    // Characters count, not bytes: 32 two-byte characters are 64 bytes.
    QTest::newRow("32 two-byte characters") << QByteArray("\xC3\xA9").repeated(32) << false;
    // Completes the boundary for wide characters: 33 of them, 66 bytes, are refused just as 33
    // single-byte ones are.
    QTest::newRow("33 two-byte characters") << QByteArray("\xC3\xA9").repeated(33) << true;
}

// The community comes from the environment, set before the dialog is constructed, which gets round
// the typing limit and leaves the check on OK as the only barrier. A refused text keeps the dialog
// open; an accepted one is saved.
void DialogTest::tooLongCommunityKeepsTheDialogOpen() {
    QFETCH(QByteArray, community);
    QFETCH(bool, refused);
    // A setting can bring in more than the box lets anyone type.
    qputenv("AGENTMON_COMMUNITY", community);
    BoxRecorder boxes;
    CAgentMonitorDlg dlg;
    const INT_PTR ended = RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        auto* box = d.Find<QLineEdit>("IDC_COMMUNITY");
        // The whole text must be in the box, even when it is over the limit; if it were cut to 32
        // characters the refusal could not be reached.
        QCOMPARE(box->text(), QString::fromUtf8(community));
        // Sent to the Data list on purpose: when the community box has the focus afterwards, the
        // refusal has put it there.
        QTest::keyClick(d.Find<QWidget>("IDC_DATA_LIST"), Qt::Key_Return);
        if (refused) {
            QVERIFY(d.Window()->isVisible());
            QTRY_VERIFY(box->hasFocus());
            // Cancel does not check the text, so it is the way out here; the single box counted
            // below shows that it raised no second message.
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    QCOMPARE(ended, INT_PTR(refused ? IDCANCEL : IDOK));
    if (refused) {
        QCOMPARE(boxes.Boxes().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes.Boxes()[0].text),
                 QStringLiteral("Please enter no more than 32 characters."));
        QCOMPARE(boxes.Boxes()[0].type, MB_ICONEXCLAMATION);
    } else {
        QVERIFY(boxes.Boxes().empty());
        // Compared as bytes, so the 32 two-byte characters must come back as the same 64 bytes.
        QCOMPARE(QByteArray(AgentMonitorDlgTestAccess(dlg).Community().GetString()), community);
    }
}

// Hands a target and a MIB path to the dialog as start options, before it runs. The file must load
// without anyone clicking Load.
void DialogTest::commandLineTargetAndMib() {
    TempDir dir;
    const std::string path = dir.Write("start.csv", "GET,1.3.6.1.2.1.1.5.0,System name,,\n");
    BoxRecorder boxes;
    CAgentMonitorDlg dlg;
    StartupOptions options;
    options.target[0] = 127;
    options.target[1] = 0;
    options.target[2] = 0;
    options.target[3] = 1;
    options.mibPath = path;
    dlg.SetStartupOptions(options);
    RunDialog(dlg, PollClock::Running, [&](AgentMonitorDlgTestAccess& d) {
        // The address is there from the start and is compared at once, while the file is loaded
        // later through the event loop and has to be awaited.
        QCOMPARE(AddressFields(d), (QStringList{"127", "0", "0", "1"}));
        // Loaded once the dialog is on screen.
        QTRY_COMPARE(d.Text("IDC_MIB_FILE"), QString::fromStdString(path));
        QTRY_COMPARE(d.Rows("IDC_DATA_LIST"), QStringList{"1.3.6.1.2.1.1.5.0|System name|0|"});
    });
    QVERIFY(boxes.Boxes().empty());
}

// Tests of the real main dialog. The test class is the dialog's test-access
// friend, so its cases can read and set the dialog's members directly.
#pragma once

#include "res/ResourceModule.h"
#include "ui/AgentMonitorDlg.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <string>

class QTableWidget;

class AgentMonitorDlgTestAccess : public QObject {
    Q_OBJECT

public:
    // The result DoModal returns when a test body left the dialog open.
    static constexpr int kLeftOpen = 99;

    // Runs the dialog modally; `body` runs inside the modal loop once the
    // dialog is on the screen. A dialog the body left open is ended afterwards.
    static INT_PTR RunModal(CAgentMonitorDlg& dlg, const std::function<void(QWidget*)>& body);

    template <typename T> static T* Find(QWidget* window, const char* name) {
        // Some of the layer's widgets carry no meta-object of their own.
        return dynamic_cast<T*>(window->findChild<QWidget*>(QString::fromLatin1(name)));
    }

    // The rows of a list as "cell|cell|..." texts.
    static QStringList Rows(QWidget* window, const char* name);
    static QString Text(QWidget* window, const char* name);

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Start-up, layout and the framework's keys (DialogStartTest.cpp).
    void initialState();
    void layoutFollowsTheTemplateInDialogUnits_data();
    void layoutFollowsTheTemplateInDialogUnits();
    void tabOrderAndAccessibleNames_data();
    void tabOrderAndAccessibleNames();
    void keysEndTheDialog_data();
    void keysEndTheDialog();
    void enterOnAFocusedButtonClicksIt();
    void communityTakesAtMost32Characters();
    void tooLongCommunityKeepsTheDialogOpen_data();
    void tooLongCommunityKeepsTheDialogOpen();
    void commandLineTargetAndMib();

    // Load and the Events list (DialogLoadTest.cpp).
    void loadCancelChangesNothing();
    void loadMissingFileKeepsTablesAndShowsWholePath();
    void loadEmptyFileEmptiesBothLists();
    void loadHundredGetRecords();
    void loadingTwiceReplacesTheRows();
    void loadShowsBytesAsUtf8();
    void eventsListShowsNewestFirst();

    // The error box (ShowErrorTest.cpp).
    void showErrorWrapsAndBreaksLines_data();
    void showErrorWrapsAndBreaksLines();
    void showErrorCarriesTheColumnAcrossCalls();
    void showErrorFormatsLikePrintf();

private:
    CWinApp m_app; // untitled: the title comes from the string table
};

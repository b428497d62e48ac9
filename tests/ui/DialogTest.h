// Tests of the real main dialog, driven through the test kit's dialog driver
// (its clock running, as for an operator).
#pragma once

#include "platform/wnd/Afx.h"
#include "tests/support/DialogDriver.h"

#include <QObject>

class DialogTest : public QObject {
    Q_OBJECT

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

/*
 * Describes the main dialog as constant data: shared style sets, a table of controls and the frame
 * that holds them. The frame refers to the control table, and AgentmonDialogTemplate hands out the
 * finished template. Nothing here creates a window.
 */
#include "res/ResourceModule.h"

namespace {

// Without WS_TABSTOP, the Tab key passes over the labels and the two read-only fields that use
// this style.
constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT;

// In template order, which is the tab order and the stacking order too. The
// last column names the control a static text labels. The community is a
// password, so its box masks it except while it is being edited.
constexpr DialogControlTemplate kControls[] = {
    {IDC_TARGET_IP, "IDC_TARGET_IP", kIpAddressClass, "IPAddress1", 39, 7, 95, 12,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0},
    {IDC_STATIC, nullptr, kStaticClass, "Target IP", 7, 9, 31, 8, kStatic, 0, IDC_TARGET_IP},
    {IDC_STATIC, nullptr, kStaticClass, "Community", 136, 8, 38, 8, kStatic, 0, IDC_COMMUNITY},
    {IDC_CONNECT, "IDC_CONNECT", kButtonClass, "Connect", 268, 7, 39, 12, kButton, 0, 0},
    {IDC_COMMUNITY, "IDC_COMMUNITY", kEditClass, "", 174, 7, 87, 12,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | ES_PASSWORD, 0, 0},
    {IDC_STATIC, nullptr, kStaticClass, "MIB file", 7, 32, 26, 8, kStatic, 0, IDC_MIB_FILE},
    {IDC_MIB_FILE, "IDC_MIB_FILE", kStaticClass, "Not selected", 39, 32, 222, 8, kStatic,
     WS_EX_STATICEDGE, 0},
    {IDC_LOAD, "IDC_LOAD", kButtonClass, "Load", 268, 21, 39, 12, kButton, 0, 0},
    {IDC_DATA_LIST, "IDC_DATA_LIST", kListViewClass, "List1", 7, 51, 300, 90, kList, 0, 0},
    {IDC_EVENT_LIST, "IDC_EVENT_LIST", kListViewClass, "List2", 7, 151, 300, 61, kList, 0, 0},
    {IDC_STATIC, nullptr, kStaticClass, "Data", 7, 42, 16, 8, kStatic, 0, IDC_DATA_LIST},
    {IDC_STATIC, nullptr, kStaticClass, "Events", 7, 142, 24, 8, kStatic, 0, IDC_EVENT_LIST},
    {IDC_STATIC, nullptr, kStaticClass, "Status", 7, 22, 26, 8, kStatic, 0, IDC_STATUS},
    {IDC_STATUS, "IDC_STATUS", kStaticClass, "Not connect", 39, 22, 222, 8, kStatic,
     WS_EX_STATICEDGE, 0},
};

// The values are positional, so they must stay in the order of the struct's fields. Controls have
// to fit the 314 by 219 area: the event list ends at 7 + 300 = 307 across and 151 + 61 = 212 down,
// which leaves a margin of 7.
constexpr DialogTemplate kDialog = {
    IDD_AGENTMONITOR_DIALOG,
    "IDD_AGENTMONITOR_DIALOG",
    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
    WS_EX_APPWINDOW,
    0,
    0,
    314,
    219,
    "Tarvik VELMAR SNMP Protocol test ",
    "System",
    10,
    400,
    false,
    1,
    kControls,
};

// Stops the build when an edit to the flags above changes the combined window style.
static_assert(kDialog.style == 0x90CA00C0u);

} // namespace

// The reference stays valid for the whole run, since the template has static storage.
const DialogTemplate& AgentmonDialogTemplate() {
    return kDialog;
}

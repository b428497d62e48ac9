// Identifiers of the program's resources.
#pragma once

constexpr int IDD_AGENTMONITOR_DIALOG = 102;
constexpr int IDI_MAIN_ICON = 128;

constexpr int IDC_TARGET_IP = 1001;
constexpr int IDC_COMMUNITY = 1002;
constexpr int IDC_MIB_FILE = 1003;
constexpr int IDC_STATUS = 1004;
constexpr int IDC_CONNECT = 1005;
constexpr int IDC_LOAD = 1006;
constexpr int IDC_DATA_LIST = 1007;
constexpr int IDC_EVENT_LIST = 1008;
// Shared by the captions that code never looks up, so it cannot be used to find one particular
// control.
constexpr int IDC_STATIC = -1;

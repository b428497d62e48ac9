// The community the dialog starts with: AGENTMON_COMMUNITY when it is set
// (even to an empty text), else "harbor".
#pragma once

const char* DefaultCommunity();

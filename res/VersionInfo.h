// The version record of the program.
#pragma once

#include "platform/Types.h"

struct VersionRecord {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlagsMask;
    DWORD fileFlags;
    DWORD fileOs;
    DWORD fileType;
    DWORD fileSubtype;
    const char* stringBlock; // language and code page of the strings
    const char* fileDescription;
    const char* fileVersionText;
    const char* internalName;
    const char* originalFilename;
    const char* productName;
    const char* productVersionText;
    WORD translationLanguage;
    WORD translationCodePage;
};

const VersionRecord& AgentmonVersionRecord();

// The numeric product version as text, "1.0.0.1" for 1, 0, 0, 1.
const char* AgentmonVersionNumber();

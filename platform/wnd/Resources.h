// The program's resources as data: dialog templates, icons and strings. The
// program hands its module to the layer at start (AfxSetResourceModule); the
// layer builds windows and finds texts from it.
#pragma once

#include "platform/wnd/AfxTypes.h"

#include <span>

// Window classes of dialog controls.
inline constexpr const char* kIpAddressClass = "SysIPAddress32";
inline constexpr const char* kListViewClass = "SysListView32";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kEditClass = "Edit";

// One control of a dialog template; position and size in dialog units.
struct DialogControlTemplate {
    int id;                   // -1 for a static text without identifier
    const char* resourceName; // e.g. "IDC_TARGET_IP"; null for unnamed statics
    const char* windowClass;
    const char* text;
    int x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
    int labelFor; // for a static text: the control it names (0: none)
};

struct DialogTemplate {
    UINT id;
    const char* resourceName;
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy;
    const char* caption;
    const char* fontName;
    int pointSize;
    int weight;
    bool italic;
    BYTE charset;
    std::span<const DialogControlTemplate> controls;
};

struct IconImage {
    int width;
    int height;
    const char* const* xpm;
};

struct IconResource {
    UINT id;
    std::span<const IconImage> images;
};

struct StringResource {
    UINT id;
    const char* text;
};

struct ResourceModule {
    std::span<const DialogTemplate> dialogs;
    std::span<const IconResource> icons;
    std::span<const StringResource> strings;
};

void AfxSetResourceModule(const ResourceModule* module);

const DialogTemplate* AfxFindDialogTemplate(UINT id);
const IconResource* AfxFindIconResource(UINT id);
// The string with that identifier; null if there is none.
const char* AfxLoadString(UINT id);

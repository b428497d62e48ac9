// Static message maps: each class lists the messages and commands it handles;
// a message that no class of the chain lists goes to the default handling.
// The entries call the handlers through small thunks, so every handler keeps
// its own signature and nothing is cast between member-function types.
#pragma once

#include "platform/wnd/AfxTypes.h"

class CCmdTarget;

using AFX_PMSG = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message; 0 ends the table
    UINT nCode;    // notification code (WM_COMMAND only)
    UINT nID;      // control or command identifier (WM_COMMAND only)
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)(); // null for the root of the chain
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The root of every message-map chain.
class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Finds the first entry of the chain, most derived class first.
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code,
                                             UINT id);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, nullptr }                                                                           \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};   \
    return &messageMap;                                                                            \
    }

#define AFX_THUNK(body)                                                                            \
    [](CCmdTarget* target, [[maybe_unused]] WPARAM wParam,                                         \
       [[maybe_unused]] LPARAM lParam) -> LRESULT {                                                \
        [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(target);                        \
        body;                                                                                      \
    }

#define ON_WM_PAINT()                                                                              \
    { WM_PAINT, 0, 0, AFX_THUNK(self->OnPaint(); return 0) }                                       \
    ,
#define ON_WM_DESTROY()                                                                            \
    { WM_DESTROY, 0, 0, AFX_THUNK(self->OnDestroy(); return 0) }                                   \
    ,
#define ON_WM_TIMER()                                                                              \
    { WM_TIMER, 0, 0, AFX_THUNK(self->OnTimer(static_cast<UINT_PTR>(wParam)); return 0) }          \
    ,
#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, AFX_THUNK(return reinterpret_cast<LRESULT>(self->OnQueryDragIcon()))},
// A message of the program's own (WM_APP and up): LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    {message, 0, 0, AFX_THUNK(return self->memberFxn(wParam, lParam))},
#define ON_COMMAND(id, memberFxn)                                                                  \
    { WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), AFX_THUNK(self->memberFxn(); return 0) }      \
    ,
#define ON_BN_CLICKED(id, memberFxn)                                                               \
    { WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), AFX_THUNK(self->memberFxn(); return 0) }      \
    ,

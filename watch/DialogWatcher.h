// What the dialog tells the windows and records that live beside it. The
// dialog calls these on its own thread, as things happen, and only when a
// watcher was given to it; a watcher copies what it keeps (every pointer and
// reference lives for the call only) and never calls back into the dialog.
// With no watcher the dialog behaves exactly as it always has.
#pragma once

#include "core/MibItem.h"
#include "platform/Types.h"
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"
#include "watch/TrapStep.h"

#include <span>

class QWidget;

namespace watch {

// One message taken from the session, before its bindings are walked.
struct MessageInfo {
    smiINT type = 0;
    smiINT32 requestId = 0;
    smiINT errorStatus = 0;
    smiINT errorIndex = 0;
    smiUINT32 bindingCount = 0;
    bool hasOrigin = false; // false when the layer could not tell
    SnmpOrigin origin;
};

struct TrapBinding {
    TrapStep step = TrapStep::NotAnAlarm;
    const char* oid = "";  // the value as dotted text (the notification, for Notification)
    const char* name = ""; // the alarm's name where one is configured, else ""
};

class DialogWatcher {
public:
    virtual ~DialogWatcher() = default;

    // The dialog's controls exist (end of its initialisation); `dialog` is its
    // window, whose children carry the controls' resource names.
    virtual void DialogReady(QWidget* /*dialog*/) {}
    // The dialog is being destroyed: forget every pointer into it.
    virtual void DialogClosing() {}

    // A MIB file was read (or could not be) and the Data list rebuilt.
    virtual void MibLoaded(const char* /*path*/, std::span<const MibItem> /*getItems*/,
                           std::span<const MibItem> /*trapItems*/) {}
    // Connect was pressed: everything the previous one made is released.
    virtual void ConnectStarted() {}
    // Connect reached the trap registration with this target.
    virtual void Connected(const BYTE (&/*target*/)[4]) {}

    // A GetRequest for GET item `row` went out.
    virtual void RequestSent(int /*row*/) {}

    // One message taken; then each binding read, with what was made of it;
    // then MessageDone.
    virtual void MessageTaken(const MessageInfo& /*info*/) {}
    virtual void BindingRead(smiUINT32 /*position*/, const smiOID& /*name*/,
                             const smiVALUE& /*value*/) {}
    virtual void AnswerShown(int /*row*/, const smiVALUE& /*value*/, const char* /*text*/) {}
    virtual void TrapBindingRead(const TrapBinding& /*binding*/) {}
    virtual void MessageDone() {}

    // The Events list was rebuilt from the active-event table.
    virtual void EventsChanged() {}
    // One poll tick is over.
    virtual void TickDone() {}
};

} // namespace watch

// What the trap log's dialog tests share: the dialog over the scripted layer
// with the desk and the trap log feature, and ways to read the log window.
#pragma once

#include "desk/Desk.h"
#include "desk/TrapLogFeature.h"
#include "desk/TrapLogWindow.h"
#include "tests/support/DialogFixture.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace traplogkit {

constexpr const char* kX = "1.3.6.1.4.1.476.1.42.3.4.1.1";
constexpr const char* kY = "1.3.6.1.4.1.476.1.42.3.4.1.2";
constexpr const char* kLinkDown = "1.3.6.1.6.3.1.1.5.3";
constexpr const char* kLinkUp = "1.3.6.1.6.3.1.1.5.4";
// 2023-11-14 22:13:20 UTC; the tests run with TZ=UTC0.
constexpr std::int64_t kT0 = 1700000000000000;

inline std::string Alarms() {
    return std::string("GET,1.3.6.1.2.1.1.3.0,Up,100,s\nTRAP,") + kX + ",Fan failure\nTRAP," + kY +
           ",Door \"open\"\n";
}

// A trap as Trap() makes it, arriving `ms` after kT0 from 127.0.0.1:port.
inline fake::Message At(fake::Message message, int ms, std::uint16_t port = 40000) {
    message.arrivalMicros = kT0 + std::int64_t{ms} * 1000;
    message.sourcePort = port;
    return message;
}

// The dialog with a desk holding the trap log feature (and whatever else a
// test adds), run as RunDialog runs it.
struct TrapLogDialog {
    explicit TrapLogDialog(
        std::unique_ptr<desk::TrapLogFeature> feature = std::make_unique<desk::TrapLogFeature>())
        : trapLog(feature.get()) {
        desk.Add(std::move(feature));
        options.watcher = desk.Watcher();
        dialog.SetStartupOptions(options);
    }
    void Run(const std::function<void(AgentMonitorDlgTestAccess&)>& steps) {
        RunDialog(dialog, steps);
    }
    // Opens the window as the operator does: "Trap log…" in the Events menu.
    desk::TrapLogWindow* OpenFromMenu() {
        std::unique_ptr<QMenu> menu = desk.MenuFor(desk::List::Events);
        if (menu == nullptr) {
            return nullptr;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Trap log…")) {
                action->trigger();
            }
        }
        return trapLog->Window();
    }

    desk::Desk desk;
    desk::TrapLogFeature* trapLog;
    StartupOptions options;
    CAgentMonitorDlg dialog;
};

template <typename T> T* Child(QWidget* window, const char* name) {
    return window != nullptr ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// The rows the window shows, each as its cells joined by " | ".
inline QStringList Rows(QWidget* window) {
    QStringList rows;
    auto* view = Child<QTableView>(window, "TrapLogView");
    if (view == nullptr) {
        return rows;
    }
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

inline QString LabelText(QWidget* window, const char* name) {
    auto* label = Child<QLabel>(window, name);
    return label != nullptr ? label->text() : QStringLiteral("(none)");
}

} // namespace traplogkit

/*
 * Connects the features to the dialog and builds the lists' context menus on request. DialogReady
 * stores the window, View finds the lists through it, and a right-click then reaches ShowMenu,
 * which has each feature fill a fresh menu.
 */
#include "desk/Desk.h"

#include <QMenu>
#include <QTableWidget>

namespace desk {

namespace {

const char* ObjectName(List list) {
    return list == List::Data ? "IDC_DATA_LIST" : "IDC_EVENT_LIST";
}

} // namespace

Desk::Desk() {
    m_watchers.Add(&m_lists);
}

Desk::~Desk() = default;

void Desk::Add(std::unique_ptr<Feature> feature) {
    // Registered before the move, which leaves `feature` null.
    m_watchers.Add(feature.get());
    m_features.push_back(std::move(feature));
}

QTableWidget* Desk::View(List list) const {
    return m_lists.dialog ? m_lists.dialog->findChild<QTableWidget*>(ObjectName(list)) : nullptr;
}

std::unique_ptr<QMenu> Desk::MenuFor(List list) {
    QTableWidget* view = View(list);
    if (view == nullptr) {
        return nullptr;
    }
    // The view is the parent, but the caller's unique_ptr normally deletes the menu first, which
    // also detaches it.
    auto menu = std::make_unique<QMenu>(view);
    for (const auto& feature : m_features) {
        feature->FillMenu(list, *view, *menu);
    }
    return menu;
}

void Desk::ShowMenu(List list, const QPoint& at) {
    QTableWidget* view = View(list);
    std::unique_ptr<QMenu> menu = MenuFor(list);
    if (view != nullptr && menu != nullptr && !menu->isEmpty()) {
        // The position arrives in viewport coordinates, and exec blocks until the menu closes.
        menu->exec(view->viewport()->mapToGlobal(at));
    }
}

void Desk::Lists::DialogReady(QWidget* window) {
    // Has to come first, since View searches through this pointer.
    dialog = window;
    for (const List list : {List::Data, List::Events}) {
        if (QTableWidget* view = desk.View(list)) {
            view->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(view, &QWidget::customContextMenuRequested, view,
                             [this, list](const QPoint& at) { desk.ShowMenu(list, at); });
        }
    }
}

} // namespace desk

/*
 * Ties the features to the dialog and runs the context menus of its two lists. Add registers a
 * feature for the dialog's events and takes ownership of it. Once the dialog is ready, Lists hooks
 * up the right click and Shift+F10, and both lead through ShowMenu to MenuFor, which lets the
 * features fill a fresh menu.
 */
#include "desk/Desk.h"

#include "res/Resource.h"
#include "res/ResourceModule.h"

#include <QMenu>
#include <QShortcut>
#include <QTableWidget>

namespace desk {

namespace {

int ListId(List list) {
    return list == List::Data ? IDC_DATA_LIST : IDC_EVENT_LIST;
}

// Where a menu opened from the keyboard appears: on the current cell.
QPoint KeyboardPoint(const QTableWidget& view) {
    const QModelIndex current = view.currentIndex();
    return current.isValid() ? view.visualRect(current).center() : QPoint(0, 0);
}

} // namespace

// The lists and the row history are registered here, ahead of any feature, because features read
// the history when they are told of an event.
Desk::Desk(std::function<std::int64_t()> clock) : m_rows(std::move(clock)) {
    m_watchers.Add(&m_lists);
    m_watchers.Add(&m_rows);
}

Desk::~Desk() = default;

// The watcher list holds plain pointers. Moving the unique_ptr into m_features does not move the
// feature itself, so they stay good.
void Desk::Add(std::unique_ptr<Feature> feature) {
    m_watchers.Add(feature.get());
    for (watch::DialogWatcher* part : feature->Parts()) {
        m_watchers.Add(part);
    }
    m_features.push_back(std::move(feature));
}

QTableWidget* Desk::View(List list) const {
    return View<QTableWidget>(m_lists.dialog, ListId(list));
}

QString Desk::ControlName(int id) {
    for (const DialogControlTemplate& control : AgentmonDialogTemplate().controls) {
        if (control.id == id && control.resourceName != nullptr) {
            return QString::fromLatin1(control.resourceName);
        }
    }
    return {};
}

std::unique_ptr<QMenu> Desk::MenuFor(List list) {
    QTableWidget* view = View(list);
    if (view == nullptr) {
        return nullptr;
    }
    // The menu has the list as its Qt parent but belongs to the unique_ptr. Destroying it first
    // takes it off the parent, so it is not deleted twice.
    auto menu = std::make_unique<QMenu>(view);
    menu->setAccessibleName(list == List::Data ? QStringLiteral("Data list actions")
                                               : QStringLiteral("Events list actions"));
    for (const auto& feature : m_features) {
        feature->FillMenu(list, *view, *menu);
    }
    return menu;
}

void Desk::ShowMenu(List list, const QPoint& at) {
    QTableWidget* view = View(list);
    std::unique_ptr<QMenu> menu = MenuFor(list);
    if (view != nullptr && menu != nullptr && !menu->isEmpty()) {
        // exec returns when the menu closes, which keeps the menu alive while an entry is chosen.
        // The point is in viewport coordinates, below the header.
        menu->exec(view->viewport()->mapToGlobal(at));
    }
}

void Desk::Lists::DialogReady(QWidget* window) {
    // This must be set before the loop, since desk.View finds the lists through it.
    dialog = window;
    for (const List list : {List::Data, List::Events}) {
        if (QTableWidget* view = desk.View(list)) {
            view->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(view, &QWidget::customContextMenuRequested, view,
                             [this, list](const QPoint& at) { desk.ShowMenu(list, at); });
            // The menu key comes as a context menu where the platform makes
            // one of it (X11); Shift+F10 opens the menu everywhere.
            auto* keys = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), view);
            // The shortcut fires just for the list that has the focus. A wider context would make
            // the same keys on both lists ambiguous.
            keys->setContext(Qt::WidgetShortcut);
            QObject::connect(keys, &QShortcut::activated, view,
                             [this, list, view] { desk.ShowMenu(list, KeyboardPoint(*view)); });
        }
    }
}

} // namespace desk

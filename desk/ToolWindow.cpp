#include "desk/ToolWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace desk {

namespace {

constexpr const char* kMark = "agentmonToolWindow";

// Asked for every object assistive technology meets, before Qt's own
// interfaces: answers for the marked windows only.
QAccessibleInterface* WindowInterface(const QString& /*className*/, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || !widget->property(kMark).toBool()) {
        return nullptr;
    }
    // With no accessible name of its own, a window's name is its title.
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void MakeToolWindow(QWidget& window, const QString& title) {
    static const bool installed = [] {
        QAccessible::installFactory(WindowInterface);
        return true;
    }();
    static_cast<void>(installed);

    window.setWindowFlag(Qt::Window);
    window.setProperty(kMark, true);
    window.setAttribute(Qt::WA_QuitOnClose, false);
    // An interface made before the mark (assistive technology asked early)
    // would keep the bare role: let the next question make ours.
    if (QAccessible::isActive()) {
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&window);
        if (made != nullptr && made->role() != QAccessible::Window) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
    }
    window.setWindowTitle(title);
}

} // namespace desk

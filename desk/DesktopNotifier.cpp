// Notify over D-Bus without waiting for the answer: a notification service
// that is missing, slow or broken can never hold up the dialog's tick, and
// its error reply is simply dropped.
#include "desk/NotifyFeature.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace desk {

namespace {

class DesktopNotifier final : public Notifier {
public:
    void Notify(const std::string& summary, const std::string& body) override {
        // The bus is looked for at the first notification, not at start-up.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        call << QStringLiteral("agentmon") << 0u << QStringLiteral("agentmon")
             << QString::fromStdString(summary) << QString::fromStdString(body) << QStringList()
             << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("agentmon")}} << -1;
        bus.send(call);
    }
};

} // namespace

std::unique_ptr<Notifier> MakeDesktopNotifier() {
    return std::make_unique<DesktopNotifier>();
}

} // namespace desk

// Notify over D-Bus without waiting for the answer: a notification service
// that is missing, slow or broken can never hold up the dialog's tick. The
// answer, when it comes, carries the service's id of the notification, which
// the next notice of the same place replaces (or closes). Until it comes,
// only the latest notice for that place is kept back.
#include "desk/Notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <unordered_map>

namespace desk {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage Call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

class DesktopNotifier final : public Notifier {
public:
    void Show(std::uint32_t place, const Notice& notice) override {
        Place& at = m_places[place];
        if (at.waiting) {
            at.next = notice;
            return;
        }
        Send(place, at, notice);
    }

    void Close(std::uint32_t place) override {
        auto found = m_places.find(place);
        if (found == m_places.end()) {
            return;
        }
        Place& at = found->second;
        if (at.waiting) {
            at.next.reset();
            at.closeNext = true;
            return;
        }
        SendClose(at);
        m_places.erase(found);
    }

private:
    struct Place {
        std::uint32_t id = 0; // the service's, 0 before its first answer
        bool waiting = false; // a Notify went out and is not answered yet
        std::optional<Notice> next;
        bool closeNext = false;
    };

    void Send(std::uint32_t place, Place& at, const Notice& notice) {
        // The bus is looked for at the first notification, not at start-up.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return;
        }
        QDBusMessage call = Call(QStringLiteral("Notify"));
        call << QStringLiteral("agentmon") << at.id << QStringLiteral("agentmon")
             << QString::fromStdString(notice.summary)
             << QString::fromStdString(NoticeMarkup(notice.body)) << QStringList()
             << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("agentmon")},
                            {QStringLiteral("urgency"),
                             QVariant::fromValue(static_cast<uchar>(notice.urgency))}}
             << -1;
        at.waiting = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &m_context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context,
                         [this, place](QDBusPendingCallWatcher* done) {
                             done->deleteLater();
                             const QDBusPendingReply<uint> reply = *done;
                             Answered(place, reply.isValid() ? reply.value() : 0u);
                         });
    }

    void Answered(std::uint32_t place, std::uint32_t id) {
        auto found = m_places.find(place);
        if (found == m_places.end()) {
            return;
        }
        Place& at = found->second;
        at.waiting = false;
        at.id = id;
        if (at.closeNext) {
            SendClose(at);
            m_places.erase(found);
        } else if (at.next) {
            const Notice notice = *at.next;
            at.next.reset();
            Send(place, at, notice);
        }
    }

    static void SendClose(const Place& at) {
        if (at.id == 0) {
            return;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            QDBusMessage call = Call(QStringLiteral("CloseNotification"));
            call << at.id;
            bus.send(call);
        }
    }

    // Owns the watchers of the calls not yet answered; declared last, so it
    // goes (and takes them with it) before the places they point into.
    std::unordered_map<std::uint32_t, Place> m_places;
    QObject m_context;
};

} // namespace

std::unique_ptr<Notifier> MakeDesktopNotifier() {
    return std::make_unique<DesktopNotifier>();
}

std::string NoticeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace desk

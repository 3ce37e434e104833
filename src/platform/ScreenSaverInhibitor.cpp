#include "platform/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace kestrin {

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection& bus, QString applicationName, QObject* parent)
    : QObject(parent), bus_(bus), applicationName_(std::move(applicationName)) {
    if (bus_.isConnected()) {
        // Naming the service makes Qt match the sender against its owner.
        bus_.connect(service, path, interface, "ActiveChanged", this, SLOT(onActiveChanged(bool)));
    }
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    if (bus_.isConnected()) {
        bus_.disconnect(service, path, interface, "ActiveChanged", this, SLOT(onActiveChanged(bool)));
    }
}

void ScreenSaverInhibitor::onActiveChanged(bool active) { Q_EMIT activeChanged(active); }

void ScreenSaverInhibitor::inhibit(const QString& reason,
                                   std::function<void(std::optional<std::uint32_t>)> answer) {
    if (!bus_.isConnected()) {
        if (answer) answer(std::nullopt);
        return;
    }
    auto call = QDBusMessage::createMethodCall(service, path, interface, "Inhibit");
    call << applicationName_ << reason;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                finished->deleteLater();
                if (!answer) return;
                if (reply.isError()) {
                    answer(std::nullopt);
                } else {
                    answer(std::uint32_t(reply.value()));
                }
            });
}

void ScreenSaverInhibitor::uninhibit(std::uint32_t cookie) {
    if (!bus_.isConnected()) return;
    auto call = QDBusMessage::createMethodCall(service, path, interface, "UnInhibit");
    call << uint(cookie);
    bus_.call(call, QDBus::NoBlock);
}

} // namespace kestrin

#include "platform/UPowerBattery.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {
constexpr const char* upowerService = "org.freedesktop.UPower";
constexpr const char* displayDevicePath = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* deviceInterface = "org.freedesktop.UPower.Device";
} // namespace

UPowerBattery::UPowerBattery(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {}

bool UPowerBattery::isConnected() const { return bus_.isConnected(); }

void UPowerBattery::read(std::function<void(const State&)> answer) {
    auto message = QDBusMessage::createMethodCall(upowerService, displayDevicePath,
                                                  "org.freedesktop.DBus.Properties", "GetAll");
    message << QString::fromLatin1(deviceInterface);
    // The watcher is a child: a reply after this object is gone goes nowhere.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QVariantMap> reply = *call;
                // No UPower, or an error: no battery.
                answer(reply.isError() ? State{} : state(reply.value()));
            });
}

UPowerBattery::State UPowerBattery::state(const QVariantMap& properties) {
    bool ok = false;
    const uint type = properties.value("Type").toUInt(&ok);
    if (!ok || type != 2 || !properties.value("IsPresent").toBool()) {
        return {};
    }
    const double percentage = properties.value("Percentage").toDouble(&ok);
    if (!ok || !std::isfinite(percentage)) {
        return {};
    }
    State state;
    state.level = float(std::clamp(percentage, 0.0, 100.0) / 100.0);
    const uint charge = properties.value("State").toUInt(&ok);
    if (ok && charge != 0) {
        state.charging = charge == 1 || charge == 4 || charge == 5;
    }
    return state;
}

} // namespace kestrin

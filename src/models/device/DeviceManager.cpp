#include "models/device/DeviceManager.h"


#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {
constexpr const char* upowerService = "org.freedesktop.UPower";
constexpr const char* displayDevicePath = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* deviceInterface = "org.freedesktop.UPower.Device";
} // namespace

DeviceManager::DeviceManager(QObject* parent) : QObject(parent) {
    connect(&batteryTimer_, &QTimer::timeout, this, &DeviceManager::readBattery);
}

DeviceManager::~DeviceManager() = default;


void DeviceManager::setBatteryLevel(std::optional<float> level) {
    if (level == batteryLevel_) {
        return;
    }
    batteryLevel_ = level;
    Q_EMIT batteryLevelChanged();
}

void DeviceManager::setIsCharging(std::optional<bool> charging) {
    if (charging == isCharging_) {
        return;
    }
    isCharging_ = charging;
    Q_EMIT isChargingChanged();
}

bool DeviceManager::isBatteryLow() const {
    return batteryLevel_ && *batteryLevel_ <= 0.1f && isCharging_ != true;
}

DeviceManager::BatteryState DeviceManager::batteryState(const QVariantMap& properties) {
    bool ok = false;
    const uint type = properties.value("Type").toUInt(&ok);
    if (!ok || type != 2 || !properties.value("IsPresent").toBool()) {
        return {};
    }
    const double percentage = properties.value("Percentage").toDouble(&ok);
    if (!ok || !std::isfinite(percentage)) {
        return {};
    }
    BatteryState state;
    state.level = float(std::clamp(percentage, 0.0, 100.0) / 100.0);
    const uint charge = properties.value("State").toUInt(&ok);
    if (ok && charge != 0) {
        state.charging = charge == 1 || charge == 4 || charge == 5;
    }
    return state;
}

void DeviceManager::startBatteryMonitoring(const QDBusConnection& bus, std::chrono::milliseconds interval) {
    bus_ = bus;
    batteryTimer_.start(interval);
    readBattery();
}

void DeviceManager::stopBatteryMonitoring() { batteryTimer_.stop(); }

void DeviceManager::readBattery() {
    if (!bus_ || !bus_->isConnected()) {
        setBatteryLevel(std::nullopt);
        setIsCharging(std::nullopt);
        return;
    }
    auto message = QDBusMessage::createMethodCall(upowerService, displayDevicePath,
                                                  "org.freedesktop.DBus.Properties", "GetAll");
    message << QString::fromLatin1(deviceInterface);
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(message, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *call;
        // No UPower, or an error: no battery.
        const BatteryState state = reply.isError() ? BatteryState{} : batteryState(reply.value());
        setBatteryLevel(state.level);
        setIsCharging(state.charging);
    });
}

} // namespace kestrin

#include "models/device/DeviceManager.h"

namespace kestrin {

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

void DeviceManager::startBatteryMonitoring(const QDBusConnection& bus, std::chrono::milliseconds interval) {
    // Answers still due from an earlier bus go with the old reader.
    battery_ = std::make_unique<UPowerBattery>(bus);
    batteryTimer_.start(interval);
    readBattery();
}

void DeviceManager::readBattery() {
    if (!battery_ || !battery_->isConnected()) {
        setBatteryLevel(std::nullopt);
        setIsCharging(std::nullopt);
        return;
    }
    // The reader is ours: its answers stop when this object goes.
    battery_->read([this](const BatteryState& state) {
        setBatteryLevel(state.level);
        setIsCharging(state.charging);
    });
}

} // namespace kestrin

#pragma once

#include "platform/UPowerBattery.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace kestrin {

// The computer's battery: its charge and whether it charges, and whether it
// counts as low for the pre-record check. Without a battery (or without
// UPower) both stay absent and the battery never counts as low.
// State lives on the main thread; other threads reach it by posting there.
class DeviceManager : public QObject {
    Q_OBJECT
public:
    using BatteryState = UPowerBattery::State;

    explicit DeviceManager(QObject* parent = nullptr);
    ~DeviceManager() override;

    std::optional<float> batteryLevel() const { return batteryLevel_; }
    void setBatteryLevel(std::optional<float> level);
    std::optional<bool> isCharging() const { return isCharging_; }
    void setIsCharging(std::optional<bool> charging);
    // At most 10 % and not known to be charging.
    bool isBatteryLow() const;

    // Reads UPower's display device on the bus now and then at the interval;
    // no battery while UPower is missing or reports none.
    void startBatteryMonitoring(const QDBusConnection& bus = QDBusConnection::systemBus(),
                                std::chrono::milliseconds interval = std::chrono::seconds(60));

Q_SIGNALS:
    void batteryLevelChanged();
    void isChargingChanged();

private:
    void readBattery();

    std::optional<float> batteryLevel_;
    std::optional<bool> isCharging_;
    QTimer batteryTimer_;
    std::unique_ptr<UPowerBattery> battery_;
};

} // namespace kestrin

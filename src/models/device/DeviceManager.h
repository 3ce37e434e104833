#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <optional>

namespace kestrin {


// The computer's battery: its charge and whether it charges, and whether it
// counts as low for the pre-record check. Without a battery (or without
// UPower) both stay absent and the battery never counts as low. Main thread.
class DeviceManager : public QObject {
    Q_OBJECT
public:
    struct BatteryState {
        std::optional<float> level; // 0.0 to 1.0
        std::optional<bool> charging;
        friend bool operator==(const BatteryState&, const BatteryState&) = default;
    };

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
    void stopBatteryMonitoring();

    // UPower's device properties as a battery state: only a present battery
    // (Type 2) counts; Percentage is 0-100; State 1 (charging) and 4 (fully
    // charged) and 5 (pending charge) count as charging.
    static BatteryState batteryState(const QVariantMap& upowerDeviceProperties);

Q_SIGNALS:
    void batteryLevelChanged();
    void isChargingChanged();

private:
    void readBattery();

    std::optional<float> batteryLevel_;
    std::optional<bool> isCharging_;
    QTimer batteryTimer_;
    std::optional<QDBusConnection> bus_;
};

} // namespace kestrin

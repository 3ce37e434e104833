#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kestrin {

// The computer's battery as UPower's display device reports it over D-Bus.
// Main thread: the reply arrives through the main event loop, and one that
// comes after this object is gone is dropped.
class UPowerBattery : public QObject {
    Q_OBJECT
public:
    struct State {
        std::optional<float> level; // 0.0 to 1.0
        std::optional<bool> charging;
        friend bool operator==(const State&, const State&) = default;
    };

    explicit UPowerBattery(const QDBusConnection& bus, QObject* parent = nullptr);

    // False without a bus connection; then there is nobody to ask.
    bool isConnected() const;
    // Asks UPower; the answer comes later, no battery when UPower is missing
    // or answers with an error.
    void read(std::function<void(const State&)> answer);

    // UPower's device properties as a battery state: only a present battery
    // (Type 2) counts; Percentage is 0-100; State 1 (charging) and 4 (fully
    // charged) and 5 (pending charge) count as charging.
    static State state(const QVariantMap& upowerDeviceProperties);

private:
    QDBusConnection bus_;
};

} // namespace kestrin

/*
 * Checks when DeviceManager reports a low battery, from levels and charging states set directly.
 */
#include "models/device/DeviceManager.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(DeviceManagerTest, BatteryIsLowAtTenPercentUnlessCharging) {
    struct Case {
        std::optional<float> level;
        std::optional<bool> charging;
        bool low;
    };
    // Levels are fractions, with 0.1 still low and 0.11 not. An unknown charging state counts as
    // not charging; an unknown level isn't low.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false}, {std::nullopt, false, false}, {0.1f, false, true},
        {0.1f, true, false},                 {0.1f, std::nullopt, true},   {0.0f, false, true},
        {0.11f, false, false},               {1.0f, std::nullopt, false},
    };
    for (const auto& c : cases) {
        DeviceManager manager;
        manager.setBatteryLevel(c.level);
        manager.setIsCharging(c.charging);
        EXPECT_EQ(manager.isBatteryLow(), c.low) << c.level.value_or(-1) << " " << c.charging.value_or(false);
    }
}

TEST(DeviceManagerTest, NoBusMeansNoBattery) {
    DeviceManager manager;
    // Would count as low, so the checks below show that monitoring without a bus clears the
    // earlier level.
    manager.setBatteryLevel(0.05f);
    manager.startBatteryMonitoring(QDBusConnection(QStringLiteral("none")));
    EXPECT_FALSE(manager.batteryLevel().has_value());
    EXPECT_FALSE(manager.isBatteryLow());
}

} // namespace
} // namespace kestrin

#include "models/settings/DeviceInfo.h"
#include "models/device/DeviceManager.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(DeviceInfoTest, EmptyNameIsStoredEmptyButShownAsTheAppTitle) {
    DeviceInfoModel fresh;
    EXPECT_EQ(fresh.name(), "Kestrin");
    fresh.setName("");
    EXPECT_EQ(fresh.encode().dump(), R"({"name":""})");
    EXPECT_EQ(fresh.displayName(), "Kestrin");

    const auto decoded = DeviceInfoModel::decode(stored::Json::parse(R"({"name":"FOH Left","other":1})"));
    EXPECT_EQ(decoded->displayName(), "FOH Left");
    for (const char* bad : {R"({})", R"({"name":3})", R"({"name":null})", R"("FOH")"}) {
        EXPECT_THROW(DeviceInfoModel::decode(stored::Json::parse(bad)), StoredValueError) << bad;
    }
}

TEST(DeviceInfoTest, TypingHandsOneChangeWithTheFinalNameToTheDocument) {
    PortableSettings document;
    int saves = 0;
    document.setSaveHandler([&] { ++saves; });
    DeviceInfoModel info;
    info.setPortableSettings(&document);
    int notified = 0;
    QObject::connect(&info, &DeviceInfoModel::nameChanged, [&] { ++notified; });

    const auto started = std::chrono::steady_clock::now();
    for (const QString& typed : {"S", "St", "Sta", "Stag", "Stage"}) {
        info.setName(typed);
        test::spinFor(std::chrono::milliseconds(50));
    }
    info.setName("Stage"); // the same text again: nobody hears of it
    EXPECT_EQ(notified, 5);
    EXPECT_NE(document.deviceInfo().name, "Stage");
    ASSERT_TRUE(test::spinUntil([&] { return document.deviceInfo().name == "Stage"; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200 + 300));
    ASSERT_TRUE(test::spinUntil([&] { return saves == 1; }));
    test::spinFor(std::chrono::milliseconds(700));
    EXPECT_EQ(saves, 1);
}

TEST(DeviceManagerTest, BatteryIsLowAtTenPercentUnlessCharging) {
    struct Case {
        std::optional<float> level;
        std::optional<bool> charging;
        bool low;
    };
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

TEST(DeviceManagerTest, UPowerPropertiesGiveABatteryOnlyWhenOneIsPresent) {
    using State = DeviceManager::BatteryState;
    struct Case {
        const char* name;
        QVariantMap properties;
        State state;
    };
    const Case cases[] = {
        {"discharging", {{"Type", 2u}, {"IsPresent", true}, {"Percentage", 42.0}, {"State", 2u}}, {0.42f, false}},
        {"charging", {{"Type", 2u}, {"IsPresent", true}, {"Percentage", 9.0}, {"State", 1u}}, {0.09f, true}},
        {"full on mains", {{"Type", 2u}, {"IsPresent", true}, {"Percentage", 100.0}, {"State", 4u}}, {1.0f, true}},
        {"unknown state", {{"Type", 2u}, {"IsPresent", true}, {"Percentage", 50.0}, {"State", 0u}}, {0.5f, {}}},
        {"desktop: line power", {{"Type", 1u}, {"IsPresent", true}, {"Percentage", 0.0}}, {}},
        {"display device without battery", {{"Type", 0u}, {"IsPresent", false}, {"Percentage", 0.0}}, {}},
        {"not present", {{"Type", 2u}, {"IsPresent", false}, {"Percentage", 80.0}}, {}},
        {"no properties", {}, {}},
        {"out of range", {{"Type", 2u}, {"IsPresent", true}, {"Percentage", 150.0}, {"State", 2u}}, {1.0f, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const State state = DeviceManager::batteryState(c.properties);
        ASSERT_EQ(state.level.has_value(), c.state.level.has_value());
        if (state.level) {
            EXPECT_FLOAT_EQ(*state.level, *c.state.level);
        }
        EXPECT_EQ(state.charging, c.state.charging);
    }
}

TEST(DeviceManagerTest, NoBusMeansNoBattery) {
    DeviceManager manager;
    manager.setBatteryLevel(0.05f);
    manager.startBatteryMonitoring(QDBusConnection(QStringLiteral("none")));
    EXPECT_FALSE(manager.batteryLevel().has_value());
    EXPECT_FALSE(manager.isBatteryLow());
}

TEST(DeviceInfoTest, TheDocumentOwnsItsDeviceInfoNamedWithTheAppTitle) {
    PortableSettings document;
    EXPECT_EQ(document.deviceInfo().name, "Kestrin");
    EXPECT_EQ(document.deviceInfoModel().portableSettings(), &document);
    document.deviceInfoModel().setName("FOH Recorder");
    ASSERT_TRUE(test::spinUntil([&] { return document.deviceInfo().name == "FOH Recorder"; }));
}

} // namespace
} // namespace kestrin

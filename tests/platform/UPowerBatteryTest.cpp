// The battery as UPower reports it, read from a stand-in for UPower on a
// private bus of the test's own.
#include "platform/UPowerBattery.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QStringList>

#include <optional>

#include <signal.h>

namespace kestrin {
namespace {

using State = UPowerBattery::State;

TEST(UPowerBatteryTest, PropertiesGiveABatteryOnlyWhenOneIsPresent) {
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
        const State state = UPowerBattery::state(c.properties);
        ASSERT_EQ(state.level.has_value(), c.state.level.has_value());
        if (state.level) {
            EXPECT_FLOAT_EQ(*state.level, *c.state.level);
        }
        EXPECT_EQ(state.charging, c.state.charging);
    }
}

// UPower's display device with the properties the reader asks for.
class FakeDisplayDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(uint Type MEMBER type)
    Q_PROPERTY(bool IsPresent MEMBER isPresent)
    Q_PROPERTY(double Percentage MEMBER percentage)
    Q_PROPERTY(uint State MEMBER state)

public:
    uint type = 2;
    bool isPresent = true;
    double percentage = 42;
    uint state = 2; // discharging
};

// A bus daemon of the test's own, where the stand-in may own UPower's name.
class UPowerBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto started = test::runProgram(
            {"dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"},
            std::chrono::seconds(10));
        const QStringList lines = QString::fromStdString(started.output).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(started.exitCode, 0) << started.output;
        ASSERT_EQ(lines.size(), 2) << started.output;
        address_ = lines[0];
        daemon_ = lines[1].toInt();
        ASSERT_GT(daemon_, 0);
        client_ = QDBusConnection::connectToBus(address_, "battery-reader");
        ASSERT_TRUE(client_->isConnected());
    }

    void TearDown() override {
        client_.reset();
        QDBusConnection::disconnectFromBus("battery-reader");
        QDBusConnection::disconnectFromBus("fake-upower");
        if (daemon_ > 0) ::kill(daemon_, SIGTERM);
    }

    bool publish(FakeDisplayDevice& device) {
        QDBusConnection service = QDBusConnection::connectToBus(address_, "fake-upower");
        return service.isConnected() && service.registerService("org.freedesktop.UPower") &&
               service.registerObject("/org/freedesktop/UPower/devices/DisplayDevice", &device,
                                      QDBusConnection::ExportAllProperties);
    }

    // One read, waited for.
    std::optional<State> readOnce(UPowerBattery& battery) {
        std::optional<State> answer;
        battery.read([&](const State& state) { answer = state; });
        test::spinUntil([&] { return answer.has_value(); });
        return answer;
    }

    QString address_;
    pid_t daemon_ = -1;
    std::optional<QDBusConnection> client_;
};

TEST_F(UPowerBusTest, ReadsTheDisplayDeviceEachTimeItIsAsked) {
    FakeDisplayDevice device;
    ASSERT_TRUE(publish(device));
    UPowerBattery battery(*client_);
    ASSERT_TRUE(battery.isConnected());

    auto answer = readOnce(battery);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->level, 0.42f);
    EXPECT_EQ(answer->charging, false);

    device.percentage = 9;
    device.state = 1; // charging
    answer = readOnce(battery);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->level, 0.09f);
    EXPECT_EQ(answer->charging, true);
}

TEST_F(UPowerBusTest, NoUPowerOnTheBusMeansNoBattery) {
    UPowerBattery battery(*client_);
    const auto answer = readOnce(battery);
    ASSERT_TRUE(answer.has_value()) << "an error reply is an answer too";
    EXPECT_EQ(*answer, State{});
}

TEST_F(UPowerBusTest, AnAnswerDueAfterTheReaderIsGoneIsDropped) {
    FakeDisplayDevice device;
    ASSERT_TRUE(publish(device));
    bool lateAnswer = false;
    auto gone = std::make_unique<UPowerBattery>(*client_);
    gone->read([&](const State&) { lateAnswer = true; });
    gone.reset();
    // A reader that stays gets its answer meanwhile; the one that went gets none.
    UPowerBattery kept(*client_);
    ASSERT_TRUE(readOnce(kept).has_value());
    test::spinFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(lateAnswer);
}

} // namespace
} // namespace kestrin

#include "UPowerBatteryTest.moc"

#include "models/capture/AudioConfiguration.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrin {
namespace {

struct FakeRates : AudioDeviceRates {
    std::vector<Device> devices{{"mic-a", 48000}, {"mic-b", 44100}};
    std::map<Token, std::pair<QString, Observer>> observers;
    Token next = 1;
    int removals = 0;

    std::vector<Device> inputDevices() override { return devices; }
    Token observeSampleRate(const QString& uid, Observer observer) override {
        observers[next] = {uid, std::move(observer)};
        return next++;
    }
    void removeObserver(Token token) override {
        ++removals;
        observers.erase(token);
    }
    void fire(const QString& uid, std::optional<double> rate) {
        for (const auto& [token, entry] : observers) {
            if (entry.first == uid)
                entry.second(uid, rate);
        }
    }
};

struct Engine : AudioSampleRateClient {
    AudioCaptureDevice selected{CaptureFramework::avFoundation, "mic-a", false, {}};
    std::vector<double> changes;
    // Outlives the engine, so a call after its end would show.
    std::shared_ptr<int> callsSeen = std::make_shared<int>(0);
    AudioCaptureDevice selectedAudioCaptureDevice() const override { return selected; }
    void audioDeviceSampleRateDidChange(double rate) override {
        changes.push_back(rate);
        ++*callsSeen;
    }
};

class SampleRateObservationTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeRates> rates = std::make_shared<FakeRates>();
    std::shared_ptr<Engine> engine = std::make_shared<Engine>();
    AudioConfiguration configuration{rates};
    void SetUp() override { configuration.setClient(engine); }
    void settle() { test::spinFor(std::chrono::milliseconds(20)); }
};

TEST_F(SampleRateObservationTest, StartingAgainReplacesTheWatchSoOneChangeAppliesOnce) {
    configuration.start("mic-a");
    configuration.start("mic-a");
    configuration.start("mic-a");
    EXPECT_EQ(rates->observers.size(), 1u);
    rates->fire("mic-a", 96000);
    settle();
    EXPECT_EQ(engine->changes, std::vector<double>{96000});
}

TEST_F(SampleRateObservationTest, AnUnknownDeviceRegistersNothingAndKeepsAnEarlierWatch) {
    configuration.start("nobody");
    EXPECT_FALSE(configuration.isObserving());
    configuration.stop();
    EXPECT_EQ(rates->removals, 0);

    configuration.start("mic-a");
    configuration.start("nobody");
    EXPECT_TRUE(configuration.isObserving());
    ASSERT_EQ(rates->observers.size(), 1u);
    EXPECT_EQ(rates->observers.begin()->second.first, "mic-a");
}

TEST_F(SampleRateObservationTest, ChangesOfADeviceThatIsNoLongerSelectedOrWithoutARateAreIgnored) {
    configuration.start("mic-a");
    rates->fire("mic-a", std::nullopt);
    engine->selected.uniqueId = "mic-b";
    rates->fire("mic-a", 96000);
    settle();
    EXPECT_TRUE(engine->changes.empty());

    // Switching devices moves the watch; the old device is no longer heard.
    configuration.stop();
    configuration.start("mic-b");
    rates->fire("mic-a", 48000);
    rates->fire("mic-b", 88200);
    settle();
    EXPECT_EQ(engine->changes, std::vector<double>{88200});
}

TEST_F(SampleRateObservationTest, StopTwiceDoesNothingTheSecondTimeAndAGoneEngineIsNotCalled) {
    configuration.start("mic-a");
    configuration.stop();
    configuration.stop();
    EXPECT_EQ(rates->removals, 1);
    EXPECT_FALSE(configuration.isObserving());

    configuration.start("mic-a");
    rates->fire("mic-a", 96000);
    const auto calls = engine->callsSeen;
    engine.reset();
    settle(); // the posted notice finds no engine
    EXPECT_EQ(*calls, 0);
}

TEST(SoundServerDeviceRatesTest, InputDevicesAreTheCaptureSourcesWithTheirRates) {
    ASSERT_NE(std::getenv("KESTRIN_TEST_PULSE_DIR"), nullptr) << "the test sound server is not running";
    SoundServerDeviceRates rates;
    const auto devices = rates.inputDevices();
    auto rateOf = [&](const QString& uid) -> std::optional<double> {
        for (const auto& d : devices) {
            if (d.uid == uid)
                return d.nominalSampleRate;
        }
        return std::nullopt;
    };
    EXPECT_EQ(rateOf("kestrin_44k_2ch"), 44100.0);
    EXPECT_EQ(rateOf("kestrin_96k_8ch"), 96000.0);
    EXPECT_EQ(rateOf("kestrin_null.monitor"), std::nullopt);
    const auto token = rates.observeSampleRate("kestrin_44k_2ch", [](const QString&, std::optional<double>) {});
    rates.removeObserver(token);
}

} // namespace
} // namespace kestrin

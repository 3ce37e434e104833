/*
 * Checks how the channel set-up of each audio source is created, restored, limited in number,
 * edited and read from stored JSON. The fixture joins real settings, a coordinator and a recording
 * model double whose call log shows when the time estimate is refreshed. Tests select a source
 * through the settings, deliver a channel count, which creates the entry, and only then edit or
 * inspect it. The decoding test needs none of this and works on JSON text alone.
 */
#include "models/capture/AudioCaptureDeviceConfiguration.h"

#include "app/AppCoordinator.h"
#include "models/device/DeviceSettings.h"
#include "support/RecordingModelDouble.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrin {
namespace {

using Calls = std::vector<std::string>;
using Channels = std::vector<CaptureDeviceAudioChannel>;
using namespace std::chrono_literals;

// The framework is part of the key a set-up is stored under: with the default one, `mic` is filed
// as `1:mic`.
AudioCaptureDevice source(const QString& id, CaptureFramework framework = CaptureFramework::avFoundation) {
    return AudioCaptureDevice{framework, id, false, {}};
}

// Persistence suppressed: these tests look at the configuration, not the file.
class AudioConfigurationTest : public test::SupportRootTest {
protected:
    void SetUp() override {
        SupportRootTest::SetUp();
        auto model = std::make_unique<test::RecordingModelDouble>();
        // Taken before the move below, which leaves `model` null. `model_` does not own the double
        // and is usable only as long as the coordinator keeps it.
        model_ = model.get();
        coordinator_.setRecordingModel(std::move(model));
        coordinator_.setDeviceSettings(&settings());
        model_->attach(settings());
    }
    DeviceSettings& settings() { return *settings_; }
    AudioCaptureDeviceConfiguration& config() { return settings_->audioCaptureDeviceConfiguration(); }
    // Hands over the log and leaves an empty one, so the next check sees only the calls made after
    // this one.
    Calls takeCalls() { return std::exchange(model_->calls, {}); }

    // Before the coordinator, which points at it until its end.
    std::unique_ptr<DeviceSettings> settings_ = [] {
        // Suppression is passed as a decoding option, so fresh settings are encoded and read back
        // to obtain an object that has it from the start.
        auto json = DeviceSettings(RunningBuild{}).encode();
        return DeviceSettings::decode(json, {{DeviceSettings::suppressPersistenceKey, true}}, RunningBuild{});
    }();
    AppCoordinator coordinator_;
    test::RecordingModelDouble* model_ = nullptr;
};

TEST_F(AudioConfigurationTest, FirstDeliveredCountCreatesDefaultChannels) {
    settings().setAudioCaptureDevice(source("mic"));
    // Selecting a source already changes the key, but no channels exist until a count is
    // delivered.
    EXPECT_TRUE(config().currentChannels().empty());
    EXPECT_EQ(config().currentDeviceKey(), "1:mic");
    // Four channels arrive and the first two start enabled: indexes 0 and 1 are on, 2 and 3 are
    // off, all at level 1.
    config().updateDeliveredChannelCount(4, 2);
    const auto channels = config().currentChannels();
    ASSERT_EQ(channels.size(), 4u);
    EXPECT_EQ(channels[0], (CaptureDeviceAudioChannel{true, 1.0f, "Channel 1"}));
    EXPECT_EQ(channels[1].isEnabled, true);
    EXPECT_EQ(channels[2], (CaptureDeviceAudioChannel{false, 1.0f, "Channel 3"}));
    EXPECT_EQ(config().deviceRecency(), std::vector<std::string>{"1:mic"});
    // The log reaches back to the fixture's set-up, so selection and delivery together cause
    // exactly one refresh.
    EXPECT_EQ(takeCalls(), Calls{"refreshRecordingTimeEstimate()"});

    // Fewer channels keep the others for when they come back.
    config().updateDeliveredChannelCount(2, 2);
    // The current channels are cut to the delivered count, while the retained list still holds all
    // four.
    EXPECT_EQ(config().currentChannels().size(), 2u);
    EXPECT_EQ(config().currentSettings().retainedChannels.size(), 4u);
}

TEST_F(AudioConfigurationTest, ASourceComingBackFindsItsSetUp) {
    settings().setAudioCaptureDevice(source("interface"));
    // The second number may exceed the delivered count; only two channels are created.
    config().updateDeliveredChannelCount(2, 8);
    config().setCurrentChannels({{true, 0.5f, "Vox"}, {false, 0.25f, ""}});
    // Passes the retained channels back unchanged, so only the order is new: the second channel
    // first.
    config().storeCurrentSettings(config().currentSettings().retainedChannels, 2, {1, 0});
    // Another framework and id give a key without an entry, so nothing of the first source may
    // show through.
    settings().setAudioCaptureDevice(source("other", CaptureFramework::ndi));
    EXPECT_TRUE(config().currentChannels().empty());
    settings().setAudioCaptureDevice(source("interface"));
    // The blank name given above comes back as the default for its position, counted from one.
    EXPECT_EQ(config().currentChannels(), (Channels{{true, 0.5f, "Vox"}, {false, 0.25f, "Channel 2"}}));
    EXPECT_EQ(config().currentSettings().order, (std::vector<int>{1, 0}));
}

TEST_F(AudioConfigurationTest, RecencyKeeps32SourcesAndForgetsTheOldest) {
    // Stores `src0` to `src32`, one more than the limit of 32. The last one pushes out `src0`, the
    // least recently used.
    for (int index = 0; index < 33; ++index) {
        settings().setAudioCaptureDevice(source(QString("src%1").arg(index)));
        config().updateDeliveredChannelCount(1, 1);
    }
    EXPECT_EQ(config().deviceRecency().size(), 32u);
    EXPECT_EQ(config().settingsByDevice().size(), 32u);
    EXPECT_EQ(config().deviceRecency().front(), "1:src32");
    // The oldest source must leave the map as well as the recency list, or the stored settings
    // would grow without limit.
    EXPECT_EQ(config().settingsByDevice().count("1:src0"), 0u);
    EXPECT_EQ(config().deviceRecency().back(), "1:src1");

    // Selecting a stored source moves it to the front; selecting the first changes nothing.
    settings().setAudioCaptureDevice(source("src5"));
    EXPECT_EQ(config().deviceRecency().front(), "1:src5");
    int told = 0;
    // Connected after `src5` has moved to the front, so only a signal from the repeated call below
    // is counted.
    QObject::connect(&config(), &AudioCaptureDeviceConfiguration::deviceRecencyChanged, [&] { ++told; });
    config().selectedDeviceChanged();
    EXPECT_EQ(told, 0);
}

TEST_F(AudioConfigurationTest, EditsStoreOnlyWhatChanges) {
    settings().setAudioCaptureDevice(source("mic"));
    config().updateDeliveredChannelCount(3, 3);
    // Discards the refresh caused by the first delivery, so that the later check counts edits
    // alone.
    takeCalls();
    int stores = 0;
    QObject::connect(&config(), &AudioCaptureDeviceConfiguration::settingsByDeviceChanged, [&] { ++stores; });
    const Channels edited{{true, 0.8f, "A"}, {true, 1.0f, "B"}, {false, 1.0f, "C"}};
    config().setCurrentChannels(edited);
    // An equal list is not a change: it neither stores again nor refreshes the estimate.
    config().setCurrentChannels(edited);
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(takeCalls(), Calls{"refreshRecordingTimeEstimate()"});

    // A level JSON cannot hold is refused.
    config().setCurrentChannels({{true, std::numeric_limits<float>::quiet_NaN(), "A"}});
    // The whole edit is dropped, not just the bad level: all three earlier channels remain.
    EXPECT_EQ(config().currentChannels(), edited);

    // Renames: an empty name gives the default with the channel's number.
    EXPECT_EQ(config().renameChannel("", 2), QString("Channel 3"));
    EXPECT_EQ(stores, 2);
    EXPECT_EQ(config().renameChannel("Lav", 0), QString("Lav"));
    // Repeating a name still returns it but stores nothing, so two calls add only one store.
    EXPECT_EQ(config().renameChannel("Lav", 0), QString("Lav"));
    EXPECT_EQ(stores, 3);
    // Valid indexes are 0 to 2 here. One outside gives no value, which a caller can tell apart
    // from a name.
    EXPECT_FALSE(config().renameChannel("x", 3).has_value());
    EXPECT_FALSE(config().renameChannel("x", -1).has_value());
    EXPECT_TRUE(takeCalls().empty()); // renames refresh no estimate
}

TEST(AudioConfigurationCodingTest, ReadsTheOlderFormOrderAndRecency) {
    const auto device = source("mic");
    // Older file: only the current channels.
    auto legacy = AudioCaptureDeviceConfiguration::decode(
        stored::Json::parse(R"({"audioCaptureDeviceChannels":[{"enabled":true,"level":1},{"enabled":false,"level":0.5,"name":"B"}]})"),
        device);
    // The older form names no source, so its channels are filed under the device passed to
    // `decode`.
    ASSERT_EQ(legacy->settingsByDevice().count("1:mic"), 1u);
    const auto& entry = legacy->settingsByDevice().at("1:mic");
    // Order and count are not in the older form either. They follow from the list: two channels
    // give the order 0, 1 and the count 2.
    EXPECT_EQ(entry.order, (std::vector<int>{0, 1}));
    EXPECT_EQ(entry.deliveredChannelCount, 2);
    EXPECT_EQ(entry.retainedChannels[0].name, "Channel 1");

    // Recency: unknown keys dropped, unnamed keys appended in ascending order.
    // Order: kept as stored (its readers clean it); count clamped.
    auto current = AudioCaptureDeviceConfiguration::decode(stored::Json::parse(R"({
        "audioCaptureDeviceChannelsByDevice": {
            "3:b": {"channels":[{"enabled":true,"level":1,"name":"L"},{"enabled":true,"level":1,"name":"R"}],
                    "deliveredChannelCount": 9, "order":[1,1,5,-1,0]},
            "1:a": {"channels":[], "order":[]},
            "2:c": {"channels":[], "deliveredChannelCount": -3, "order":[0]}
        },
        "audioCaptureDeviceChannelRecency": ["9:gone", "3:b"],
        "audioCaptureDeviceChannels": [{"enabled":true,"level":1}]
    })"), device);
    // `9:gone` has no entry and is dropped, `3:b` keeps its place, then `1:a` and `2:c` follow by
    // key.
    EXPECT_EQ(current->deviceRecency(), (std::vector<std::string>{"3:b", "1:a", "2:c"}));
    const auto& b = current->settingsByDevice().at("3:b");
    EXPECT_EQ(b.order, (std::vector<int>{1, 1, 5, -1, 0}));
    // The count is held between zero and the number of stored channels: 9 becomes 2 here, and -3
    // becomes 0 for `2:c`.
    EXPECT_EQ(b.deliveredChannelCount, 2);
    EXPECT_EQ(current->settingsByDevice().at("2:c").deliveredChannelCount, 0);
    EXPECT_EQ(current->settingsByDevice().at("2:c").order, std::vector<int>{0});
    // With the per-source map present, the older channel list beside it is ignored, so the current
    // device gains no entry.
    EXPECT_EQ(current->settingsByDevice().count("1:mic"), 0u);

    // Each text has one fault: an array in place of the map, a number as a key, a missing `order`,
    // a number for a boolean, and a fractional index. A missing `deliveredChannelCount` is not
    // among them, since `1:a` above was read without one.
    for (const char* bad : {R"({"audioCaptureDeviceChannelsByDevice":[]})", R"({"audioCaptureDeviceChannelRecency":[1]})",
                            R"({"audioCaptureDeviceChannelsByDevice":{"1:a":{"channels":[]}}})",
                            R"({"audioCaptureDeviceChannels":[{"enabled":1,"level":1}]})",
                            R"({"audioCaptureDeviceChannelsByDevice":{"1:a":{"channels":[],"order":[0.5]}}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(AudioCaptureDeviceConfiguration::decode(stored::Json::parse(bad), device), StoredValueError);
    }
}

} // namespace
} // namespace kestrin

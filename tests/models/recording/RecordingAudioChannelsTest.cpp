// The operator's channel settings as the recording model keeps and applies
// them, the timecode channel registry, and a recording whose file holds the
// mapped channels.
#include "models/capture/AVFModel.h"
#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "models/capture/SyntheticCameraCapture.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingAudioSteps.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

#include "foundation/EventStore.h"
#include "foundation/SerialQueue.h"
#include "platform/SyntheticCamera.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/NetworkModelFakes.h"
#include "support/TestSoundServer.h"

#include <brellow/CaptureSession.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <set>
#include <thread>
#include <tuple>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Channel = CaptureDeviceAudioChannel;

AudioCaptureDevice source(const QString& id, int channelsPerFrame = 0) {
    return AudioCaptureDevice{CaptureFramework::avFoundation, id, channelsPerFrame > 0, {QString(), channelsPerFrame}};
}

std::unique_ptr<DeviceSettings> quietDeviceSettings() {
    auto json = DeviceSettings(RunningBuild{}).encode();
    return DeviceSettings::decode(json, {{DeviceSettings::suppressPersistenceKey, true}}, RunningBuild{});
}

std::vector<Channel> channels(int count) {
    std::vector<Channel> list;
    for (int i = 0; i < count; ++i) list.push_back({true, 1.0f, QStringLiteral("In %1").arg(i + 1)});
    return list;
}

class RecordingAudioChannelsFixture : public test::DesktopHomeTest {
public:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        settings = quietDeviceSettings();
        model = std::make_unique<RecordingModel>();
        model->setDeviceSettings(settings.get());
        settings->setAudioCaptureDevice(source("interface"));
    }
    void TearDown() override {
        model.reset();
        settings.reset();
        DesktopHomeTest::TearDown();
    }
    AudioCaptureDeviceConfiguration& config() { return settings->audioCaptureDeviceConfiguration(); }
    void store(std::vector<Channel> retained, int delivered, std::vector<int> order) {
        config().storeCurrentSettings(std::move(retained), delivered, std::move(order));
    }
    AudioChannelRendering rendering() const { return model->audioChannels().audioSteps().rendering(); }

    std::unique_ptr<DeviceSettings> settings;
    std::unique_ptr<RecordingModel> model;
};
using RecordingAudioChannelsTest = RecordingAudioChannelsFixture;

TEST_F(RecordingAudioChannelsTest, ANewOrderTakesTheDeliveredPlacesAndKeepsTheOthers) {
    struct Case {
        const char* name;
        int retained;
        int delivered;
        std::vector<int> stored;
        std::vector<int> given;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"repeats and strangers dropped", 4, 4, {0, 1, 2, 3}, {3, 3, 9}, {3, 0, 1, 2}},
        {"undelivered channels keep their places", 6, 4, {0, 1, 2, 3, 4, 5}, {3, 2, 1, 0}, {3, 2, 1, 0, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(channels(c.retained), c.delivered, c.stored);
        model->audioChannels().setAudioChannelOrder(c.given);
        EXPECT_EQ(config().currentSettings().order, c.expected);
        // The answer lists every delivered channel once.
        std::vector<int> delivered(c.expected.begin(), c.expected.begin() + c.delivered);
        EXPECT_EQ(model->audioChannels().audioChannelOrder(), delivered);
    }
}

TEST_F(RecordingAudioChannelsTest, TheRenderingRecordsTheEnabledChannelsInOrderWithTheirLevels) {
    auto list = channels(5);
    list[1].isEnabled = false;
    list[2].level = std::numeric_limits<float>::infinity(); // from an older file
    list[3].level = 0.5f;
    // The order names only some channels: the others follow in ascending order.
    store(list, 5, {3, 1});
    const auto before = rendering().generation;
    model->audioChannels().rebuildAudioChannelRendering();
    const auto r = rendering();
    EXPECT_EQ(r.map.positions, (std::vector<int>{3, 0, 2, 4}));
    EXPECT_EQ(r.gains, (std::vector<float>{1.0f, 1.0f, 1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(r.channelCount, 5);
    EXPECT_EQ(r.generation, before + 1);
    EXPECT_EQ(model->audioChannels().audioPreview().minimumGeneration(), r.generation);
    EXPECT_EQ(model->audioChannels().audioSteps().recordedChannelCount(5), 4);
}

TEST_F(RecordingAudioChannelsTest, LevelsAndEnableFlagsAreStoredForDeliveredChannelsOnly) {
    store(channels(4), 4, {0, 1, 2, 3});
    model->audioChannels().rebuildAudioChannelRendering();
    const auto stored = config().currentSettings();
    const auto generation = rendering().generation;

    model->audioChannels().setAudioChannelLevel(1, std::nanf(""));
    model->audioChannels().setAudioChannelLevel(7, 0.25f);
    EXPECT_EQ(model->audioChannels().setAudioChannelEnabled(4, false), std::nullopt);
    EXPECT_EQ(model->audioChannels().setAudioChannelEnabled(-1, false), std::nullopt);
    EXPECT_EQ(config().currentSettings(), stored);
    EXPECT_EQ(rendering().generation, generation);

    model->audioChannels().setAudioChannelLevel(1, 0.5f);
    EXPECT_FLOAT_EQ(config().currentChannels()[1].level, 0.5f);
    EXPECT_FLOAT_EQ(rendering().gains[1], 0.5f);
    EXPECT_EQ(rendering().generation, generation + 1);
    EXPECT_EQ(model->audioChannels().audioPreview().minimumGeneration(), generation + 1);

    const auto changed = model->audioChannels().setAudioChannelEnabled(2, false);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(changed->isEnabled);
    EXPECT_FALSE(config().currentChannels()[2].isEnabled);
    // Not applied until the rendering is rebuilt.
    EXPECT_EQ(rendering().map.positions, (std::vector<int>{0, 1, 2, 3}));
    model->audioChannels().rebuildAudioChannelRendering();
    EXPECT_EQ(rendering().map.positions, (std::vector<int>{0, 1, 3}));
}

TEST_F(RecordingAudioChannelsTest, ThePreviewsEditsReachTheStoredSettings) {
    store(channels(3), 3, {0, 1, 2});
    auto* link = model->audioChannels().audioPreview().recordingModel();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->setAudioChannelName(QStringLiteral("Lectern"), 2), QStringLiteral("Lectern"));
    link->setAudioChannelLevel(1, 0.5f);
    link->setAudioChannelOrder({2, 0, 1});
    EXPECT_EQ(model->audioChannels().audioChannelNames()[2], QStringLiteral("Lectern"));
    EXPECT_FLOAT_EQ(config().currentChannels()[1].level, 0.5f);
    EXPECT_EQ(link->audioChannelOrder(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(rendering().map.positions, (std::vector<int>{2, 0, 1}));
}

TEST_F(RecordingAudioChannelsTest, ARunningRecordingKeepsItsChannelMapButTakesNewGains) {
    store(channels(3), 3, {0, 1, 2});
    model->audioChannels().rebuildAudioChannelRendering();
    model->modifyState([](RecordingModelState& state) { state.recording = true; });
    model->audioChannels().setAudioChannelOrder({2, 1, 0});
    EXPECT_EQ(config().currentSettings().order, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(rendering().map.positions, (std::vector<int>{0, 1, 2}));
    model->audioChannels().setAudioChannelLevel(0, 0.25f);
    EXPECT_FLOAT_EQ(rendering().gains[0], 0.25f);

    model->modifyState([](RecordingModelState& state) { state.recording = false; });
    model->audioChannels().rebuildAudioChannelRendering();
    EXPECT_EQ(rendering().map.positions, (std::vector<int>{2, 1, 0}));
}

TEST_F(RecordingAudioChannelsTest, ANameForAChannelNoLongerDeliveredIsDiscardedAndLogged) {
    store(channels(4), 4, {0, 1, 2, 3});
    const auto stored = config().currentSettings();
    EXPECT_EQ(model->audioChannels().setAudioChannelName(5, QStringLiteral("Lectern")), std::nullopt);
    EXPECT_EQ(config().currentSettings(), stored);
    EXPECT_TRUE(test::lastLineEndingWith(test::appLines(),
                                         "Discarded the name Lectern for audio channel 6, which is no longer delivered"));

    EXPECT_EQ(model->audioChannels().setAudioChannelName(2, QStringLiteral("Lectern")), QStringLiteral("Lectern"));
    EXPECT_EQ(model->audioChannels().audioChannelNames()[2], QStringLiteral("Lectern"));
}

TEST_F(RecordingAudioChannelsTest, ANewChannelCountEnablesOnlyWhatTheCodecTakes) {
    struct Case {
        const char* name;
        RecordingAudioCodec codec;
        int enabledAfterGrowth;
    };
    const Case cases[] = {{"AAC takes 8", RecordingAudioCodec::aac, 8},
                          {"PCM takes all", RecordingAudioCodec::linearPCM, 12}};
    int device = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setAudioCaptureDevice(source(QStringLiteral("grows %1").arg(++device)));
        Recording recording;
        recording.audioCodec = c.codec;
        model->setRecordingSettings(recording);
        model->audioChannels().updateDeliveredAudioChannelCount(2);
        EXPECT_TRUE(model->screenMirror().didObserveAudioChannels());
        model->audioChannels().updateDeliveredAudioChannelCount(12);
        const auto list = config().currentChannels();
        ASSERT_EQ(list.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(list[static_cast<std::size_t>(i)].isEnabled, i < c.enabledAfterGrowth) << i;
            EXPECT_FLOAT_EQ(list[static_cast<std::size_t>(i)].level, 1.0f);
            EXPECT_EQ(list[static_cast<std::size_t>(i)].name, QStringLiteral("Channel %1").arg(i + 1));
        }
        EXPECT_EQ(rendering().map.positions.size(), static_cast<std::size_t>(c.enabledAfterGrowth));
        EXPECT_EQ(rendering().channelCount, 12);
    }

    // A broken source's count does not grow the stored settings beyond 256 channels.
    model->audioChannels().updateDeliveredAudioChannelCount(1'000'000);
    EXPECT_EQ(config().currentChannels().size(), 256u);
}

TEST_F(RecordingAudioChannelsTest, TheChannelSettingsSurviveASaveByTheirDeviceKey) {
    model->audioChannels().updateDeliveredAudioChannelCount(4);
    model->audioChannels().setAudioChannelOrder({3, 1, 0, 2});
    model->audioChannels().setAudioChannelLevel(3, 0.5f);
    model->audioChannels().setAudioChannelEnabled(1, false);
    model->audioChannels().setAudioChannelName(0, QStringLiteral("Podium"));
    const auto stored = config().currentSettings();

    const auto json = settings->encode();
    const auto reread = DeviceSettings::decode(json, {{DeviceSettings::suppressPersistenceKey, true}}, RunningBuild{});
    ASSERT_TRUE(reread);
    const auto& byDevice = reread->audioCaptureDeviceConfiguration().settingsByDevice();
    ASSERT_TRUE(byDevice.count("1:interface"));
    EXPECT_EQ(byDevice.at("1:interface"), stored);
    EXPECT_EQ(stored.order, (std::vector<int>{3, 1, 0, 2}));
    EXPECT_FLOAT_EQ(stored.retainedChannels[3].level, 0.5f);
    EXPECT_FALSE(stored.retainedChannels[1].isEnabled);
    EXPECT_EQ(stored.retainedChannels[0].name, QStringLiteral("Podium"));
}

TEST_F(RecordingAudioChannelsTest, AStoredOrderIsKeptForChannelsTheDeviceDeliversLater) {
    // Written when the device had six channels; it now has two, and the order names
    // a channel twice and one that never existed.
    auto json = settings->encode();
    json["audioCaptureDeviceChannelsByDevice"] = stored::Json::parse(R"({"1:interface": {
        "channels": [{"enabled": true, "level": 1, "name": "L"}, {"enabled": true, "level": 1, "name": "R"}],
        "deliveredChannelCount": 2, "order": [1, 5, 1, -3, 0]}})");
    const auto reread = DeviceSettings::decode(json, {{DeviceSettings::suppressPersistenceKey, true}}, RunningBuild{});
    ASSERT_TRUE(reread);
    model->setDeviceSettings(reread.get());
    const auto storedOrder = [&] {
        return reread->encode()["audioCaptureDeviceChannelsByDevice"]["1:interface"]["order"].get<std::vector<int>>();
    };

    EXPECT_EQ(model->audioChannels().audioChannelOrder(), (std::vector<int>{1, 0}));
    model->audioChannels().rebuildAudioChannelRendering();
    EXPECT_EQ(rendering().map.positions, (std::vector<int>{1, 0}));
    EXPECT_EQ(storedOrder(), (std::vector<int>{1, 5, 1, -3, 0}));

    // An edit of the two delivered channels keeps the others' places.
    model->audioChannels().setAudioChannelOrder({0, 1});
    EXPECT_EQ(storedOrder(), (std::vector<int>{0, 5, 1, -3}));

    // Channel 6 comes back where it was.
    model->audioChannels().updateDeliveredAudioChannelCount(6);
    EXPECT_EQ(model->audioChannels().audioChannelOrder(), (std::vector<int>{0, 5, 1, 2, 3, 4}));
    EXPECT_EQ(rendering().map.positions, (std::vector<int>{0, 5, 1, 2, 3, 4}));
    model->setDeviceSettings(settings.get());
}

TEST(RecordingAudioChannelsWithoutSettings, GettersAnswerEmptyListsAndTheRenderingIsEmpty) {
    RecordingModel model;
    EXPECT_TRUE(model.audioChannels().audioChannelNames().empty());
    EXPECT_TRUE(model.audioChannels().audioChannelOrder().empty());
    EXPECT_EQ(model.audioChannels().setAudioChannelName(0, QStringLiteral("x")), std::nullopt);
    model.audioChannels().setAudioChannelOrder({1, 0});
    EXPECT_TRUE(model.audioChannels().audioSteps().rendering().map.positions.empty());
    // Without channel settings the source is recorded as it comes.
    EXPECT_EQ(model.audioChannels().audioSteps().recordedChannelCount(6), 6);
}

TEST_F(RecordingAudioChannelsTest, TheObservedFormatIsLoggedAndSetsTheDeliveredChannels) {
    model->audioChannels().observeAudioInputFormat(16, 48000, 32, false, std::nullopt);
    EXPECT_TRUE(test::lastLineEndingWith(
        test::appLines(), "Audio input format: 16 channels, 48000.0 Hz, 32-bit integer, channel layout none"));
    EXPECT_EQ(config().currentChannels().size(), 16u);

    // While the device switches, the next buffer is analysed again instead.
    model->modifyState([](RecordingModelState& state) {
        state.audioSwitching = true;
        state.didAnalyzeAudio = true;
    });
    model->audioChannels().observeAudioInputFormat(2, 44100.5, 16, true, QStringLiteral("Stereo"));
    EXPECT_FALSE(model->stateSnapshot().didAnalyzeAudio);
    EXPECT_EQ(config().currentChannels().size(), 16u);

    // A source without channels is logged once and analysed again with its next buffer.
    const auto noChannelLines = [] {
        const auto lines = test::appLines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.ends_with("Audio input reports no channels; its format cannot be analyzed");
        });
    };
    const auto before = noChannelLines();
    model->modifyState([](RecordingModelState& state) {
        state.audioSwitching = false;
        state.didAnalyzeAudio = true;
    });
    model->audioChannels().observeAudioInputFormat(0, 48000, 16, false, std::nullopt);
    model->audioChannels().observeAudioInputFormat(0, 48000, 16, false, std::nullopt);
    EXPECT_FALSE(model->stateSnapshot().didAnalyzeAudio);
    EXPECT_EQ(noChannelLines(), before + 1);
    EXPECT_EQ(config().currentChannels().size(), 16u);
}

// ---- Timecode audio tap ----

class TimecodeTapTest : public ::testing::Test {
protected:
    using Observer = RecordingTimecodeTap::AudioTimecodeObserver;
    std::shared_ptr<test::FakeHandler> handler(ConnectionKind kind) {
        auto connection = std::make_shared<test::FakeConnection>(kind);
        connections.push_back(connection);
        return std::make_shared<test::FakeHandler>(connection, nullptr);
    }
    std::set<std::int64_t> ltcSet() const {
        return model.timecodeTap().timecodeChannelMap().at(AudioPreview::TimecodeFormat::ltc);
    }

    RecordingModel model;
    std::vector<std::shared_ptr<test::FakeConnection>> connections;
};

TEST_F(TimecodeTapTest, TheChannelMapHoldsTheLTCChannelsOfTheRecordingsDevice) {
    const auto mic = source("mic", 4);
    struct Case {
        const char* name;
        std::vector<std::tuple<ConnectionKind, AudioCaptureDevice, int>> entries;
        std::set<std::int64_t> expected;
    };
    const Case cases[] = {
        {"one LTC on channel 3", {{ConnectionKind::linearTimecode, mic, 3}}, {2}},
        {"two LTC on channels 1 and 2",
         {{ConnectionKind::linearTimecode, mic, 1}, {ConnectionKind::linearTimecode, mic, 2}},
         {0, 1}},
        {"other channel count is another device", {{ConnectionKind::linearTimecode, source("mic", 2), 1}}, {}},
        {"another device", {{ConnectionKind::linearTimecode, source("desk", 4), 1}}, {}},
        {"not an LTC handler", {{ConnectionKind::midi, mic, 1}}, {}},
        {"no channel", {{ConnectionKind::linearTimecode, mic, 0}}, {}},
    };
    model.screenMirror().setAudioCaptureDevice(mic);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Observer> observers;
        for (const auto& [kind, device, channel] : c.entries) observers.push_back({handler(kind), device, channel});
        model.timecodeTap().setAudioTimecodeObservers(observers);
        EXPECT_EQ(ltcSet(), c.expected);
        EXPECT_EQ(model.audioChannels().audioPreview().timecodeFormatChannelIndexes().at(AudioPreview::TimecodeFormat::ltc),
                  c.expected);
    }

    // Another recording device: nothing qualifies.
    model.timecodeTap().setAudioTimecodeObservers({{handler(ConnectionKind::linearTimecode), mic, 3}});
    model.screenMirror().setAudioCaptureDevice(source("desk", 4));
    EXPECT_TRUE(ltcSet().empty());
    EXPECT_TRUE(model.audioChannels().audioPreview().timecodeFormatChannelIndexes().at(AudioPreview::TimecodeFormat::ltc).empty());
}

TEST_F(TimecodeTapTest, RegistrationReplacesByHandlerAndAnEqualListChangesNothing) {
    const auto first = handler(ConnectionKind::linearTimecode);
    const auto second = handler(ConnectionKind::linearTimecode);
    int notices = 0;
    QObject::connect(&model.timecodeTap(), &RecordingTimecodeTap::audioTimecodeObserversChanged,
                     [&notices] { ++notices; });
    model.timecodeTap().registerAudioTimecodeObserver({first, source("mic"), 1});
    model.timecodeTap().registerAudioTimecodeObserver({second, source("mic"), 2});
    model.timecodeTap().registerAudioTimecodeObserver({first, source("mic"), 4});
    ASSERT_EQ(model.timecodeTap().audioTimecodeObservers().size(), 2u);
    EXPECT_EQ(model.timecodeTap().audioTimecodeObservers()[0].handler, first);
    EXPECT_EQ(model.timecodeTap().audioTimecodeObservers()[0].channel, 4);
    EXPECT_EQ(notices, 3);

    int previewNotices = 0;
    QObject::connect(&model.audioChannels().audioPreview(), &AudioPreview::timecodeFormatChannelIndexesChanged,
                     [&previewNotices] { ++previewNotices; });
    model.timecodeTap().setAudioTimecodeObservers(model.timecodeTap().audioTimecodeObservers());
    model.timecodeTap().registerAudioTimecodeObserver({second, source("mic"), 2});
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(previewNotices, 0);

    model.timecodeTap().removeAudioTimecodeObservers(first->id());
    ASSERT_EQ(model.timecodeTap().audioTimecodeObservers().size(), 1u);
    EXPECT_EQ(model.timecodeTap().audioTimecodeObservers()[0].handler, second);
}

TEST_F(TimecodeTapTest, ADevicesOptionsReachEveryEntryOfThatDeviceOnly) {
    const auto a = handler(ConnectionKind::linearTimecode);
    const auto b = handler(ConnectionKind::linearTimecode);
    const auto c = handler(ConnectionKind::linearTimecode);
    model.timecodeTap().setAudioTimecodeObservers(
        {{a, source("card", 2), 1}, {b, source("card", 8), 2}, {c, source("mic", 2), 1}});
    AudioCaptureDevice changed = source("card", 16);
    changed.options.connection = QStringLiteral("SDI");
    model.timecodeTap().updateAudioTimecodeObservers(changed);
    const auto& observers = model.timecodeTap().audioTimecodeObservers();
    EXPECT_EQ(observers[0].device, changed);
    EXPECT_EQ(observers[1].device, changed);
    EXPECT_EQ(observers[1].channel, 2);
    EXPECT_EQ(observers[2].device, source("mic", 2));

    // The recording's own device now matches: both card channels are marked.
    model.screenMirror().setAudioCaptureDevice(changed);
    EXPECT_EQ(ltcSet(), (std::set<std::int64_t>{0, 1}));
}

TEST_F(TimecodeTapTest, ACardReaderBringsTheCardsOptionsToTheRecordingItsScreenAndTheStoredChoice) {
    const auto card = [](const QString& id, const QString& connection, int channels) {
        return AudioCaptureDevice{CaptureFramework::blackmagic, id, true, {connection, channels}};
    };
    const auto active = card(QStringLiteral("42"), QStringLiteral("AES/EBU"), 8);
    struct Case {
        const char* name;
        AudioCaptureDevice recording;
        AudioCaptureDevice stored;
        AudioCaptureDevice recordingAfter;
        AudioCaptureDevice storedAfter;
        std::set<std::int64_t> marked;
    };
    const auto older = card(QStringLiteral("42"), QStringLiteral("SDI (Embedded)"), 2);
    const auto other = card(QStringLiteral("7"), QString(), 2);
    const Case cases[] = {
        {"the recording's card, stored as another device", older, other, active, active, {1}},
        {"the recording's card, stored with other options", older, older, active, older, {1}},
        {"the recording's card, nothing stored", older, AudioCaptureDevice{}, active, active, {1}},
        {"another card records", other, other, other, other, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingModel recording;
        auto settings = quietDeviceSettings();
        recording.setDeviceSettings(settings.get());
        recording.screenMirror().setAudioCaptureDevice(c.recording);
        std::vector<DiscoveredAudioDevice> listed(2);
        listed[0].device = older;
        listed[1].device = other;
        recording.view().setAudioCaptureDevicesList(listed);
        settings->setAudioCaptureDevice(c.stored);
        const auto reader = handler(ConnectionKind::linearTimecode);
        // A second reader of the card still has its old options; it follows.
        const auto neighbour = handler(ConnectionKind::linearTimecode);
        recording.timecodeTap().registerAudioTimecodeObserver({neighbour, older, 3});

        recording.timecodeTap().registerCaptureCardTimecodeObserver({reader, active, 2});
        EXPECT_EQ(recording.screenMirror().audioCaptureDevice(), c.recordingAfter);
        EXPECT_EQ(settings->audioCaptureDevice(), c.storedAfter);
        EXPECT_EQ(recording.view().audioCaptureDevicesList().front().device, active);
        EXPECT_EQ(recording.view().audioCaptureDevicesList().back().device, other);
        ASSERT_EQ(recording.timecodeTap().audioTimecodeObservers().size(), 2u);
        EXPECT_EQ(recording.timecodeTap().audioTimecodeObservers()[0].device, active);
        EXPECT_EQ(recording.timecodeTap().audioTimecodeObservers()[1].handler, reader);
        EXPECT_EQ(recording.timecodeTap().audioTimecodeObservers()[1].device, active);
        std::set<std::int64_t> marked = c.marked;
        if (!marked.empty()) marked.insert(2);
        EXPECT_EQ(recording.audioChannels().audioPreview().timecodeFormatChannelIndexes().at(AudioPreview::TimecodeFormat::ltc), marked);
    }
}

TEST_F(TimecodeTapTest, ChangesForAFrameworkWithoutTimecodeChannelsLeaveEverythingAsItWas) {
    const auto mic = source("mic", 2);
    model.screenMirror().setAudioCaptureDevice(mic);
    model.timecodeTap().setAudioTimecodeObservers({{handler(ConnectionKind::linearTimecode), mic, 1}});
    const auto observers = model.timecodeTap().audioTimecodeObservers();
    const auto state = model.stateSnapshot();
    model.timecodeTap().changeTimecodeAudioDeviceOptions(mic, 8);
    model.timecodeTap().changeTimecodeAudioDevice(mic, QStringLiteral("AES"));
    test::spinFor(600ms);
    EXPECT_EQ(model.stateSnapshot(), state);
    EXPECT_EQ(model.timecodeTap().audioTimecodeObservers(), observers);
    EXPECT_EQ(model.screenMirror().audioCaptureDevice(), mic);
}

// ---- The recorded file ----

// Interleaved 16-bit sines at one amplitude per channel, paced on the host clock.
class FourChannelSource {
public:
    FourChannelSource(RecordingModel& model, std::array<double, 4> amplitudes)
        : model_(model), amplitudes_(amplitudes), thread_([this] { run(); }) {}
    ~FourChannelSource() {
        stop_ = true;
        thread_.join();
        videoCaptureQueue()->sync([] {});
    }

private:
    AudioSampleBufferRef buffer(std::int64_t first, std::int64_t frames) const {
        auto buffer = std::make_shared<AudioSampleBuffer>();
        AudioStreamBasicDescription format;
        format.sampleRate = 48000;
        format.channelsPerFrame = 4;
        format.bitsPerChannel = 16;
        format.formatFlags = AudioStreamBasicDescription::isSignedInteger | AudioStreamBasicDescription::isPacked;
        format.bytesPerFrame = 8;
        format.bytesPerPacket = 8;
        buffer->format = format;
        buffer->sampleCount = frames;
        std::vector<std::byte> data(static_cast<std::size_t>(frames * 8));
        for (std::int64_t f = 0; f < frames; ++f) {
            const double wave = std::sin(2 * std::numbers::pi * 440 * static_cast<double>(first + f) / 48000);
            for (int c = 0; c < 4; ++c) {
                const auto value = static_cast<std::int16_t>(std::lround(wave * amplitudes_[c] * 32767));
                std::memcpy(data.data() + (f * 4 + c) * 2, &value, 2);
            }
        }
        buffer->buffers.push_back(std::move(data));
        buffer->channelsPerBuffer.push_back(4);
        AudioSampleTiming timing;
        timing.duration = MediaTime{frames, 48000};
        timing.presentationTimeStamp = hostClockNow();
        buffer->timing.push_back(timing);
        return buffer;
    }
    void run() {
        std::int64_t sample = 0;
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            const auto b = buffer(sample, 480);
            sample += 480;
            videoCaptureQueue()->async([&model = model_, b] { model.processAudioBuffer(b); });
            next += 10ms;
            std::this_thread::sleep_until(next);
        }
    }

    RecordingModel& model_;
    const std::array<double, 4> amplitudes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The peak of each channel of the file's audio, full scale 1.0, decoded by ffmpeg.
std::vector<double> channelPeaks(const QString& path, int channels) {
    const auto result = test::runProgram({"ffmpeg", "-v", "error", "-i", path.toStdString(), "-map", "0:a", "-f",
                                          "s16le", "-acodec", "pcm_s16le", "-"},
                                         60s);
    std::vector<double> peaks(static_cast<std::size_t>(channels), 0.0);
    if (result.exitCode != 0) return {};
    const std::size_t frames = result.output.size() / (2 * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            std::int16_t value = 0;
            std::memcpy(&value, result.output.data() + (f * static_cast<std::size_t>(channels) + c) * 2, 2);
            peaks[static_cast<std::size_t>(c)] =
                std::max(peaks[static_cast<std::size_t>(c)], std::fabs(static_cast<double>(value)) / 32767);
        }
    }
    return peaks;
}

// Four channels of distinct amplitudes; recorded: 2, 0, 3 (at -6 dB); 1 is off.
const std::array<double, 4> kAmplitudes{0.5, 0.9, 0.25, 0.8};

void chooseMappedChannels(RecordingAudioChannelsFixture& f) {
    auto list = channels(4);
    list[1].isEnabled = false;
    list[3].level = static_cast<float>(std::pow(10.0, -6.0 / 20));
    f.store(list, 4, {2, 0, 3, 1});
    Recording recording;
    recording.audioCodec = RecordingAudioCodec::linearPCM;
    f.model->setRecordingSettings(recording);
    f.model->setActiveVideoFrameRate(std::pair{30, 1});
}

void expectMappedChannels(const QString& path) {
    const auto peaks = channelPeaks(path, 3);
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_NEAR(20 * std::log10(peaks[0]), 20 * std::log10(kAmplitudes[2]), 0.2);
    EXPECT_NEAR(20 * std::log10(peaks[1]), 20 * std::log10(kAmplitudes[0]), 0.2);
    EXPECT_NEAR(20 * std::log10(peaks[2]), 20 * std::log10(kAmplitudes[3]) - 6.0, 0.2);
    const auto probe = test::runProgram({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                         "stream=channels", "-of", "csv=p=0", path.toStdString()});
    EXPECT_EQ(QByteArray::fromStdString(probe.output).trimmed(), "3");
}

// The computer's cameras and sound-server sources, feeding the engine.
std::shared_ptr<AVFModel> computersSource(const std::shared_ptr<CaptureSourceEngine>& engine) {
    AVFModel::Environment environment;
    environment.catalog = std::make_shared<SystemCaptureDeviceCatalog>();
    environment.makeCamera = [] { return std::make_shared<brellow::CaptureSession>(); };
    environment.rates = std::make_shared<SoundServerDeviceRates>();
    environment.captureQueue = videoCaptureQueue();
    auto avf = AVFModel::make(std::move(environment));
    engine->setSource(avf);
    avf->setRecordingModel(engine);
    return avf;
}

// Records for a while once picture and sound have arrived; the file's path.
QString recordOnce(RecordingModel& model, std::chrono::milliseconds length) {
    if (!test::spinUntil([&] {
            return model.intake().hasCompositedFrame() && model.intake().audioInput() &&
                   model.screenMirror().didObserveAudioChannels();
        })) {
        return {};
    }
    model.toggleRecording(RecordActionSource::user);
    if (!test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; })) return {};
    test::spinFor(length);
    model.toggleRecording(RecordActionSource::user);
    if (!test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 20s)) return {};
    return model.lastRecordingPath();
}

TEST_F(RecordingAudioChannelsTest, TheFileHoldsTheEnabledChannelsInOrderAtTheirLevels) {
    chooseMappedChannels(*this);

    SyntheticCameraCapture camera("testsrc2=size=320x240:rate=30");
    ASSERT_FALSE(camera.start([this](VideoSampleBufferRef sample) {
        videoCaptureQueue()->async([model = model.get(), sample] { model->processSampleBuffer(sample); });
    }));
    QString path;
    {
        FourChannelSource audio(*model, kAmplitudes);
        path = recordOnce(*model, 2s);
    }
    camera.stop();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(model->audioChannels().audioSteps().rendering().map.positions, (std::vector<int>{2, 0, 3}));
    expectMappedChannels(path);
    // The finished file's audio is described in the log.
    EXPECT_TRUE(test::spinUntil([] {
        for (const auto& line : test::appLines()) {
            if (line.find("Recorded file audio format: codec ") != std::string::npos &&
                line.find(", 3 channels, 48000.0 Hz") != std::string::npos) {
                return true;
            }
        }
        return false;
    }));
}

// The same choice with a real 4-channel sound-server source through the camera-and-microphone framework.
TEST_F(RecordingAudioChannelsTest, AFourChannelPipeSourceIsRecordedAsMapped) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    // Unloaded on any way out, so that a rerun finds the name free.
    const test::OwnPipeSource pipe("kestrin_map_48k_4ch", "s16le", 48000, 4);
    ASSERT_TRUE(pipe.loaded());
    const std::string& name = pipe.name();
    settings->setAudioCaptureDevice({CaptureFramework::avFoundation, QString::fromStdString(name), false, {}});
    chooseMappedChannels(*this);
    setenv(SyntheticCamera::environmentVariable, "testsrc2=size=320x240:rate=30,format=nv12", 1);

    auto engine = std::make_shared<CaptureSourceEngine>(*model);
    const auto avf = computersSource(engine);
    engine->setVideoFormat({{320, 240}, std::nullopt});
    engine->selectAudioCaptureDevice({CaptureFramework::avFoundation, QString::fromStdString(name), false, {}});
    // The switch's outcome is reported as an event. A sound server busy with
    // other clients may refuse the first listing; the source then asks again.
    EventStore events;
    EventStore::install(&events);
    const auto switchAnswered = [&] {
        return std::any_of(events.events().begin(), events.events().end(), [](const AppEvent& event) {
            return event.message.key == "EVENT_MESSAGE_CAPTURE_AUDIO_SWITCHED" ||
                   event.message.key == "EVENT_MESSAGE_CAPTURE_AUDIO_SWITCH_FAILED";
        });
    };
    avf->start();
    test::spinUntil(switchAnswered, 60s);
    EventStore::install(nullptr);
    const bool active = avf->hasActiveAudioDevice();
    QString path;
    if (active) {
        // In real time: sound written faster than that was captured before it came, before the recording.
        test::PacedPipeFeed feed(name, 4, 48000, [](std::int64_t frame, int channel) {
            return kAmplitudes[std::size_t(channel)] * std::sin(2 * std::numbers::pi * 1000.0 * double(frame) / 48000.0);
        });
        path = recordOnce(*model, 1500ms);
    }
    avf->stop();
    avf->deselectVideoDevice();
    avf->deselectAudioDevice();
    videoCaptureQueue()->sync([] {});
    unsetenv(SyntheticCamera::environmentVariable);
    ASSERT_TRUE(active) << "the pipe source was not found";
    ASSERT_FALSE(path.isEmpty());
    expectMappedChannels(path);
}

// The sound server's sine source hands over about two seconds of sound at a
// time; its meter stays lit between the blocks, as the take records it.
TEST_F(RecordingAudioChannelsTest, AMeterStaysLitBetweenTheLongBlocksOfASteadySource) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    const std::string name = "kestrin_sine_" + std::to_string(::getpid());
    const auto loaded = test::runProgram({"pactl", "load-module", "module-sine-source", "source_name=" + name,
                                          "rate=48000", "frequency=440"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    const int module = std::stoi(loaded.output);
    const AudioCaptureDevice sine{CaptureFramework::avFoundation, QString::fromStdString(name), false, {}};
    settings->setAudioCaptureDevice(sine);

    auto engine = std::make_shared<CaptureSourceEngine>(*model);
    const auto avf = computersSource(engine);
    engine->selectAudioCaptureDevice(sine);
    avf->start();

    auto& levels = model->audioChannels().audioPreview().levels();
    const auto meter = [&] { return levels.channel(0, hostClockNow().seconds()).current; };
    const bool sounding = test::spinUntil([&] { return meter() > -30; }, 60s);
    int readings = 0;
    int silent = 0;
    if (sounding) {
        // The first block after a switch is cut short by the sound the switch
        // holds back; from the next one on the source hands over whole blocks.
        test::spinFor(2500ms);
        // Three blocks' worth, read as often as a meter redraws.
        const auto end = std::chrono::steady_clock::now() + 6s;
        while (std::chrono::steady_clock::now() < end) {
            test::spinFor(50ms);
            ++readings;
            if (meter() < -30) ++silent;
        }
    }
    avf->stop();
    avf->deselectAudioDevice();
    videoCaptureQueue()->sync([] {});
    test::TestSoundServer::unloadModule(module);
    ASSERT_TRUE(sounding) << "no level came from the sine source";
    EXPECT_LE(silent * 20, readings) << silent << " of " << readings << " readings were silent";
}

} // namespace
} // namespace kestrin

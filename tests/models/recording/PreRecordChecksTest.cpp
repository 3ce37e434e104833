#include "models/recording/PreRecordChecks.h"

#include "foundation/EventStore.h"

#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <QDir>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Case = PreRecordCheckError::Case;

AudioChannelRendering passThrough(int channels) {
    AudioChannelRendering rendering;
    rendering.channelCount = channels;
    rendering.gains.assign(static_cast<std::size_t>(channels), 1.0f);
    for (int i = 0; i < channels; ++i) rendering.map.positions.push_back(i);
    return rendering;
}

AudioFormatSupport unsupported() {
    AudioFormatSupport support;
    support.value = AudioFormatSupport::Case::unsupported;
    return support;
}

TEST(PreRecordChecksTest, EachConditionGivesItsErrorAndTwoGiveMany) {
    struct Row {
        const char* name;
        std::function<void(PreRecordCheckInputs&)> setUp;
        std::optional<PreRecordCheckError> expected;
    };
    auto nine = passThrough(9);
    auto swapped = passThrough(2);
    swapped.map.positions = {1, 0};
    auto halved = passThrough(2);
    halved.gains[1] = 0.5f;
    const Row rows[] = {
        {"a plain set-up passes", [](PreRecordCheckInputs&) {}, std::nullopt},
        {"nine channels on AAC", [&](PreRecordCheckInputs& in) { in.audioRendering = nine; },
         PreRecordCheckError::tooManyAudioChannels(8)},
        {"nine channels on linear PCM pass",
         [&](PreRecordCheckInputs& in) {
             in.audioRendering = nine;
             in.audioCodec = RecordingAudioCodec::linearPCM;
         },
         std::nullopt},
        {"an unreadable format passing through unchanged passes",
         [](PreRecordCheckInputs& in) {
             in.audioRendering = passThrough(2);
             in.audioFormatSupport = unsupported();
         },
         std::nullopt},
        {"an unreadable format with swapped channels",
         [&](PreRecordCheckInputs& in) {
             in.audioRendering = swapped;
             in.audioFormatSupport = unsupported();
         },
         PreRecordCheckError::of(Case::unreadableAudioFormat)},
        {"an unreadable format with one gain at half",
         [&](PreRecordCheckInputs& in) {
             in.audioRendering = halved;
             in.audioFormatSupport = unsupported();
         },
         PreRecordCheckError::of(Case::unreadableAudioFormat)},
        {"a sample rate the codec refuses", [](PreRecordCheckInputs& in) { in.sampleRateSupported = false; },
         PreRecordCheckError::of(Case::incompatibleAudioCodec)},
        {"a low battery when asked to stop on it",
         [](PreRecordCheckInputs& in) {
             in.stopWhenLowBattery = true;
             in.batteryLow = true;
         },
         PreRecordCheckError::of(Case::batteryLow)},
        {"a low battery when not asked", [](PreRecordCheckInputs& in) { in.batteryLow = true; }, std::nullopt},
        {"nine AAC channels and a low battery",
         [&](PreRecordCheckInputs& in) {
             in.audioRendering = nine;
             in.stopWhenLowBattery = true;
             in.batteryLow = true;
         },
         PreRecordCheckError::of(Case::multipleErrors)},
        {"no audio recorded: no audio check runs",
         [&](PreRecordCheckInputs& in) {
             in.recordsAudio = false;
             in.audioRendering = nine;
             in.audioFormatSupport = unsupported();
             in.sampleRateSupported = false;
         },
         std::nullopt},
        {"without the coordinator only the rendering is checked",
         [&](PreRecordCheckInputs& in) {
             in.hasCoordinator = false;
             in.sampleRateSupported = false;
             in.stopWhenLowBattery = true;
             in.batteryLow = true;
             in.audioRendering = nine;
         },
         PreRecordCheckError::tooManyAudioChannels(8)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PreRecordCheckInputs inputs;
        inputs.hasCoordinator = true;
        inputs.audioRendering = passThrough(2);
        row.setUp(inputs);
        EXPECT_EQ(evaluatePreRecordChecks(inputs), row.expected);
    }
}

TEST(PreRecordChecksTest, SampleRatesByCodecAndDevice) {
    EXPECT_FALSE(audioCodecSupportsSampleRate(RecordingAudioCodec::aac, SampleRate{96000}));
    EXPECT_TRUE(audioCodecSupportsSampleRate(RecordingAudioCodec::linearPCM, SampleRate{96000}));
    EXPECT_TRUE(audioCodecSupportsSampleRate(RecordingAudioCodec::aac, SampleRate{44100}));
    EXPECT_FALSE(audioCodecSupportsSampleRate(RecordingAudioCodec::linearPCM, SampleRate{44000}));

    const AudioCaptureDevice listed{CaptureFramework::avFoundation, "mic", false, {}};
    const AudioCaptureDevice other{CaptureFramework::avFoundation, "other", false, {}};
    DiscoveredAudioDevice entry;
    entry.device = listed;
    const std::vector<DiscoveredAudioDevice> devices{entry};
    EXPECT_EQ(audioCodecSupportsDeviceSampleRate(listed, RecordingAudioCodec::aac, devices, SampleRate{96000}), false);
    EXPECT_EQ(audioCodecSupportsDeviceSampleRate(listed, RecordingAudioCodec::aac, devices, SampleRate{48000}), true);
    EXPECT_EQ(audioCodecSupportsDeviceSampleRate(other, RecordingAudioCodec::aac, devices, SampleRate{96000}),
              std::nullopt);
    EXPECT_EQ(audioCodecSupportsDeviceSampleRate(listed, RecordingAudioCodec::aac, devices, std::nullopt), std::nullopt);
}

TEST(PreRecordChecksTest, AudioIsRecordedUnlessEveryDeliveredChannelIsOff) {
    auto channels = [](std::vector<bool> enabled, int delivered) {
        AudioDeviceChannelSettings settings;
        for (bool on : enabled) settings.retainedChannels.push_back({on, 1.0f, {}});
        settings.deliveredChannelCount = delivered;
        return settings;
    };
    EXPECT_TRUE(recordsAudioFor(std::nullopt));
    EXPECT_TRUE(recordsAudioFor(channels({}, 0)));
    EXPECT_TRUE(recordsAudioFor(channels({false, true}, 2)));
    EXPECT_FALSE(recordsAudioFor(channels({false, false}, 2)));
    // A retained channel the device no longer delivers does not count.
    EXPECT_FALSE(recordsAudioFor(channels({false, false, true}, 2)));
}

TEST(PreRecordChecksTest, DescriptionsHaveTheirOwnTexts) {
    const auto channels = PreRecordCheckError::tooManyAudioChannels(8).description();
    EXPECT_EQ(channels.key, "RECORDING_CHECKS_ERROR_AUDIO_CHANNELS_EXCEEDED");
    EXPECT_TRUE(channels.resolvedEnglish().contains(QStringLiteral("8"))) << channels.resolvedEnglish().toStdString();
    for (const auto& [value, key] : std::vector<std::pair<Case, std::string>>{
             {Case::incompatibleAudioCodec, "RECORDING_CHECKS_ERROR_AUDIO_CODEC_INCOMPATIBLE"},
             {Case::unreadableAudioFormat, "RECORDING_CHECKS_ERROR_AUDIO_FORMAT_UNREADABLE"},
             {Case::batteryLow, "RECORDING_CHECKS_ERROR_BATTERY_LOW"},
             {Case::multipleErrors, "RECORDING_CHECKS_ERROR_MANY"}}) {
        const auto text = PreRecordCheckError::of(value).description();
        EXPECT_EQ(text.key, key);
        // The table holds an English text, not the bare key.
        EXPECT_FALSE(text.resolvedEnglish().isEmpty());
        EXPECT_NE(text.resolvedEnglish().toStdString(), key);
    }
    EXPECT_EQ(PreRecordCheckError::tooManyAudioChannels(8), PreRecordCheckError::tooManyAudioChannels(8));
    EXPECT_NE(PreRecordCheckError::tooManyAudioChannels(8), PreRecordCheckError::tooManyAudioChannels(256));
}

// The coordinator's side, with values a test sets.
class FakeStartSources : public RecordingStartSources {
public:
    bool hasAudio = true;
    std::optional<AudioDeviceChannelSettings> channels;
    AudioChannelRendering rendering = passThrough(2);
    AudioFormatSupport support;
    AudioCaptureDevice device{CaptureFramework::avFoundation, "mic", false, {}};
    std::optional<SampleRate> rate = SampleRate{48000};
    bool batteryLow = false;

    bool sourceHasAudioDevice() const override { return hasAudio; }
    std::optional<AudioDeviceChannelSettings> currentAudioChannelSettings() const override { return channels; }
    AudioChannelRendering audioRendering() const override { return rendering; }
    AudioFormatSupport audioFormatSupport() const override { return support; }
    std::optional<AudioCaptureDevice> audioCaptureDevice() const override { return device; }
    std::optional<SampleRate> activeAudioCaptureDeviceSampleRate() const override { return rate; }
    std::optional<BitDepth> activeAudioCaptureDeviceBitDepth() const override { return std::nullopt; }
    std::vector<DiscoveredAudioDevice> audioCaptureDevicesList() const override {
        DiscoveredAudioDevice entry;
        entry.device = device;
        return {entry};
    }
    bool isBatteryLow() const override { return batteryLow; }
};

class PreRecordChecksModelTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        model_ = std::make_unique<RecordingModel>();
        model_->setActiveVideoFrameRate(std::pair{30, 1});
        sources_ = std::make_shared<FakeStartSources>();
        model_->writerStart().setStartSources(sources_);
        QObject::connect(model_.get(), &RecordingModel::recordingEventReported,
                         [this](const RecordingEvent& event) { events_.push_back(event); });
    }
    void TearDown() override {
        model_.reset();
        DesktopHomeTest::TearDown();
    }
    QStringList files() const { return QDir(home_ + QStringLiteral("/Desktop")).entryList(QDir::Files); }

    std::unique_ptr<RecordingModel> model_;
    std::shared_ptr<FakeStartSources> sources_;
    std::vector<RecordingEvent> events_;
};

// A refused start: one event with the reason's text, the button still
// stopped, no file and no recording state.
TEST_F(PreRecordChecksModelTest, ARefusedStartReportsOnceAndCreatesNothing) {
    struct Row {
        const char* name;
        std::function<void(FakeStartSources&, Recording&)> setUp;
        PreRecordCheckError expected;
    };
    const Row rows[] = {
        {"nine channels on AAC", [](FakeStartSources& s, Recording&) { s.rendering = passThrough(9); },
         PreRecordCheckError::tooManyAudioChannels(8)},
        {"AAC at 96 kHz", [](FakeStartSources& s, Recording&) { s.rate = SampleRate{96000}; },
         PreRecordCheckError::of(Case::incompatibleAudioCodec)},
        {"an unreadable format with swapped channels",
         [](FakeStartSources& s, Recording&) {
             s.rendering.map.positions = {1, 0};
             s.support = unsupported();
         },
         PreRecordCheckError::of(Case::unreadableAudioFormat)},
        {"a low battery",
         [](FakeStartSources& s, Recording& r) {
             s.batteryLow = true;
             r.stopWhenLowBattery = true;
         },
         PreRecordCheckError::of(Case::batteryLow)},
        {"AAC at 96 kHz and a low battery",
         [](FakeStartSources& s, Recording& r) {
             s.rate = SampleRate{96000};
             s.batteryLow = true;
             r.stopWhenLowBattery = true;
         },
         PreRecordCheckError::of(Case::multipleErrors)},
    };
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(test::spinUntil([&] { return model_->intake().hasCompositedFrame(); }));
    EventStore log;
    EventStore::install(&log);
    const std::unique_ptr<EventStore, void (*)(EventStore*)> uninstall(&log, [](EventStore*) {
        EventStore::install(nullptr);
    });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        *sources_ = FakeStartSources{};
        Recording recording;
        recording.stopWhenLowBattery = false;
        row.setUp(*sources_, recording);
        model_->setRecordingSettings(recording);
        events_.clear();
        log.clear();
        model_->toggleRecording(RecordActionSource::oscActions);
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].kind, RecordingEvent::Kind::recordingPreCheckFailed);
        EXPECT_EQ(events_[0].source, RecordActionSource::oscActions);
        EXPECT_EQ(events_[0].message(), row.expected.description());
        // The event log enters it as a refused start, with the reason and who asked.
        ASSERT_TRUE(test::spinUntil([&] { return log.events().size() == 1; }));
        const auto& entry = log.events().front();
        EXPECT_EQ(entry.severity, AppEventSeverity::error);
        EXPECT_EQ(entry.message.key, "EVENT_MESSAGE_RECORDING_PRE_CHECK_FAILED");
        EXPECT_EQ(entry.message.arguments,
                  (std::vector<LocalizedStringResource::Argument>{row.expected.description().resolved(),
                                                                  localized("RECORD_ACTION_SOURCE_OSC")}));
        EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
        EXPECT_FALSE(model_->stateSnapshot().recording);
        EXPECT_EQ(model_->movieWriter(), nullptr);
        EXPECT_TRUE(files().isEmpty()) << files().join(',').toStdString();
    }
}

TEST_F(PreRecordChecksModelTest, ASetUpThatPassesStartsAndWithoutTheCoordinatorOnlyTheRenderingCounts) {
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(test::spinUntil([&] { return model_->intake().hasCompositedFrame(); }));
    // Linear PCM takes 96 kHz.
    sources_->rate = SampleRate{96000};
    Recording recording;
    recording.audioCodec = RecordingAudioCodec::linearPCM;
    model_->setRecordingSettings(recording);
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::started; }));
    // Kept once it holds a picture.
    ASSERT_TRUE(test::waitForRecordedPicture(*model_));
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::stopped; }));
    EXPECT_EQ(files().size(), 1);

    // The coordinator gone: a low battery and a refused rate no longer stop a start.
    sources_->batteryLow = true;
    sources_->rate = SampleRate{96000};
    recording.audioCodec = RecordingAudioCodec::aac;
    recording.stopWhenLowBattery = true;
    model_->setRecordingSettings(recording);
    sources_.reset();
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::started; }));
    // Kept once it holds a picture.
    ASSERT_TRUE(test::waitForRecordedPicture(*model_));
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::stopped; }));
    EXPECT_EQ(files().size(), 2);
}

} // namespace
} // namespace kestrin

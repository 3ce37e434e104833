// What the running application hands a recording start and hears back from
// the engine: the started recording names the show's active composition, the
// engine's own verdict on the audio format reaches the checks, and a
// recording the engine stopped raises the window's alert.
#include "app/AppCoordinator.h"
#include "app/CoordinatorRecordingStartSources.h"
#include "foundation/SerialQueue.h"
#include "models/layout/composition/Composition.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/TestCaptureSource.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class RecordingStartContextTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->setRecordingModel(std::make_unique<RecordingModel>());
        model().setActiveVideoFrameRate(std::pair{30, 1});
        QObject::connect(&model(), &RecordingModel::recordingEventReported,
                         [this](const RecordingEvent& event) { events_.push_back(event); });
    }
    void TearDown() override {
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }
    RecordingModel& model() { return *coordinator_->recordingModel(); }
    bool waitForButton(RecordButtonState state) {
        return test::spinUntil([&] { return model().recordButtonState() == state; }, 10s);
    }
    const RecordingEvent* started() const {
        for (const auto& event : events_) {
            if (event.kind == RecordingEvent::Kind::recordingStarted) return &event;
        }
        return nullptr;
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::vector<RecordingEvent> events_;
};

TEST_F(RecordingStartContextTest, TheStartedRecordingNamesTheActiveComposition) {
    auto& settings = *coordinator_->portableSettings();
    const QUuid id = settings.addComposition(Resolution(160, 96));
    settings.activateComposition(id, std::nullopt);
    auto* composition = settings.activeComposition();
    ASSERT_NE(composition, nullptr);
    composition->setName(QStringLiteral("Act <2> & encore"));
    test::PacedCaptureSource source(model(), 160, 96, false);
    ASSERT_TRUE(test::spinUntil([&] { return model().intake().hasCompositedFrame(); }));
    // An input without channels was logged once before; a new recording may log it again.
    model().audioChannels().observeAudioInputFormat(0, 48000, 16, false, std::nullopt);
    ASSERT_TRUE(model().audioChannels().didLogUnavailableAudioChannels());
    model().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    ASSERT_NE(started(), nullptr);
    EXPECT_EQ(started()->context.composition, QStringLiteral("Act <2> & encore"));
    EXPECT_FALSE(model().audioChannels().didLogUnavailableAudioChannels());
    model().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
}

// The checks read the verdict the intake reached on the audio that arrived:
// none before any, unreadable for samples that are not linear PCM.
TEST_F(RecordingStartContextTest, TheChecksReadTheEnginesAudioFormatVerdict) {
    const CoordinatorRecordingStartSources sources(*coordinator_);
    EXPECT_EQ(sources.audioFormatSupport().value, AudioFormatSupport::Case::unknown);
    auto feed = [this](std::uint32_t formatID) {
        auto made = test::TestCaptureSource::audio(480, 2, 48000, hostClockNow());
        auto changed = std::make_shared<AudioSampleBuffer>(*made);
        changed->format->formatID = formatID;
        AudioSampleBufferRef buffer = changed;
        videoCaptureQueue()->async([&model = model(), buffer] { model.processAudioBuffer(buffer); });
    };
    feed(AudioStreamBasicDescription::linearPCM);
    ASSERT_TRUE(test::spinUntil(
        [&] { return sources.audioFormatSupport().value == AudioFormatSupport::Case::supported; }, 5s));
    // A new device: its first buffer is analysed again.
    model().modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
    feed(0x61616320); // 'aac '
    ASSERT_TRUE(test::spinUntil(
        [&] { return sources.audioFormatSupport().value == AudioFormatSupport::Case::unsupported; }, 5s));
    model().intake().resetAudioFormatSupport();
    EXPECT_EQ(sources.audioFormatSupport().value, AudioFormatSupport::Case::unknown);
}

TEST_F(RecordingStartContextTest, ALowStorageStopRaisesTheWindowsAlert) {
    test::PacedCaptureSource source(model(), 160, 96, false);
    ASSERT_TRUE(test::spinUntil([&] { return model().intake().hasCompositedFrame(); }));
    model().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    model().stopForLowStorage(QStringLiteral("1.2 GB"));
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    EXPECT_EQ(coordinator_->alert(), AppCoordinator::AlertType::general(
                                         LocalizedStringResource::plain("RECORDING_ALERT_STOPPED_TITLE"),
                                         LocalizedStringResource::plain("RECORDING_ALERT_STOPPED_LOW_STORAGE")));
}

} // namespace
} // namespace kestrin

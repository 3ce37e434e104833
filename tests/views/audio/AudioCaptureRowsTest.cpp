// The channels and delay rows of the recording settings' audio section: they
// take no input while the format is edited or applied, and neither while a
// recording runs, as the running application's models say.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/audio/AudioChannelsSection.h"
#include "views/audio/AudioDelayCorrection.h"
#include "views/recording/SettingsRecording.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

class AudioCaptureRowsTest : public test::DesktopHomeTest {};

TEST_F(AudioCaptureRowsTest, ChannelsAndDelayTakeNoInputWhileTheFormatChangesOrARecordingRuns) {
    AppCoordinator coordinator;
    coordinator.loadDeviceSettings();
    auto& model = *coordinator.recordingModel();
    auto& view = model.view();
    DiscoveredAudioDevice source;
    source.device = AudioCaptureDevice{CaptureFramework::avFoundation, "interface", false, {}};
    source.name = "Interface";
    source.supportsFormats = true;
    source.sampleRates = std::vector<SampleRate>{{48000}};
    source.formats = std::vector<AudioDeviceFormat>{{{48000}, {24, false}, {RecordingAudioCodec::aac}}};
    view.setActiveAudioCaptureDeviceEntry(source);
    SceneViewModel scene(folder() / "navigation.json", nullptr);
    SettingsRecordingAudioCapture audio(model, *coordinator.portableSettings(), *coordinator.deviceSettings(), scene,
                                        nullptr);
    audio.show();
    auto* channels = audio.channelsSection();
    auto* delay = audio.delayCorrection();
    ASSERT_NE(channels, nullptr);
    ASSERT_NE(delay, nullptr);
    const auto rows = [&] { return std::pair{channels->isEnabled(), delay->isEnabled()}; };
    EXPECT_EQ(rows(), std::pair(true, true));

    ASSERT_TRUE(audio.editButton()->isEnabled());
    audio.edit();
    EXPECT_EQ(rows(), std::pair(false, false));
    audio.cancel();
    EXPECT_EQ(rows(), std::pair(true, true));

    view.setAudioChangesInProgress(true);
    EXPECT_EQ(rows(), std::pair(false, false));
    view.setAudioChangesInProgress(false);
    view.setVideoChangesInProgress(true);
    EXPECT_EQ(rows(), std::pair(false, false)) << "a video change makes the section busy too";
    view.setVideoChangesInProgress(false);

    // While recording the section takes no input: the settings window's lock.
    view.setRecordingButtonState(RecordButtonState::started);
    EXPECT_EQ(rows(), std::pair(false, false));
    view.setRecordingButtonState(RecordButtonState::stopped);
    EXPECT_EQ(rows(), std::pair(true, true));
    coordinator.stop(true);
}

} // namespace
} // namespace kestrin

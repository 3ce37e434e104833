#pragma once

#include "models/recording/PreRecordChecks.h"

namespace kestrin {

class AppCoordinator;

// What a recording start reads of the running application: the camera and
// microphone source, the per-computer channel settings and the battery.
// Owned by the coordinator, which outlives it; every member it reaches is
// looked up anew, so a model already gone reads as absent. Main thread.
class CoordinatorRecordingStartSources : public RecordingStartSources {
public:
    explicit CoordinatorRecordingStartSources(AppCoordinator& coordinator) : coordinator_(coordinator) {}

    bool sourceHasAudioDevice() const override;
    std::optional<AudioDeviceChannelSettings> currentAudioChannelSettings() const override;
    // No channel mapping is rendered yet: every delivered channel passes through.
    AudioChannelRendering audioRendering() const override;
    // The engine's verdict on the audio format it analysed last.
    AudioFormatSupport audioFormatSupport() const override;
    std::optional<AudioCaptureDevice> audioCaptureDevice() const override;
    // The rate and depth of the sound as it arrives at the engine.
    std::optional<SampleRate> activeAudioCaptureDeviceSampleRate() const override;
    std::optional<BitDepth> activeAudioCaptureDeviceBitDepth() const override;
    std::vector<DiscoveredAudioDevice> audioCaptureDevicesList() const override;
    bool isBatteryLow() const override;
    std::optional<QString> activeCompositionName() const override;
    void preventDisplaySleep(const QString& reason) override;
    void allowDisplaySleep() override;
    void setRecordingServiceRunning(bool running) override;

private:
    AppCoordinator& coordinator_;
};

} // namespace kestrin

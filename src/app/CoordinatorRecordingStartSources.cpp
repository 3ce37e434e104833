/*
 * Answers the questions of a recording start by asking the coordinator for the model concerned at
 * each call, and keeps no copy between calls. A missing model turns into an empty optional, an
 * empty list, false or a default value, so the caller needs no null checks for it. The sound
 * answers draw on the recording model's intake and applied channel mapping, the capture source
 * engine and the device settings. The display sleep and service calls go straight on to the
 * coordinator.
 */
#include "app/CoordinatorRecordingStartSources.h"

#include "app/AppCoordinator.h"
#include "models/capture/AVFModel.h"
#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "models/device/DeviceManager.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingAudioSteps.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

namespace kestrin {

bool CoordinatorRecordingStartSources::sourceHasAudioDevice() const {
    // The source of the selected audio device answers: a card or an NDI
    // sender has sound of its own, whatever the camera source has.
    const auto* model = coordinator_.recordingModel();
    // Without a recording model the coordinator's AVF model answers instead. A null source from
    // either way reads as no audio device.
    const RecordingFrameworkModel* source =
        model ? model->deviceApplication().frameworkModel(model->screenMirror().audioCaptureDevice().framework)
              : coordinator_.avfModel();
    return source && source->hasActiveAudioDevice();
}

std::optional<AudioDeviceChannelSettings> CoordinatorRecordingStartSources::currentAudioChannelSettings() const {
    auto* settings = coordinator_.deviceSettings();
    if (!settings) return std::nullopt;
    const auto& configuration = settings->audioCaptureDeviceConfiguration();
    // Channel settings belong to a device key. Without a current key the answer is none, so the
    // caller can't take settings that belong to no device for real ones.
    if (!configuration.currentDeviceKey()) return std::nullopt;
    return configuration.currentSettings();
}

AudioChannelRendering CoordinatorRecordingStartSources::audioRendering() const {
    const auto* model = coordinator_.recordingModel();
    // The engine's own mapping once channel settings were applied.
    if (model) {
        auto applied = model->audioChannels().audioSteps().rendering();
        // A count of zero means no mapping has been applied, and the pass-through below takes
        // over.
        if (applied.channelCount > 0) return applied;
    }
    // Before that the sound is recorded as delivered.
    AudioChannelRendering rendering;
    const auto input = model ? model->intake().audioInput() : std::nullopt;
    const int channels = input ? static_cast<int>(input->channels) : 0;
    rendering.channelCount = channels;
    // Unity gain for each channel, and the loop below maps each one to its own index: two channels
    // give gains 1.0 and 1.0 and positions 0 and 1. Without an input the count is 0, so the gains
    // are empty and the loop adds nothing.
    rendering.gains.assign(static_cast<std::size_t>(channels), 1.0f);
    for (int i = 0; i < channels; ++i) rendering.map.positions.push_back(i);
    return rendering;
}

std::optional<AudioCaptureDevice> CoordinatorRecordingStartSources::audioCaptureDevice() const {
    const auto* engine = coordinator_.captureSourceEngine();
    return engine ? engine->audioCaptureDevice() : std::nullopt;
}

std::optional<SampleRate> CoordinatorRecordingStartSources::activeAudioCaptureDeviceSampleRate() const {
    const auto* model = coordinator_.recordingModel();
    const auto input = model ? model->intake().audioInput() : std::nullopt;
    // A rate of zero or below counts as not known. The negated test would also turn away a NaN,
    // which a plain "less or equal" test lets through.
    if (!input || !(input->sampleRate > 0)) return std::nullopt;
    return SampleRate{input->sampleRate};
}

std::optional<BitDepth> CoordinatorRecordingStartSources::activeAudioCaptureDeviceBitDepth() const {
    const auto* model = coordinator_.recordingModel();
    const auto input = model ? model->intake().audioInput() : std::nullopt;
    // Zero bits reads as no known depth. An input of 24 integer bits gives a BitDepth of 24 and
    // false.
    if (!input || input->bitsPerChannel == 0) return std::nullopt;
    return BitDepth{input->bitsPerChannel, input->isFloat};
}

std::vector<DiscoveredAudioDevice> CoordinatorRecordingStartSources::audioCaptureDevicesList() const {
    const auto* engine = coordinator_.captureSourceEngine();
    return engine ? engine->audioDevices() : std::vector<DiscoveredAudioDevice>{};
}

AudioFormatSupport CoordinatorRecordingStartSources::audioFormatSupport() const {
    const auto* model = coordinator_.recordingModel();
    return model ? model->intake().audioFormatSupport() : AudioFormatSupport{};
}

std::optional<QString> CoordinatorRecordingStartSources::activeCompositionName() const {
    const auto* settings = coordinator_.portableSettings();
    const auto* composition = settings ? settings->activeComposition() : nullptr;
    if (!composition) return std::nullopt;
    return composition->name();
}

bool CoordinatorRecordingStartSources::isBatteryLow() const {
    const auto* devices = coordinator_.deviceManager();
    return devices && devices->isBatteryLow();
}

void CoordinatorRecordingStartSources::preventDisplaySleep(const QString& reason) {
    coordinator_.preventDisplaySleep(reason);
}

void CoordinatorRecordingStartSources::allowDisplaySleep() { coordinator_.allowDisplaySleep(); }

void CoordinatorRecordingStartSources::setRecordingServiceRunning(bool running) {
    coordinator_.setServiceRunning(AppCoordinator::ServicesRunning::recording, running);
}

} // namespace kestrin

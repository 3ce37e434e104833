// Audio device and format application of the device application.
#include "models/recording/RecordingDeviceApplication.h"

#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

#include "foundation/EventStore.h"
#include "models/capture/CaptureEvent.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/CaptureTexts.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingSettingsStore.h"

#include <QTimer>

namespace kestrin {

namespace {

bool sameDevice(const AudioCaptureDevice& a, const AudioCaptureDevice& b) {
    return a.framework == b.framework && a.uniqueId == b.uniqueId;
}

QString uniqueIdOf(const RecordingFrameworkDevice& device) {
    if (const auto* source = device.avFoundation()) return source->uniqueID;
    if (const auto* card = device.deckLink()) return QString::number(card->persistantID);
    if (const auto* sender = device.ndi()) return sender->uniqueId;
    return {};
}

} // namespace

std::optional<AudioFormat> RecordingDeviceApplication::requestedAudioFormat() const {
    if (!model_.recordingSettings().audioFormat) return std::nullopt;
    return AudioFormat{model_.recordingSettings().audioFormat->sampleRate,
                       model_.recordingSettings().audioFormat->bitDepth};
}

void RecordingDeviceApplication::finishAudioChanges() {
    if (model_.view().audioChangesInProgress()) model_.view().finishAudioChanges();
}

void RecordingDeviceApplication::reportActiveAudioCaptureDevice(const AudioCaptureDevice& device) {
    model_.view().setActiveAudioCaptureDevice(device);
}

void RecordingDeviceApplication::storeAudioCaptureDevice(const AudioCaptureDevice& device) {
    // The setter tells the screen and the observers.
    model_.screenMirror().setAudioCaptureDevice(device);
}

void RecordingDeviceApplication::resetAudioObservations() {
    model_.screenMirror().setDidObserveAudioChannels(false);
    model_.audioChannels().forgetLoggedUnavailableAudioChannels();
}

void RecordingDeviceApplication::resetAudioPreviewChannels() {
    model_.audioChannels().audioPreview().setTimecodeChannels(AudioPreview::TimecodeMap{});
    model_.audioChannels().audioPreview().updateChannels(std::nullopt, 0, true);
}

void RecordingDeviceApplication::scheduleAudioCaptureDeviceChange(const AudioCaptureDevice& device) {
    model_.view().beginAudioChanges();
    QTimer::singleShot(deviceChangeDelay_, this, [this, device] { applyAudioCaptureDevice(device, false, false); });
}

void RecordingDeviceApplication::applyAudioCaptureDevice(const AudioCaptureDevice& device, bool frameworkForce,
                                                         bool force) {
    if (sameDevice(device, model_.screenMirror().audioCaptureDevice()) && !force) return finishAudioChanges();
    beginAudioSwitching();
    model_.modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
    resetAudioObservations();
    // Nothing seen of the old device is shown or trusted for the new one.
    resetAudioPreviewChannels();
    model_.intake().resetAudioFormatSupport();

    // Looked up before the old device is let go, as on the video side.
    RecordingFrameworkModel* model = frameworkModel(device.framework);
    const auto frameworkDevice = model ? model->discoveredAudioDevice(device) : std::nullopt;
    if (!frameworkDevice) {
        // The stored choice goes back to the device the model keeps.
        if (model_.deviceSettings() &&
            !sameDevice(model_.deviceSettings()->audioCaptureDevice(), model_.screenMirror().audioCaptureDevice())) {
            model_.deviceSettings()->setAudioCaptureDevice(model_.screenMirror().audioCaptureDevice());
        }
        endAudioSwitching();
        return finishAudioChanges();
    }
    if (device.framework != model_.screenMirror().audioCaptureDevice().framework) {
        if (auto* old = frameworkModel(model_.screenMirror().audioCaptureDevice().framework))
            old->deselectAudioDevice();
    }

    AudioDeviceRequest request;
    request.format = requestedAudioFormat();
    request.codec = model_.recordingSettings().audioCodec;
    if (device.hasOptions) request.options = device.options;
    const auto result = model->updateAudioDevice(*frameworkDevice, request, frameworkForce);
    if (const auto* update = std::get_if<CaptureAudioDeviceUpdate>(&result)) {
        if (model->enableOnSwitch()) model->configureAudioCapture();
        AudioCaptureDevice applied;
        applied.framework = device.framework;
        applied.uniqueId = uniqueIdOf(update->device);
        applied.hasOptions = update->options.has_value();
        applied.options = update->options.value_or(AudioCaptureDeviceOptions{});
        storeAudioCaptureDevice(applied);
        if (update->format) {
            model_.screenMirror().setActiveAudioFormat(update->format->sampleRate, update->format->bitDepth);
        } else {
            model_.screenMirror().setActiveAudioFormat(std::nullopt, std::nullopt);
        }
        if (model->replaceOnSwitch()) reportActiveAudioCaptureDevice(applied);
        if (model_.deviceSettings() && !sameDevice(model_.deviceSettings()->audioCaptureDevice(), applied)) {
            model_.deviceSettings()->setAudioCaptureDevice(applied);
        }
        if (settingsStore_) settingsStore_->reconcileAudioFormat(update->format, request.format);
        // The timecode readers of this device follow its new options.
        model_.timecodeTap().updateAudioTimecodeObservers(applied);
        model_.audioChannels().audioPreview().setTimecodeChannels(model_.timecodeTap().timecodeChannelMap());
    } else if (std::get<CaptureDeviceError>(result) == CaptureDeviceError::failedToChangeDevice) {
        storeAudioCaptureDevice(AudioCaptureDevice{});
        model_.screenMirror().setActiveAudioFormat(std::nullopt, std::nullopt);
        if (model_.deviceSettings() &&
            !sameDevice(model_.deviceSettings()->audioCaptureDevice(), AudioCaptureDevice{})) {
            model_.deviceSettings()->setAudioCaptureDevice(AudioCaptureDevice{});
        }
        if (model_.recordingSettings().audioFormat && settingsStore_) settingsStore_->clearAudioFormat();
    }
    // The new device's stored channel choices, whatever the answer.
    model_.audioChannels().rebuildAudioChannelRendering();
    // The first buffers of the new device are still held back for a moment.
    QTimer::singleShot(audioSwitchHold_, this, [this] { endAudioSwitching(); });
    finishAudioChanges();
}

void RecordingDeviceApplication::beginAudioSwitching() {
    model_.modifyState([](RecordingModelState& state) { state.audioSwitching = true; });
}

void RecordingDeviceApplication::endAudioSwitching() {
    // Whichever switch ends first lets the sound through again.
    model_.modifyState([](RecordingModelState& state) { state.audioSwitching = false; });
}

bool RecordingDeviceApplication::applyAudioFormat(const std::optional<AudioFormat>& format,
                                                  std::optional<double> observedSampleRate,
                                                  std::optional<RecordingAudioCodec> codec) {
    if (format && model_.screenMirror().activeAudioCaptureDeviceSampleRate() &&
        *model_.screenMirror().activeAudioCaptureDeviceSampleRate() == format->sampleRate &&
        model_.screenMirror().activeAudioCaptureDeviceBitDepth() &&
        *model_.screenMirror().activeAudioCaptureDeviceBitDepth() == format->bitDepth) {
        finishAudioChanges();
        return false;
    }
    beginAudioSwitching();
    auto* formats =
        capability<RecordingFrameworkFormat>(frameworkModel(model_.screenMirror().audioCaptureDevice().framework));
    if (!formats) {
        endAudioSwitching();
        finishAudioChanges();
        return false;
    }
    const auto& device = model_.screenMirror().audioCaptureDevice();
    const auto result = formats->applyAudioFormat(format, device.options.connection, device.options.channelsPerFrame,
                                                  observedSampleRate,
                                                  codec.value_or(model_.recordingSettings().audioCodec));
    if (const auto* update = std::get_if<CaptureAudioFormatUpdate>(&result)) {
        model_.modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
        model_.screenMirror().setActiveAudioFormat(update->format.sampleRate, update->format.bitDepth);
        if (settingsStore_) settingsStore_->reconcileAudioFormat(update->format, format);
        CaptureEvent event;
        event.kind = CaptureEvent::Kind::audioFormatSwitched;
        event.audioFormat = update->format;
        event.requestedAudioFormat = format;
        RecordingModel::reportCaptureEvent(event);
    } else {
        const auto& error = std::get<AudioCaptureDeviceFormatError>(result);
        switch (error.code) {
        case AudioCaptureDeviceFormatError::Code::formatAlreadySelected:
            if (error.formatInUse)
                model_.screenMirror().setActiveAudioFormat(error.formatInUse->sampleRate, error.formatInUse->bitDepth);
            break;
        case AudioCaptureDeviceFormatError::Code::noDeviceSelected: break;
        case AudioCaptureDeviceFormatError::Code::failedToChangeFormat: {
            model_.modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
            model_.screenMirror().setActiveAudioFormat(std::nullopt, std::nullopt);
            if (model_.recordingSettings().audioFormat && settingsStore_) settingsStore_->clearAudioFormat();
            CaptureEvent event;
            event.kind = CaptureEvent::Kind::audioFormatSwitchFailed;
            event.requestedAudioFormat = format;
            RecordingModel::reportCaptureEvent(event);
            break;
        }
        }
    }
    endAudioSwitching();
    finishAudioChanges();
    return true;
}

void RecordingDeviceApplication::audioDeviceSampleRateDidChange(double sampleRate) {
    if (model_.screenMirror().activeAudioCaptureDeviceSampleRate() &&
        model_.screenMirror().activeAudioCaptureDeviceSampleRate()->rawValue == sampleRate)
        return;
    std::optional<AudioFormat> format;
    if (model_.recordingSettings().audioFormat)
        format = AudioFormat{SampleRate{sampleRate}, model_.recordingSettings().audioFormat->bitDepth};
    applyAudioFormat(format, sampleRate, std::nullopt);
}

void RecordingDeviceApplication::applyDefaultAudioFormat(std::optional<RecordingAudioCodec> codec) {
    if (!model_.recordingSettings().audioFormat) applyAudioFormat(std::nullopt, std::nullopt, codec);
}

void RecordingDeviceApplication::changeAudioCaptureDeviceOptions(int channelsPerFrame) {
    RecordingFrameworkModel* model = frameworkModel(model_.screenMirror().audioCaptureDevice().framework);
    if (!model || !model->discoveredAudioDevice(model_.screenMirror().audioCaptureDevice())) return;
    auto* channels = capability<RecordingFrameworkChannels>(model);
    if (!channels) return;
    beginAudioSwitching();
    model_.modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
    const AudioCaptureDeviceOptions options{model_.screenMirror().audioCaptureDevice().options.connection,
                                            channelsPerFrame};
    const auto result = channels->updateAudioChannels(options, false);
    if (const auto* error = std::get_if<CaptureDeviceChannelsError>(&result)) {
        if (*error == CaptureDeviceChannelsError::failedToChangeChannels && model_.deviceSettings() &&
            model_.deviceSettings()->audioCaptureDevice() != model_.screenMirror().audioCaptureDevice()) {
            model_.deviceSettings()->setAudioCaptureDevice(model_.screenMirror().audioCaptureDevice());
        }
    } else {
        // What the device took, which is not always what was asked for.
        const auto& update = std::get<CaptureAudioChannelsUpdate>(result);
        const AudioCaptureDevice applied{model_.screenMirror().audioCaptureDevice().framework,
                                         model_.screenMirror().audioCaptureDevice().uniqueId,
                                         true,
                                         {update.audio.connection, update.audio.channelsPerFrame}};
        storeAudioCaptureDevice(applied);
        reportActiveAudioCaptureDevice(applied);
        if (model_.deviceSettings() && model_.deviceSettings()->audioCaptureDevice() != applied) {
            model_.deviceSettings()->setAudioCaptureDevice(applied);
        }
        if (update.timecode) {
            model_.timecodeTap().updateAudioTimecodeObservers(
                AudioCaptureDevice{applied.framework,
                                   applied.uniqueId,
                                   true,
                                   {update.timecode->connection, update.timecode->channelsPerFrame}});
        }
    }
    QTimer::singleShot(audioSwitchHold_, this, [this] { endAudioSwitching(); });
}

// Another connection of the same audio device (a card's embedded or separate input).
void RecordingDeviceApplication::changeAudioCaptureDevice(const QString& connection) {
    auto* connections =
        capability<RecordingFrameworkConnection>(frameworkModel(model_.screenMirror().audioCaptureDevice().framework));
    if (!connections) return;
    const auto result = connections->updateAudioConnection(connection);
    if (const auto* error = std::get_if<CaptureDeviceConnectionError>(&result)) {
        // The stored choice goes back to what the device still uses.
        if (*error == CaptureDeviceConnectionError::failedToChangeConnection && model_.deviceSettings() &&
            model_.deviceSettings()->audioCaptureDevice() != model_.screenMirror().audioCaptureDevice()) {
            model_.deviceSettings()->setAudioCaptureDevice(model_.screenMirror().audioCaptureDevice());
        }
        return;
    }
    const auto& update = std::get<CaptureAudioConnectionUpdate>(result);
    // The input's own channel count comes with it.
    const AudioConnectionState audio = update.audio.value_or(
        AudioConnectionState{connection, model_.screenMirror().audioCaptureDevice().options.channelsPerFrame});
    const AudioCaptureDevice applied{model_.screenMirror().audioCaptureDevice().framework,
                                     model_.screenMirror().audioCaptureDevice().uniqueId,
                                     true,
                                     {audio.connection, audio.channelsPerFrame}};
    storeAudioCaptureDevice(applied);
    reportActiveAudioCaptureDevice(applied);
    if (model_.deviceSettings() && model_.deviceSettings()->audioCaptureDevice() != applied)
        model_.deviceSettings()->setAudioCaptureDevice(applied);
    // Embedded audio moved the same card's video connector too.
    if (update.videoConnection) {
        const VideoCaptureDevice video{model_.screenMirror().videoCaptureDevice().framework,
                                       model_.screenMirror().videoCaptureDevice().uniqueId,
                                       true,
                                       {*update.videoConnection}};
        storeVideoCaptureDevice(video);
        if (model_.deviceSettings() && model_.deviceSettings()->videoCaptureDevice() != video)
            model_.deviceSettings()->setVideoCaptureDevice(video);
    }
    if (update.timecode) {
        model_.timecodeTap().updateAudioTimecodeObservers(
            AudioCaptureDevice{model_.screenMirror().audioCaptureDevice().framework,
                               model_.screenMirror().audioCaptureDevice().uniqueId,
                               true,
                               {update.timecode->connection, update.timecode->channelsPerFrame}});
    }
}

} // namespace kestrin

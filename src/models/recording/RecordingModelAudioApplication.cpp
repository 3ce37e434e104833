// Audio device and format application of the recording model.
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

// Two records count as the same device when framework and id agree; options are left out. A device
// with 2 channels and the same one with 8 therefore compare equal here, which is why the channel
// change further down compares whole records with != instead.
bool sameDevice(const AudioCaptureDevice& a, const AudioCaptureDevice& b) {
    return a.framework == b.framework && a.uniqueId == b.uniqueId;
}

// The id comes from whichever framework kind the device holds. A DeckLink card has a numeric id,
// so it is turned into decimal text to fit the same string field. A device of none of the three
// kinds gives an empty string.
QString uniqueIdOf(const RecordingFrameworkDevice& device) {
    if (const auto* source = device.avFoundation()) return source->uniqueID;
    if (const auto* card = device.deckLink()) return QString::number(card->persistantID);
    if (const auto* sender = device.ndi()) return sender->uniqueId;
    return {};
}

} // namespace

// Carries over only the sample rate and bit depth of the recording settings. None means that no
// format was chosen, and callers pass that on as it is.
std::optional<AudioFormat> RecordingModel::requestedAudioFormat() const {
    if (!recording_.audioFormat) return std::nullopt;
    return AudioFormat{recording_.audioFormat->sampleRate, recording_.audioFormat->bitDepth};
}

// The check lets every exit path call this, including format changes that never went through
// scheduleAudioCaptureDeviceChange and so may have no change in progress.
void RecordingModel::finishAudioChanges() {
    if (view_->audioChangesInProgress()) view_->finishAudioChanges();
}

void RecordingModel::reportActiveAudioCaptureDevice(const AudioCaptureDevice& device) {
    view_->setActiveAudioCaptureDevice(device);
}

void RecordingModel::storeAudioCaptureDevice(const AudioCaptureDevice& device) {
    // The setter tells the screen and the observers.
    screenMirror_->setAudioCaptureDevice(device);
}

void RecordingModel::resetAudioObservations() {
    screenMirror_->setDidObserveAudioChannels(false);
    didLogUnavailableAudioChannels_ = false;
}

void RecordingModel::resetAudioPreviewChannels() {
    audioPreview_->setTimecodeChannels(AudioPreview::TimecodeMap{});
    audioPreview_->updateChannels(std::nullopt, 0, true);
}

// The screen shows the change as in progress at once, while the switch itself waits for
// deviceChangeDelay_. Each way out of applyAudioCaptureDevice must end in finishAudioChanges(), or
// the view would stay in progress. The timer is bound to this model, so it does not fire after the
// model is destroyed.
void RecordingModel::scheduleAudioCaptureDeviceChange(const AudioCaptureDevice& device) {
    view_->beginAudioChanges();
    QTimer::singleShot(deviceChangeDelay_, this, [this, device] { applyAudioCaptureDevice(device, false, false); });
}

// The two flags act at different levels: force gets past the same-device check here, while
// frameworkForce is only handed on to updateAudioDevice. Since that check ignores options, a call
// that differs only in options does nothing unless force is set.
void RecordingModel::applyAudioCaptureDevice(const AudioCaptureDevice& device, bool frameworkForce, bool force) {
    if (sameDevice(device, screenMirror_->audioCaptureDevice()) && !force) return finishAudioChanges();
    // From here on, each path owes exactly one endAudioSwitching(): at once when the device is not
    // found, otherwise from the hold timer at the end.
    beginAudioSwitching();
    modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
    resetAudioObservations();
    // Nothing seen of the old device is shown or trusted for the new one.
    resetAudioPreviewChannels();
    intake_->resetAudioFormatSupport();

    // Looked up before the old device is let go, as on the video side.
    RecordingFrameworkModel* model = frameworkModel(device.framework);
    const auto frameworkDevice = model ? model->discoveredAudioDevice(device) : std::nullopt;
    // Nothing has been deselected yet, so a device that is not discovered leaves the current one
    // selected and stored.
    if (!frameworkDevice) {
        // The stored choice goes back to the device the model keeps.
        if (deviceSettings_ &&
            !sameDevice(deviceSettings_->audioCaptureDevice(), screenMirror_->audioCaptureDevice())) {
            deviceSettings_->setAudioCaptureDevice(screenMirror_->audioCaptureDevice());
        }
        endAudioSwitching();
        return finishAudioChanges();
    }
    // Must run before storeAudioCaptureDevice() overwrites the record, as the old framework is
    // read from it. Within one framework there is no deselect; updateAudioDevice on the same model
    // handles the replacement.
    if (device.framework != screenMirror_->audioCaptureDevice().framework) {
        if (auto* old = frameworkModel(screenMirror_->audioCaptureDevice().framework)) old->deselectAudioDevice();
    }

    AudioDeviceRequest request;
    request.format = requestedAudioFormat();
    request.codec = recording_.audioCodec;
    if (device.hasOptions) request.options = device.options;
    const auto result = model->updateAudioDevice(*frameworkDevice, request, frameworkForce);
    if (const auto* update = std::get_if<CaptureAudioDeviceUpdate>(&result)) {
        if (model->enableOnSwitch()) model->configureAudioCapture();
        // Built from the framework's answer, not from the request, so the stored id and options
        // are those actually in use. Without options in the answer, hasOptions is false and the
        // options hold their defaults.
        AudioCaptureDevice applied;
        applied.framework = device.framework;
        applied.uniqueId = uniqueIdOf(update->device);
        applied.hasOptions = update->options.has_value();
        applied.options = update->options.value_or(AudioCaptureDeviceOptions{});
        storeAudioCaptureDevice(applied);
        if (update->format) {
            screenMirror_->setActiveAudioFormat(update->format->sampleRate, update->format->bitDepth);
        } else {
            screenMirror_->setActiveAudioFormat(std::nullopt, std::nullopt);
        }
        if (model->replaceOnSwitch()) reportActiveAudioCaptureDevice(applied);
        if (deviceSettings_ && !sameDevice(deviceSettings_->audioCaptureDevice(), applied)) {
            deviceSettings_->setAudioCaptureDevice(applied);
        }
        // Receives both the format the device took and the one asked for, as either can be missing
        // or they can differ.
        if (settingsStore_) settingsStore_->reconcileAudioFormat(update->format, request.format);
        // The timecode readers of this device follow its new options.
        timecodeTap_->updateAudioTimecodeObservers(applied);
        // Replaces the empty map that resetAudioPreviewChannels() put in place before the switch.
        audioPreview_->setTimecodeChannels(timecodeTap_->timecodeChannelMap());
    } else if (std::get<CaptureDeviceError>(result) == CaptureDeviceError::failedToChangeDevice) {
        // Only failedToChangeDevice clears the stored device, the active format and the saved
        // choices. Any other error falls through and leaves those records as they were.
        storeAudioCaptureDevice(AudioCaptureDevice{});
        screenMirror_->setActiveAudioFormat(std::nullopt, std::nullopt);
        if (deviceSettings_ && !sameDevice(deviceSettings_->audioCaptureDevice(), AudioCaptureDevice{})) {
            deviceSettings_->setAudioCaptureDevice(AudioCaptureDevice{});
        }
        if (recording_.audioFormat && settingsStore_) settingsStore_->clearAudioFormat();
    }
    // The new device's stored channel choices, whatever the answer.
    rebuildAudioChannelRendering();
    // The first buffers of the new device are still held back for a moment.
    QTimer::singleShot(audioSwitchHold_, this, [this] { endAudioSwitching(); });
    // The view's progress ends now, but the audioSwitching flag stays up until the hold timer has
    // run.
    finishAudioChanges();
}

void RecordingModel::beginAudioSwitching() {
    // Counts overlapping switches. A device switch takes it from 0 to 1, and a format change
    // during the hold from 1 to 2. The end of the format change brings it back to 1 and leaves the
    // flag up; the hold timer then brings it to 0 and clears the flag.
    ++audioSwitchesUnderWay_;
    modifyState([](RecordingModelState& state) { state.audioSwitching = true; });
}

void RecordingModel::endAudioSwitching() {
    // A switch that ends while another is still under way (a format applied
    // during a device's hold, a second device chosen) leaves the flag up.
    if (audioSwitchesUnderWay_ > 0) --audioSwitchesUnderWay_;
    if (audioSwitchesUnderWay_ > 0) return;
    modifyState([](RecordingModelState& state) { state.audioSwitching = false; });
}

// Returns false when nothing was asked of the framework: the format is already active, or the
// framework offers no format capability. It returns true once the framework was asked, even if it
// refused, so true does not mean the format changed.
bool RecordingModel::applyAudioFormat(const std::optional<AudioFormat>& format, std::optional<double> observedSampleRate,
                                      std::optional<RecordingAudioCodec> codec) {
    // Both rate and depth must be known and equal for the shortcut. With 48000 and 24 active, a
    // request for 48000 and 16 still goes through, and so does a request with no format.
    if (format && screenMirror_->activeAudioCaptureDeviceSampleRate() &&
        *screenMirror_->activeAudioCaptureDeviceSampleRate() == format->sampleRate &&
        screenMirror_->activeAudioCaptureDeviceBitDepth() &&
        *screenMirror_->activeAudioCaptureDeviceBitDepth() == format->bitDepth) {
        finishAudioChanges();
        return false;
    }
    beginAudioSwitching();
    auto* formats = capability<RecordingFrameworkFormat>(frameworkModel(screenMirror_->audioCaptureDevice().framework));
    if (!formats) {
        endAudioSwitching();
        finishAudioChanges();
        return false;
    }
    // A codec given by the caller wins for this call only; otherwise the codec of the recording
    // settings is used.
    const auto result = formats->applyAudioFormat(format, observedSampleRate, codec.value_or(recording_.audioCodec));
    if (const auto* update = std::get_if<CaptureAudioFormatUpdate>(&result)) {
        modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
        screenMirror_->setActiveAudioFormat(update->format.sampleRate, update->format.bitDepth);
        if (settingsStore_) settingsStore_->reconcileAudioFormat(update->format, format);
        CaptureEvent event;
        event.kind = CaptureEvent::Kind::audioFormatSwitched;
        event.audioFormat = update->format;
        event.requestedAudioFormat = format;
        reportCaptureEvent(event);
    } else {
        const auto& error = std::get<AudioCaptureDeviceFormatError>(result);
        switch (error.code) {
        // Not treated as a failure: the active format is brought in line with what the framework
        // reports, and no event is sent.
        case AudioCaptureDeviceFormatError::Code::formatAlreadySelected:
            if (error.formatInUse)
                screenMirror_->setActiveAudioFormat(error.formatInUse->sampleRate, error.formatInUse->bitDepth);
            break;
        case AudioCaptureDeviceFormatError::Code::noDeviceSelected: break;
        case AudioCaptureDeviceFormatError::Code::failedToChangeFormat: {
            // After a failed change the active format is unknown, so both values are cleared, and
            // the saved format is dropped if there was one.
            modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
            screenMirror_->setActiveAudioFormat(std::nullopt, std::nullopt);
            if (recording_.audioFormat && settingsStore_) settingsStore_->clearAudioFormat();
            CaptureEvent event;
            event.kind = CaptureEvent::Kind::audioFormatSwitchFailed;
            event.requestedAudioFormat = format;
            reportCaptureEvent(event);
            break;
        }
        }
    }
    // Unlike a device change, a format change has no hold, so its share of the switch count is
    // given back at once.
    endAudioSwitching();
    finishAudioChanges();
    return true;
}

// Follows a rate change made by the device itself. With 48000 and 24 chosen and 44100 reported, it
// requests 44100 and 24. With no chosen format it passes none, plus the observed rate. A report
// equal to the active rate stops here.
void RecordingModel::audioDeviceSampleRateDidChange(double sampleRate) {
    if (screenMirror_->activeAudioCaptureDeviceSampleRate() &&
        screenMirror_->activeAudioCaptureDeviceSampleRate()->rawValue == sampleRate)
        return;
    std::optional<AudioFormat> format;
    if (recording_.audioFormat) format = AudioFormat{SampleRate{sampleRate}, recording_.audioFormat->bitDepth};
    applyAudioFormat(format, sampleRate, std::nullopt);
}

// A chosen format takes precedence: this acts only while the recording settings hold none.
void RecordingModel::applyDefaultAudioFormat(std::optional<RecordingAudioCodec> codec) {
    if (!recording_.audioFormat) applyAudioFormat(std::nullopt, std::nullopt, codec);
}

// Changes the channel count of the current device without selecting it again. The checks that can
// return early come before beginAudioSwitching(), so they leave the switch count untouched.
void RecordingModel::changeAudioCaptureDeviceOptions(int channelsPerFrame) {
    RecordingFrameworkModel* model = frameworkModel(screenMirror_->audioCaptureDevice().framework);
    if (!model || !model->discoveredAudioDevice(screenMirror_->audioCaptureDevice())) return;
    auto* channels = capability<RecordingFrameworkChannels>(model);
    if (!channels) return;
    beginAudioSwitching();
    modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
    // The connection is kept from the current record; only the channel count is new.
    const AudioCaptureDeviceOptions options{screenMirror_->audioCaptureDevice().options.connection, channelsPerFrame};
    const auto result = channels->updateAudioChannels(options, false);
    if (const auto* error = std::get_if<CaptureDeviceChannelsError>(&result)) {
        // After a failed change the saved device goes back to the record still in use. The
        // comparison covers the options too, since a rejected channel count is the likely
        // difference.
        if (*error == CaptureDeviceChannelsError::failedToChangeChannels && deviceSettings_ &&
            deviceSettings_->audioCaptureDevice() != screenMirror_->audioCaptureDevice()) {
            deviceSettings_->setAudioCaptureDevice(screenMirror_->audioCaptureDevice());
        }
    } else {
        // What the device took, which is not always what was asked for.
        const auto& update = std::get<CaptureAudioChannelsUpdate>(result);
        const AudioCaptureDevice applied{screenMirror_->audioCaptureDevice().framework,
                                         screenMirror_->audioCaptureDevice().uniqueId,
                                         true,
                                         {update.audio.connection, update.audio.channelsPerFrame}};
        storeAudioCaptureDevice(applied);
        reportActiveAudioCaptureDevice(applied);
        if (deviceSettings_ && deviceSettings_->audioCaptureDevice() != applied) {
            deviceSettings_->setAudioCaptureDevice(applied);
        }
        // The timecode readers get their own connection and channel count, which may differ from
        // the recorded audio's. This record is passed to them only and is not stored.
        if (update.timecode) {
            timecodeTap_->updateAudioTimecodeObservers(
                AudioCaptureDevice{applied.framework,
                                   applied.uniqueId,
                                   true,
                                   {update.timecode->connection, update.timecode->channelsPerFrame}});
        }
    }
    // Runs after success and failure alike, and pairs with the beginAudioSwitching() above.
    QTimer::singleShot(audioSwitchHold_, this, [this] { endAudioSwitching(); });
}

} // namespace kestrin

#include "app/RecordingSettingsApplier.h"

#include "foundation/MainQueue.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include <QPointer>

namespace kestrin {

void RecordingSettingsApplier::applyRecordingSettings(const Recording& recording) {
    // The model re-renders and re-estimates on every hand-over; the same
    // settings again (a fresh show at start) change nothing.
    if (model_.recordingSettings().encode() == recording.encode()) return;
    const Recording old = model_.recordingSettings();
    model_.setRecordingSettings(recording);
    // A new chosen format goes to the device afterwards, never from inside
    // the model's own reconciliation; no resolution means 1280 x 720.
    QPointer<RecordingModel> model(&model_);
    // Another codec may not take the rate the device runs at.
    if (old.audioCodec != recording.audioCodec) {
        postToMain(model.data(), [model, codec = recording.audioCodec] {
            if (model) model->audioChannels().applyAudioCodec(codec);
        });
    }
    // What the device applied or delivers is not asked of it again.
    if (followingDevice_) return;
    if (old.resolution != recording.resolution || old.frameRate != recording.frameRate) {
        VideoFormat format = model_.deviceApplication().requestedVideoFormat();
        if (format.resolution == VideoDimensions{0, 0}) format = {Recording::defaultResolution, std::nullopt};
        postToMain(model.data(), [model, format] {
            if (model) model->deviceApplication().applyVideoFormat(format);
        });
    }
    if (old.audioFormat != recording.audioFormat) {
        const auto format = model_.deviceApplication().requestedAudioFormat();
        postToMain(model.data(), [model, format] {
            if (model) model->deviceApplication().applyAudioFormat(format, std::nullopt, std::nullopt);
        });
    }
}

// ---- Device and format application ----

void RecordingSettingsApplier::storeFollowingDevice(Recording recording) {
    followingDevice_ = true;
    settings_->setRecordingFollowingDevice(std::move(recording));
    followingDevice_ = false;
}

void RecordingSettingsApplier::reconcileVideoFormat(const std::optional<VideoFormat>& applied,
                                                    const VideoFormat& requested) {
    if (!settings_) return;
    Recording recording = settings_->recording();
    if (recording.reconcileVideoFormat(applied, requested)) storeFollowingDevice(std::move(recording));
}

void RecordingSettingsApplier::reconcileAudioFormat(const std::optional<AudioFormat>& applied,
                                                    const std::optional<AudioFormat>& requested) {
    if (!settings_) return;
    Recording recording = settings_->recording();
    if (recording.reconcileAudioFormat(applied, requested)) storeFollowingDevice(std::move(recording));
}

void RecordingSettingsApplier::adoptResolution(const VideoDimensions& frameSize) {
    if (!settings_) return;
    Recording recording = settings_->recording();
    if (recording.adoptResolution(frameSize)) storeFollowingDevice(std::move(recording));
}

// A cleared choice is handed on as any other: the device is asked for the default.
void RecordingSettingsApplier::clearVideoFormat() {
    if (!settings_) return;
    Recording recording = settings_->recording();
    if (!recording.clearVideoFormat()) return;
    settings_->setRecording(std::move(recording));
    // The widgets are laid out for the new frame size.
    settings_->applyWidgetsChange({}, false);
}

void RecordingSettingsApplier::clearAudioFormat() {
    if (!settings_) return;
    Recording recording = settings_->recording();
    if (recording.clearAudioFormat()) settings_->setRecording(std::move(recording));
}

// ---- End of device and format application ----

} // namespace kestrin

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
    if (old.resolution != recording.resolution || old.frameRate != recording.frameRate) {
        VideoFormat format = model_.requestedVideoFormat();
        if (format.resolution.width == 0 && format.resolution.height == 0) format = {{1280, 720}, std::nullopt};
        postToMain(model.data(), [model, format] {
            if (model) model->applyVideoFormat(format);
        });
    }
    if (old.audioFormat != recording.audioFormat) {
        const auto format = model_.requestedAudioFormat();
        postToMain(model.data(), [model, format] {
            if (model) model->applyAudioFormat(format, std::nullopt, std::nullopt);
        });
    }
}

// ---- Device and format application ----

void RecordingSettingsApplier::reconcileVideoFormat(const std::optional<VideoFormat>& applied,
                                                    const VideoFormat& requested) {
    if (!settings_) return;
    Recording recording = settings_->recording();
    if (recording.reconcileVideoFormat(applied, requested)) settings_->setRecording(std::move(recording));
}

void RecordingSettingsApplier::reconcileAudioFormat(const std::optional<AudioFormat>& applied,
                                                    const std::optional<AudioFormat>& requested) {
    if (!settings_) return;
    Recording recording = settings_->recording();
    if (recording.reconcileAudioFormat(applied, requested)) settings_->setRecording(std::move(recording));
}

void RecordingSettingsApplier::clearVideoFormat() {
    if (!settings_) return;
    Recording recording = settings_->recording();
    if (recording.resolution == VideoDimensions{0, 0} && !recording.frameRate) return;
    recording.resolution = {0, 0};
    recording.frameRate.reset();
    settings_->setRecording(std::move(recording));
    // The widgets are laid out for the new frame size.
    settings_->applyWidgetsChange({}, false);
}

void RecordingSettingsApplier::clearAudioFormat() {
    if (!settings_) return;
    Recording recording = settings_->recording();
    if (!recording.audioFormat) return;
    recording.audioFormat.reset();
    settings_->setRecording(std::move(recording));
}

// ---- End of device and format application ----

} // namespace kestrin

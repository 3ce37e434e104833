#include "models/recording/RecordingScreenMirror.h"

#include "foundation/MainQueue.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

#include <limits>

namespace kestrin {

RecordingScreenMirror::RecordingScreenMirror(RecordingModel& model, const RecordingModelConfig& config)
    : model_(model), videoCaptureDevice_(config.videoCaptureDevice), audioCaptureDevice_(config.audioCaptureDevice) {}

void RecordingScreenMirror::setVideoCaptureDevice(const VideoCaptureDevice& device) {
    if (device == videoCaptureDevice_) return;
    videoCaptureDevice_ = device;
    model_.view().setVideoCaptureDevice(device);
    model_.view().refreshActiveVideoCaptureDevice(device.framework, device.uniqueId);
}

void RecordingScreenMirror::setAudioCaptureDevice(const AudioCaptureDevice& device) {
    if (device == audioCaptureDevice_) return;
    audioCaptureDevice_ = device;
    model_.view().setAudioCaptureDevice(device);
    model_.view().refreshActiveAudioCaptureDevice(device);
    Q_EMIT audioCaptureDeviceChanged();
    // Timecode channels are marked only for the device in use.
    model_.audioChannels().audioPreview().setTimecodeChannels(model_.timecodeTap().timecodeChannelMap());
    // The new device's channels have not been looked at yet.
    setDidObserveAudioChannels(false);
}

void RecordingScreenMirror::setActiveVideoCaptureResolution(std::optional<Resolution> resolution) {
    std::optional<VideoDimensions> dimensions;
    if (resolution) dimensions = VideoDimensions{resolution->width(), resolution->height()};
    if (dimensions == activeVideoCaptureResolution_) return;
    activeVideoCaptureResolution_ = dimensions;
    const int o = static_cast<int>(model_.deviceApplication().captureDeviceCaptureOrientation());
    model_.view().setActiveVideoCaptureResolution(resolution, o >= 5 && o <= 8);
    // Only a new size (or none) takes another composition and another estimate:
    // the same size taken in again is no change.
    Q_EMIT model_.activeVideoResolutionChanged(resolution);
    model_.refreshRecordingTimeEstimate();
}

void RecordingScreenMirror::setActiveVideoCaptureFrameRate(std::optional<FrameRate> rate) {
    const bool changed = activeVideoCaptureFrameRate_ != rate;
    activeVideoCaptureFrameRate_ = rate;
    if (changed) model_.view().setActiveVideoCaptureFrameRate(rate);
    // The writer takes the rate as a fraction: frames per shortest duration.
    std::optional<std::pair<int, int>> fraction;
    if (rate && rate->minDuration.value > 0 && rate->minDuration.timescale > 0 &&
        rate->minDuration.value <= std::numeric_limits<int>::max()) {
        fraction = std::pair<int, int>{rate->minDuration.timescale, static_cast<int>(rate->minDuration.value)};
    }
    model_.setActiveVideoFrameRate(fraction);
    if (!changed) return;
    Q_EMIT activeVideoCaptureFormatChanged();
    // The time left depends on the rate the pictures come at.
    model_.refreshRecordingTimeEstimate();
}

void RecordingScreenMirror::setActiveAudioCaptureDeviceSampleRate(std::optional<SampleRate> rate) {
    setActiveAudioFormat(rate, activeAudioBitDepth_);
}

void RecordingScreenMirror::setActiveAudioCaptureDeviceBitDepth(std::optional<BitDepth> depth) {
    setActiveAudioFormat(activeAudioSampleRate_, depth);
}

void RecordingScreenMirror::setActiveAudioFormat(const std::optional<SampleRate>& rate,
                                                 const std::optional<BitDepth>& depth) {
    if (activeAudioSampleRate_ == rate && activeAudioBitDepth_ == depth) return;
    if (activeAudioSampleRate_ != rate) model_.view().setActiveAudioCaptureSampleRate(rate);
    if (activeAudioBitDepth_ != depth) model_.view().setActiveAudioCaptureBitDepth(depth);
    activeAudioSampleRate_ = rate;
    activeAudioBitDepth_ = depth;
    Q_EMIT activeAudioCaptureFormatChanged();
}

void RecordingScreenMirror::setDidObserveAudioChannels(bool observed) {
    const bool changed = observed != didObserveAudioChannels_;
    didObserveAudioChannels_ = observed;
    model_.view().setDidObserveAudioChannels(observed);
    if (changed) Q_EMIT didObserveAudioChannelsChanged();
}

void RecordingScreenMirror::observeAudioChannelCount(std::optional<std::int64_t> count,
                                                     const AudioCaptureDevice& device) {
    std::weak_ptr<int> alive = model_.alive_;
    postToMain(alive, [this, count, device] { model_.view().setObservedAudioChannelCount(count, device); });
}

} // namespace kestrin

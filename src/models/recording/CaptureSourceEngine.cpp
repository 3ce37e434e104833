#include "models/recording/CaptureSourceEngine.h"

#include "foundation/Log.h"
#include "models/capture/CaptureEvent.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

namespace kestrin {

CaptureSourceEngine::CaptureSourceEngine(RecordingModel& model)
    : model_(&model), intake_(model.intake().shared_from_this()),
      followCameraFrame_(model.deviceApplication().cameraFrameFollower()),
      rotation_(std::make_unique<CaptureDeviceRotation>(fixedRotationCoordinatorFactory(0))) {}

CaptureSourceEngine::~CaptureSourceEngine() = default;

void CaptureSourceEngine::processVideoSampleBuffer(const VideoSampleBufferRef& buffer) {
    if (!buffer) return;
    intake_->processVideoFrame(buffer->pixelBuffer, buffer->presentationTimeStamp);
    followCameraFrame_();
}

void CaptureSourceEngine::processAudioSampleBuffer(const AudioSampleBufferRef& buffer) {
    if (buffer) intake_->processAudioBuffer(buffer);
}

void CaptureSourceEngine::recordRejectedFrame() {
    if (auto writer = intake_->movieWriter()) writer->recordRejectedFrame();
}

void CaptureSourceEngine::reportCaptureEvent(const NDICaptureEvent& event) {
    using K = CaptureEvent::Kind;
    switch (event.kind) {
    case NDICaptureEvent::Kind::videoSwitched:
        return RecordingModel::reportCaptureEvent(CaptureEvent::device(K::cameraSwitched, event.name, event.uniqueId));
    case NDICaptureEvent::Kind::videoSwitchFailed:
        return RecordingModel::reportCaptureEvent(
            CaptureEvent::device(K::cameraSwitchFailed, event.name, event.uniqueId));
    case NDICaptureEvent::Kind::audioSwitched:
        return RecordingModel::reportCaptureEvent(
            CaptureEvent::device(K::audioDeviceSwitched, event.name, event.uniqueId));
    case NDICaptureEvent::Kind::audioSwitchFailed:
        return RecordingModel::reportCaptureEvent(
            CaptureEvent::device(K::audioDeviceSwitchFailed, event.name, event.uniqueId));
    case NDICaptureEvent::Kind::videoRemoved:
        return RecordingModel::reportCaptureEvent(CaptureEvent::removed(K::cameraRemoved, event.uniqueId, event.recording));
    case NDICaptureEvent::Kind::audioRemoved:
        return RecordingModel::reportCaptureEvent(
            CaptureEvent::removed(K::audioDeviceRemoved, event.uniqueId, event.recording));
    }
}

void CaptureSourceEngine::updateVideoCaptureDevices(CaptureFramework framework,
                                                    std::vector<DiscoveredVideoDevice> devices) {
    videoDevices_ = std::move(devices);
    // The recording screen lists the sources of every framework.
    if (model_) model_->view().updateVideoCaptureDevices(videoDevices_, framework);
}

void CaptureSourceEngine::updateAudioCaptureDevices(CaptureFramework framework,
                                                    std::vector<DiscoveredAudioDevice> devices) {
    audioDevices_ = std::move(devices);
    if (model_) model_->view().updateAudioCaptureDevices(audioDevices_, framework);
}

// Once the recording model has the source as its framework model, selections
// and formats are applied through the model, which keeps the device
// settings and the show's formats in step; until then, straight to the source.
bool CaptureSourceEngine::appliesThroughModel() const {
    return model_ && model_->deviceApplication().frameworkModel(CaptureFramework::avFoundation);
}

std::optional<VideoCaptureDevice> CaptureSourceEngine::videoCaptureDevice() const {
    if (appliesThroughModel() && model_->deviceSettings()) return model_->deviceSettings()->videoCaptureDevice();
    return videoSelection_;
}

std::optional<AudioCaptureDevice> CaptureSourceEngine::audioCaptureDevice() const {
    if (appliesThroughModel() && model_->deviceSettings()) return model_->deviceSettings()->audioCaptureDevice();
    return audioSelection_;
}

void CaptureSourceEngine::applyVideoCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) {
    if (appliesThroughModel()) {
        if (const auto selection = videoCaptureDevice())
            model_->deviceApplication().applyVideoCaptureDevice(*selection, forceUpdate, applyWhenUnchanged);
        return;
    }
    const auto source = source_.lock();
    if (!source || !videoSelection_) return;
    applyVideoSelection(*source, *videoSelection_, videoFormat_, forceUpdate, *rotation_);
}

void CaptureSourceEngine::applyAudioCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) {
    if (appliesThroughModel()) {
        if (const auto selection = audioCaptureDevice())
            model_->deviceApplication().applyAudioCaptureDevice(*selection, forceUpdate, applyWhenUnchanged);
        return;
    }
    const auto source = source_.lock();
    if (!source || !audioSelection_) return;
    AudioDeviceRequest request;
    request.format = audioFormat_;
    if (model_) request.codec = model_->recordingSettings().audioCodec;
    applyAudioSelection(*source, *audioSelection_, request, forceUpdate);
}

void CaptureSourceEngine::selectVideoCaptureDevice(const VideoCaptureDevice& device) {
    videoSelection_ = device;
    if (appliesThroughModel()) return model_->deviceApplication().applyVideoCaptureDevice(device, true, false);
    if (model_) model_->screenMirror().setVideoCaptureDevice(device);
    applyVideoCaptureDevice(true, false);
}

void CaptureSourceEngine::selectAudioCaptureDevice(const AudioCaptureDevice& device) {
    audioSelection_ = device;
    if (appliesThroughModel()) return model_->deviceApplication().applyAudioCaptureDevice(device, true, false);
    if (model_) model_->screenMirror().setAudioCaptureDevice(device);
    applyAudioCaptureDevice(true, false);
}

CaptureDeviceRotation& CaptureSourceEngine::captureRotation() {
    return appliesThroughModel() ? model_->deviceApplication().captureDeviceRotation() : *rotation_;
}

void CaptureSourceEngine::followCaptureRotation(const QString& cameraId) { captureRotation().configure(cameraId); }

void CaptureSourceEngine::resetAudioPreview() {
    if (!model_) return;
    model_->audioChannels().audioPreview().setTimecodeChannels(AudioPreview::TimecodeMap{});
    model_->audioChannels().audioPreview().updateChannels(std::nullopt, 0, true);
}

void CaptureSourceEngine::resetAudioFormatSupport() { intake_->resetAudioFormatSupport(); }

void CaptureSourceEngine::markPreviewSourceLost() {
    if (model_) model_->preview().markPreviewSourceLost();
}

bool CaptureSourceEngine::isRecording() const { return model_ && model_->stateSnapshot().recording; }

bool CaptureSourceEngine::mayReapplyFormats() const {
    return model_ && !model_->stateSnapshot().recording && model_->recordButtonState() == RecordButtonState::stopped;
}

std::optional<QString> CaptureSourceEngine::stopRecordingAutomatically() {
    if (model_) model_->stopRecording(RecordingStopReason::action(RecordActionSource::automatic), false);
    return std::nullopt;
}

void CaptureSourceEngine::reportRecordingStopFailed(const QString& error) {
    if (model_) model_->reportRecordingEvent(RecordingEvent::stopFailed(error, RecordingStopReason::action(RecordActionSource::automatic)));
}

void CaptureSourceEngine::applyRecordingVideoFormat() {
    ++videoFormatApplications_;
    if (appliesThroughModel()) {
        model_->deviceApplication().applyVideoFormat(model_->deviceApplication().requestedVideoFormat());
        return;
    }
    if (auto source = source_.lock()) source->applyVideoFormat(videoFormat_);
}

void CaptureSourceEngine::applyRecordingAudioFormat() {
    ++audioFormatApplications_;
    if (appliesThroughModel()) {
        model_->deviceApplication().applyAudioFormat(model_->deviceApplication().requestedAudioFormat(), std::nullopt,
                                                     std::nullopt);
        return;
    }
    const auto source = source_.lock();
    if (!source) return;
    const auto codec = model_ ? model_->recordingSettings().audioCodec : RecordingAudioCodec::aac;
    const auto device = selectedAudioCaptureDevice();
    source->applyAudioFormat(audioFormat_, device.options.connection, device.options.channelsPerFrame, std::nullopt,
                             codec);
}

void CaptureSourceEngine::applyDefaultAudioFormat(RecordingAudioCodec codec) {
    ++audioFormatApplications_;
    if (appliesThroughModel()) return model_->deviceApplication().applyDefaultAudioFormat(codec);
    const auto device = selectedAudioCaptureDevice();
    if (auto source = source_.lock())
        source->applyAudioFormat(std::nullopt, device.options.connection, device.options.channelsPerFrame, std::nullopt,
                                 codec);
}

AudioCaptureDevice CaptureSourceEngine::selectedAudioCaptureDevice() const {
    if (appliesThroughModel()) return model_->screenMirror().audioCaptureDevice();
    return audioSelection_.value_or(AudioCaptureDevice{});
}

void CaptureSourceEngine::audioDeviceSampleRateDidChange(double sampleRate) {
    ++audioFormatApplications_;
    if (appliesThroughModel()) return model_->deviceApplication().audioDeviceSampleRateDidChange(sampleRate);
    const auto source = source_.lock();
    if (!source) return;
    const auto codec = model_ ? model_->recordingSettings().audioCodec : RecordingAudioCodec::aac;
    const auto device = selectedAudioCaptureDevice();
    source->applyAudioFormat(audioFormat_, device.options.connection, device.options.channelsPerFrame, sampleRate,
                             codec);
}

} // namespace kestrin

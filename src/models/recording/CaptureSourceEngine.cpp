#include "models/recording/CaptureSourceEngine.h"

#include "foundation/Log.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

namespace kestrin {

CaptureSourceEngine::CaptureSourceEngine(RecordingModel& model)
    : model_(&model), intake_(model.intake().shared_from_this()),
      rotation_(std::make_unique<CaptureDeviceRotation>(fixedRotationCoordinatorFactory(0))) {}

CaptureSourceEngine::~CaptureSourceEngine() = default;

void CaptureSourceEngine::processVideoSampleBuffer(const VideoSampleBufferRef& buffer) {
    if (buffer) intake_->processVideoFrame(buffer->pixelBuffer, buffer->presentationTimeStamp);
}

void CaptureSourceEngine::processAudioSampleBuffer(const AudioSampleBufferRef& buffer) {
    if (buffer) intake_->processAudioBuffer(buffer);
}

void CaptureSourceEngine::recordRejectedFrame() {
    if (auto writer = intake_->movieWriter()) writer->recordRejectedFrame();
}

void CaptureSourceEngine::reportCaptureEvent(const NDICaptureEvent& event) { events_.push_back(event); }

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

void CaptureSourceEngine::applyVideoCaptureDevice(bool, bool forceUpdate) {
    const auto source = source_.lock();
    if (!source || !videoSelection_) return;
    applyVideoSelection(*source, *videoSelection_, videoFormat_, forceUpdate, *rotation_);
}

void CaptureSourceEngine::applyAudioCaptureDevice(bool, bool forceUpdate) {
    const auto source = source_.lock();
    if (!source || !audioSelection_) return;
    AudioDeviceRequest request;
    request.format = audioFormat_;
    if (model_) request.codec = model_->recordingSettings().audioCodec;
    applyAudioSelection(*source, *audioSelection_, request, forceUpdate);
}

void CaptureSourceEngine::selectVideoCaptureDevice(const VideoCaptureDevice& device) {
    videoSelection_ = device;
    if (model_) model_->setVideoCaptureDevice(device);
    applyVideoCaptureDevice(true, false);
}

void CaptureSourceEngine::selectAudioCaptureDevice(const AudioCaptureDevice& device) {
    audioSelection_ = device;
    if (model_) model_->setAudioCaptureDevice(device);
    applyAudioCaptureDevice(true, false);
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
    if (auto source = source_.lock()) source->applyVideoFormat(videoFormat_);
}

void CaptureSourceEngine::applyRecordingAudioFormat() {
    ++audioFormatApplications_;
    const auto source = source_.lock();
    if (!source) return;
    const auto codec = model_ ? model_->recordingSettings().audioCodec : RecordingAudioCodec::aac;
    source->applyAudioFormat(audioFormat_, std::nullopt, codec);
}

void CaptureSourceEngine::applyDefaultAudioFormat(RecordingAudioCodec codec) {
    ++audioFormatApplications_;
    if (auto source = source_.lock()) source->applyAudioFormat(std::nullopt, std::nullopt, codec);
}

void CaptureSourceEngine::audioDeviceSampleRateDidChange(double sampleRate) {
    ++audioFormatApplications_;
    const auto source = source_.lock();
    if (!source) return;
    const auto codec = model_ ? model_->recordingSettings().audioCodec : RecordingAudioCodec::aac;
    source->applyAudioFormat(audioFormat_, sampleRate, codec);
}

} // namespace kestrin

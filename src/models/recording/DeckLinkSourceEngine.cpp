/*
 * Connects a capture-card source to the recording model. Samples, device lists, selections and
 * stop requests pass straight through to a shared CaptureSourceEngine built on the same model.
 * Details of an active device are instead written into the view model's lists here. Dropped frames
 * and format changes are also handled here: each builds a follow-up step that tells the blackmagic
 * framework model to carry on, and hands it to stopRecording when a stop is requested. The model
 * is held through a QPointer, so code that uses it checks for null first.
 */
#include "models/recording/DeckLinkSourceEngine.h"

#include "models/capture/RecordingFrameworkModel.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingLog.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

#include <algorithm>

namespace kestrin {

DeckLinkSourceEngine::DeckLinkSourceEngine(RecordingModel& model)
    : model_(&model), shared_(std::make_shared<CaptureSourceEngine>(model)) {}

DeckLinkSourceEngine::~DeckLinkSourceEngine() = default;

// Runs on the capture queue, so it goes straight to shared_ and leaves model_, which belongs to
// the main thread, untouched.
void DeckLinkSourceEngine::processVideoSampleBuffer(const VideoSampleBufferRef& buffer) {
    shared_->processVideoSampleBuffer(buffer);
}
void DeckLinkSourceEngine::processAudioSampleBuffer(const AudioSampleBufferRef& buffer) {
    shared_->processAudioSampleBuffer(buffer);
}
// Needs neither model_ nor shared_, as the model's function is static; this lets it be called from
// other threads.
void DeckLinkSourceEngine::reportCaptureEvent(const CaptureEvent& event) { RecordingModel::reportCaptureEvent(event); }
void DeckLinkSourceEngine::updateVideoCaptureDevices(CaptureFramework framework, std::vector<DiscoveredVideoDevice> devices) {
    shared_->updateVideoCaptureDevices(framework, std::move(devices));
}
void DeckLinkSourceEngine::updateAudioCaptureDevices(CaptureFramework framework, std::vector<DiscoveredAudioDevice> devices) {
    shared_->updateAudioCaptureDevices(framework, std::move(devices));
}

// Refreshes the matching list entry with the device's current details. A device that is not listed
// is ignored, not added, and the selection held by shared_ is not touched here.
void DeckLinkSourceEngine::setActiveVideoCaptureDevice(const VideoCaptureDevice& device) {
    if (!model_) return;
    auto list = model_->view().videoCaptureDevicesList();
    const auto found = std::find_if(list.begin(), list.end(), [&](const DiscoveredVideoDevice& entry) {
        // Both parts must match: the same uniqueId under another framework is a different entry.
        return entry.device.framework == device.framework && entry.device.uniqueId == device.uniqueId;
    });
    // The end test comes first because found may be dereferenced only after it. An equal device
    // returns early, so the list is not set again for nothing.
    if (found == list.end() || found->device == device) return;
    found->device = device;
    // The edit was made on a copy, so it takes effect only once the list is handed back.
    model_->view().setVideoCaptureDevicesList(std::move(list));
}

// Works as setActiveVideoCaptureDevice does, on the audio list.
void DeckLinkSourceEngine::setActiveAudioCaptureDevice(const AudioCaptureDevice& device) {
    if (!model_) return;
    auto list = model_->view().audioCaptureDevicesList();
    const auto found = std::find_if(list.begin(), list.end(), [&](const DiscoveredAudioDevice& entry) {
        return entry.device.framework == device.framework && entry.device.uniqueId == device.uniqueId;
    });
    if (found == list.end() || found->device == device) return;
    found->device = device;
    model_->view().setAudioCaptureDevicesList(std::move(list));
}

std::optional<VideoCaptureDevice> DeckLinkSourceEngine::videoCaptureDevice() const { return shared_->videoCaptureDevice(); }
std::optional<AudioCaptureDevice> DeckLinkSourceEngine::audioCaptureDevice() const { return shared_->audioCaptureDevice(); }
void DeckLinkSourceEngine::applyVideoCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) {
    shared_->applyVideoCaptureDevice(applyWhenUnchanged, forceUpdate);
}
void DeckLinkSourceEngine::applyAudioCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) {
    shared_->applyAudioCaptureDevice(applyWhenUnchanged, forceUpdate);
}
void DeckLinkSourceEngine::markPreviewSourceLost() { shared_->markPreviewSourceLost(); }
bool DeckLinkSourceEngine::isRecording() const { return shared_->isRecording(); }
std::optional<QString> DeckLinkSourceEngine::stopRecordingAutomatically() { return shared_->stopRecordingAutomatically(); }
void DeckLinkSourceEngine::reportRecordingStopFailed(const QString& error) { shared_->reportRecordingStopFailed(error); }
void DeckLinkSourceEngine::resetAudioPreview() { shared_->resetAudioPreview(); }
void DeckLinkSourceEngine::resetAudioFormatSupport() { shared_->resetAudioFormatSupport(); }

void DeckLinkSourceEngine::handleDroppedFrame() {
    if (!model_) return;
    Log::frameDropped();
    // The step may run after this object or the model is gone, so it captures a QPointer of its
    // own rather than this.
    QPointer<RecordingModel> model = model_;
    const auto resume = [model] {
        if (!model) return;
        if (auto* source = capability<RecordingFrameworkDroppedFrame>(
                model->deviceApplication().frameworkModel(CaptureFramework::blackmagic)))
            source->resumeAfterDroppedFrame();
    };
    // A frame missing from the file would break its timing: the recording stops.
    if (model_->stateSnapshot().recording) {
        // Resuming is left to the stop here; the return keeps the direct call below from resuming
        // a second time.
        model_->stopRecording(RecordingStopReason::droppedFrame(), false, resume);
        return;
    }
    resume();
}

void DeckLinkSourceEngine::handleVideoFormatChange(const VideoFormat& format) {
    if (!model_) return;
    QPointer<RecordingModel> model = model_;
    // The format is captured by value, since the caller's reference may have ended by the time
    // this runs.
    const auto adopt = [model, format] {
        if (!model) return;
        CaptureEvent event;
        event.kind = CaptureEvent::Kind::cameraFormatSwitchedUnrequested;
        event.videoFormat = format;
        RecordingModel::reportCaptureEvent(event);
        model->deviceApplication().adoptVideoFormat(format, std::nullopt);
        // The next frame's size and rate are taken in again, even when its size is the old one.
        model->modifyInternalState([](RecordingModelInternalState& state) { state.didAnalyzeVideo = false; });
        // Acknowledged last, after the new format is adopted and the analysis flag cleared, so the
        // source does not carry on against the old state.
        if (auto* source = capability<RecordingFrameworkFormatChanged>(
                model->deviceApplication().frameworkModel(CaptureFramework::blackmagic)))
            source->acknowledgeFormatChange();
    };
    // The file cannot change its picture format half way; without a
    // recording the stop still calls off a resume that was due.
    model_->stopRecording(RecordingStopReason::action(RecordActionSource::automatic), false, adopt);
}

} // namespace kestrin

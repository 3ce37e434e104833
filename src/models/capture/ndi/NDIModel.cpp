#include "models/capture/ndi/NDIModel.h"

#include "foundation/QueueLabels.h"
#include "models/capture/CaptureLog.h"

#include <algorithm>

namespace kestrin {
namespace {

constexpr const char* receiverQueueLabel = QueueLabels::ndiReceiver;
constexpr const char* discoveryQueueLabel = QueueLabels::ndiDiscovery;

bool sameSender(const std::optional<NDISource>& a, const NDISource& b) { return a && a->uniqueId == b.uniqueId; }

} // namespace

std::shared_ptr<NDIModel> NDIModel::make(std::shared_ptr<ndi::NdiApi> api, NDIQueues queues,
                                         std::function<bool()> accessAuthorized) {
    if (!api || !api->initialize()) return nullptr;
    return std::shared_ptr<NDIModel>(new NDIModel(std::move(api), std::move(queues), std::move(accessAuthorized)));
}

NDIModel::NDIModel(std::shared_ptr<ndi::NdiApi> api, NDIQueues queues, std::function<bool()> accessAuthorized)
    : api_(std::move(api)), queues_(std::move(queues)), accessAuthorized_(std::move(accessAuthorized)) {
    discovery_ = std::make_shared<NDIDiscovery>(api_, queues_.make(discoveryQueueLabel));
}

NDIModel::~NDIModel() {
    sources_.clear();
    // Every library instance goes before the library itself.
    discovery_->stop();
    disconnect(videoReceiver_);
    disconnect(audioReceiver_);
    api_->destroy();
}

void NDIModel::setRecordingModel(std::weak_ptr<NDIRecordingEngine> engine) {
    const std::lock_guard guard(snapshotLock_);
    engine_ = std::move(engine);
}

std::shared_ptr<NDIRecordingEngine> NDIModel::engine() const {
    const std::lock_guard guard(snapshotLock_);
    return engine_.lock();
}

std::weak_ptr<NDIReceiverDelegate> NDIModel::receiverDelegate() {
    return std::static_pointer_cast<NDIReceiverDelegate>(shared_from_this());
}

void NDIModel::setVideoSource(std::optional<NDISource> source) {
    videoSource_ = std::move(source);
    const std::lock_guard guard(snapshotLock_);
    selectedVideoId_ = videoSource_ ? std::optional<QString>(videoSource_->uniqueId) : std::nullopt;
}

void NDIModel::setAudioSource(std::optional<NDISource> source) {
    audioSource_ = std::move(source);
    const std::lock_guard guard(snapshotLock_);
    selectedAudioId_ = audioSource_ ? std::optional<QString>(audioSource_->uniqueId) : std::nullopt;
}

void NDIModel::disconnect(std::shared_ptr<NDIReceiver>& receiver) {
    if (receiver) receiver->disconnect();
    receiver.reset();
}

bool NDIModel::sameAsVideo(const std::optional<NDISource>& source) const {
    return source && sameSender(videoSource_, *source);
}

// ---- Lifecycle ----

void NDIModel::start() {
    if (!accessAuthorized_()) return;
    discovery_->setDelegate(std::static_pointer_cast<NDIDiscoveryDelegate>(shared_from_this()));
    discovery_->start();
}

void NDIModel::stop() {
    sources_.clear();
    discovery_->setDelegate({});
    discovery_->stop();
}

void NDIModel::stopVideoReceiver() {
    if (!videoSource_ || videoNeedsResume_) return;
    videoNeedsResume_ = true;
    disconnect(videoReceiver_);
}

void NDIModel::stopAudioReceiver() {
    if (!audioSource_ || audioNeedsResume_) return;
    audioNeedsResume_ = true;
    disconnect(audioReceiver_);
}

// ---- Receivers ----

std::variant<std::shared_ptr<NDIReceiver>, CaptureDeviceError>
NDIModel::makeVideoReceiver(const NDISource& source, NDIObserves observes) {
    // The record's texts belong to the finder until its next poll: no poll
    // may run between the look-up and the receiver's creation.
    discovery_->pausePolling();
    std::variant<std::shared_ptr<NDIReceiver>, CaptureDeviceError> result = CaptureDeviceError::failedToChangeDevice;
    if (const auto record = discovery_->lookupSource(source.uniqueId)) {
        result = NDIReceiver::make(api_, queues_.make(receiverQueueLabel), source, *record, videoReceiverName, observes);
    }
    discovery_->resumePolling();
    return result;
}

std::variant<std::shared_ptr<NDIReceiver>, CaptureDeviceError> NDIModel::makeAudioReceiver(const NDISource& source) {
    discovery_->pausePolling();
    std::variant<std::shared_ptr<NDIReceiver>, CaptureDeviceError> result = CaptureDeviceError::failedToChangeDevice;
    if (const auto record = discovery_->lookupSource(source.uniqueId)) {
        result = NDIReceiver::make(api_, queues_.make(receiverQueueLabel), source, *record, audioReceiverName,
                                   NDIObserves::audio);
    }
    discovery_->resumePolling();
    return result;
}

void NDIModel::bindAudioReceiver(const std::shared_ptr<NDIReceiver>& receiver) {
    receiver->setDelegate(receiverDelegate());
    receiver->setAudioChannelCount(audioSourceOptions_ ? audioSourceOptions_->channelsPerFrame : 0);
    receiver->startIfNeeded();
}

// ---- Contract ----

std::optional<RecordingFrameworkDevice> NDIModel::discoveredVideoDevice(const VideoCaptureDevice& selection) const {
    if (selection.framework != CaptureFramework::ndi) return std::nullopt;
    for (const auto& source : sources_) {
        if (source.uniqueId == selection.uniqueId) return RecordingFrameworkDevice{source};
    }
    return std::nullopt;
}

std::optional<RecordingFrameworkDevice> NDIModel::discoveredAudioDevice(const AudioCaptureDevice& selection) const {
    if (selection.framework != CaptureFramework::ndi) return std::nullopt;
    for (const auto& source : sources_) {
        if (source.uniqueId == selection.uniqueId) return RecordingFrameworkDevice{source};
    }
    return std::nullopt;
}

CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
NDIModel::updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat&, bool force) {
    const NDISource* chosen = device.ndi();
    if (!chosen) return CaptureDeviceError::invalidFramework;
    const NDISource source = *chosen;
    if (!force && sameSender(videoSource_, source)) return CaptureDeviceError::deviceAlreadySelected;
    const bool carriesAudio = sameSender(audioSource_, source);
    // The new video receiver will carry the audio.
    if (carriesAudio) disconnect(audioReceiver_);
    disconnect(videoReceiver_);

    auto made = makeVideoReceiver(source, carriesAudio ? NDIObserves::audioVideo : NDIObserves::video);
    if (const auto* error = std::get_if<CaptureDeviceError>(&made)) return *error;
    videoReceiver_ = std::get<std::shared_ptr<NDIReceiver>>(made);
    videoReceiver_->setDelegate(receiverDelegate());

    // The audio used to come through the old video receiver: it needs its own now.
    if (audioSource_ && !carriesAudio && !audioReceiver_) {
        auto audio = makeAudioReceiver(*audioSource_);
        if (const auto* error = std::get_if<CaptureDeviceError>(&audio)) return *error;
        audioReceiver_ = std::get<std::shared_ptr<NDIReceiver>>(audio);
        bindAudioReceiver(audioReceiver_);
    }

    setVideoSource(source);
    videoReceiver_->startIfNeeded();
    if (const auto engine = this->engine()) {
        engine->reportCaptureEvent({NDICaptureEvent::Kind::videoSwitched, source.name, source.uniqueId, false});
    }
    return CaptureVideoDeviceUpdate{device, std::nullopt, std::nullopt};
}

CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
NDIModel::updateAudioDevice(const RecordingFrameworkDevice& device, const AudioDeviceRequest& request, bool force) {
    const NDISource* chosen = device.ndi();
    if (!chosen) return CaptureDeviceError::invalidFramework;
    const NDISource source = *chosen;
    if (!force && sameSender(audioSource_, source)) return CaptureDeviceError::deviceAlreadySelected;
    const int count = request.options ? request.options->channelsPerFrame : 0;
    const CaptureAudioDeviceUpdate success{device, std::nullopt, AudioCaptureDeviceOptions{QString(), count}};

    if (sameSender(videoSource_, source)) {
        // The sender is already the video input: its receiver pulls the audio too.
        disconnect(audioReceiver_);
        if (videoReceiver_) {
            videoReceiver_->setAudioChannelCount(count);
            videoReceiver_->setObserving(NDIObserves::audioVideo);
        }
        setAudioSource(source);
        audioSourceOptions_ = request.options;
        return success;
    }

    disconnect(audioReceiver_);
    auto made = makeAudioReceiver(source);
    if (const auto* error = std::get_if<CaptureDeviceError>(&made)) return *error;
    audioReceiver_ = std::get<std::shared_ptr<NDIReceiver>>(made);
    audioReceiver_->setDelegate(receiverDelegate());
    audioReceiver_->setAudioChannelCount(count);
    setAudioSource(source);
    audioSourceOptions_ = request.options;
    audioReceiver_->startIfNeeded();
    if (const auto engine = this->engine()) {
        engine->reportCaptureEvent({NDICaptureEvent::Kind::audioSwitched, source.name, source.uniqueId, false});
    }
    return success;
}

void NDIModel::deselectVideoDevice() {
    if (!videoSource_) return;
    if (sameAsVideo(audioSource_)) {
        disconnect(videoReceiver_);
        setVideoSource(std::nullopt);
        // The audio came with the video: it goes on through a receiver of its own.
        auto made = makeAudioReceiver(*audioSource_);
        if (auto* receiver = std::get_if<std::shared_ptr<NDIReceiver>>(&made)) {
            audioReceiver_ = *receiver;
            bindAudioReceiver(audioReceiver_);
        }
        return;
    }
    disconnect(videoReceiver_);
    setVideoSource(std::nullopt);
}

void NDIModel::deselectAudioDevice() {
    if (!audioSource_) return;
    if (sameAsVideo(audioSource_)) {
        if (videoReceiver_) videoReceiver_->setObserving(NDIObserves::video);
    } else {
        disconnect(audioReceiver_);
    }
    setAudioSource(std::nullopt);
    audioSourceOptions_.reset();
}

CaptureResult<CaptureAudioChannelsUpdate, CaptureDeviceChannelsError>
NDIModel::updateAudioChannels(const AudioCaptureDeviceOptions& options, bool) {
    if (videoReceiver_) videoReceiver_->setAudioChannelCount(options.channelsPerFrame);
    if (audioReceiver_) audioReceiver_->setAudioChannelCount(options.channelsPerFrame);
    return CaptureAudioChannelsUpdate{RecordingFrameworkDevice{audioSource_.value_or(NDISource{})},
                                      AudioConnectionState{QString(), options.channelsPerFrame}, std::nullopt};
}

// ---- Device records ----

const std::vector<std::int64_t>& NDIModel::selectableChannelCounts() {
    static const std::vector<std::int64_t> counts{0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 24, 32, 48, 64, 96, 128, 192, 256};
    return counts;
}

std::vector<DiscoveredVideoDevice> NDIModel::videoDevices() const {
    std::vector<DiscoveredVideoDevice> devices;
    for (const auto& source : sources_) {
        DiscoveredVideoDevice device;
        device.device = VideoCaptureDevice{CaptureFramework::ndi, source.name, false, VideoCaptureDeviceOptions{}};
        device.name = source.name;
        device.allowsExternalFormatChanges = true;
        devices.push_back(std::move(device));
    }
    return devices;
}

std::vector<DiscoveredAudioDevice> NDIModel::audioDevices() const {
    std::vector<DiscoveredAudioDevice> devices;
    for (const auto& source : sources_) {
        DiscoveredAudioDevice device;
        device.device =
            AudioCaptureDevice{CaptureFramework::ndi, source.name, true, AudioCaptureDeviceOptions{QString(), 0}};
        device.name = source.name;
        device.supportsFormats = false;
        device.selectableChannelCounts = selectableChannelCounts();
        devices.push_back(std::move(device));
    }
    return devices;
}

void NDIModel::publishDevices(NDIRecordingEngine& engine) const {
    engine.updateVideoCaptureDevices(CaptureFramework::ndi, videoDevices());
    engine.updateAudioCaptureDevices(CaptureFramework::ndi, audioDevices());
}

// ---- Discovery news ----

void NDIModel::didFindSource(NDIDiscovery&, const NDIDiscoverySource& source) {
    queues_.postToMain([weak = weak_from_this(), source] {
        if (const auto self = weak.lock()) self->handleSourceFound(source);
    });
}

void NDIModel::didLoseSource(NDIDiscovery&, const NDIDiscoverySource& source) {
    queues_.postToMain([weak = weak_from_this(), source] {
        if (const auto self = weak.lock()) self->handleSourceLost(source);
    });
}

void NDIModel::handleSourceFound(const NDIDiscoverySource& found) {
    const auto engine = this->engine();
    if (!accessAuthorized_() || !engine) return;
    Log::ndiSourceFound(found.name.toStdString());
    const bool known = std::any_of(sources_.begin(), sources_.end(),
                                   [&](const NDISource& s) { return s.uniqueId == found.uniqueId; });
    if (!known) sources_.push_back(NDISource{found.uniqueId, found.name, std::nullopt});
    publishDevices(*engine);

    const auto selectedVideo = engine->videoCaptureDevice();
    if (selectedVideo && selectedVideo->framework == CaptureFramework::ndi && selectedVideo->uniqueId == found.uniqueId) {
        if (!videoSource_) {
            queues_.postToMain([weak = std::weak_ptr<NDIRecordingEngine>(engine)] {
                if (const auto e = weak.lock()) e->applyVideoCaptureDevice(true, true);
            });
        } else if (videoNeedsResume_) {
            videoNeedsResume_ = false;
            const auto observes = sameAsVideo(audioSource_) ? NDIObserves::audioVideo : NDIObserves::video;
            auto made = makeVideoReceiver(*videoSource_, observes);
            if (auto* receiver = std::get_if<std::shared_ptr<NDIReceiver>>(&made)) {
                videoReceiver_ = *receiver;
                videoReceiver_->setDelegate(receiverDelegate());
                videoReceiver_->startIfNeeded();
            }
        }
    }

    const auto selectedAudio = engine->audioCaptureDevice();
    if (selectedAudio && selectedAudio->framework == CaptureFramework::ndi && selectedAudio->uniqueId == found.uniqueId) {
        if (!audioSource_) {
            queues_.postToMain([weak = std::weak_ptr<NDIRecordingEngine>(engine)] {
                if (const auto e = weak.lock()) e->applyAudioCaptureDevice(true, true);
            });
        } else if (audioNeedsResume_) {
            audioNeedsResume_ = false;
            if (sameAsVideo(audioSource_)) return; // the video receiver carries the audio
            auto made = makeAudioReceiver(*audioSource_);
            if (auto* receiver = std::get_if<std::shared_ptr<NDIReceiver>>(&made)) {
                audioReceiver_ = *receiver;
                bindAudioReceiver(audioReceiver_);
            }
        }
    }
}

void NDIModel::handleSourceLost(const NDIDiscoverySource& lost) {
    const auto engine = this->engine();
    if (!accessAuthorized_() || !engine) return;
    Log::ndiSourceLost(lost.name.toStdString());
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [&](const NDISource& s) { return s.uniqueId == lost.uniqueId; }),
                   sources_.end());
    publishDevices(*engine);
    const auto visible = [&](const QString& uniqueId) {
        return std::any_of(sources_.begin(), sources_.end(), [&](const NDISource& s) { return s.uniqueId == uniqueId; });
    };

    const auto selectedVideo = engine->videoCaptureDevice();
    if (selectedVideo && selectedVideo->framework == CaptureFramework::ndi && videoSource_ &&
        !visible(selectedVideo->uniqueId)) {
        engine->markPreviewSourceLost();
        const bool recording = engine->isRecording();
        engine->reportCaptureEvent({NDICaptureEvent::Kind::videoRemoved, QString(), selectedVideo->uniqueId, recording});
        if (recording) {
            queues_.postToMain([weak = std::weak_ptr<NDIRecordingEngine>(engine)] {
                const auto e = weak.lock();
                if (!e) return;
                if (const auto error = e->stopRecordingAutomatically()) e->reportRecordingStopFailed(*error);
            });
        }
        disconnect(videoReceiver_);
        setVideoSource(std::nullopt);
    }

    const auto selectedAudio = engine->audioCaptureDevice();
    if (selectedAudio && selectedAudio->framework == CaptureFramework::ndi && audioSource_ &&
        !visible(selectedAudio->uniqueId)) {
        const bool recording = engine->isRecording();
        engine->reportCaptureEvent({NDICaptureEvent::Kind::audioRemoved, QString(), selectedAudio->uniqueId, recording});
        disconnect(audioReceiver_);
        setAudioSource(std::nullopt);
        audioSourceOptions_.reset();
        engine->resetAudioPreview();
        engine->resetAudioFormatSupport();
    }
}

// ---- Sample buffers ----

void NDIModel::didOutputVideo(NDIReceiver& receiver, const VideoSampleBufferRef& buffer) {
    queues_.capture->async([weak = weak_from_this(), id = receiver.source().uniqueId, buffer] {
        const auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<NDIRecordingEngine> engine;
        {
            const std::lock_guard guard(self->snapshotLock_);
            // Buffers from a receiver whose sender is no longer selected are dropped.
            if (self->selectedVideoId_ != id) return;
            engine = self->engine_.lock();
        }
        if (engine) engine->processVideoSampleBuffer(buffer);
    });
}

void NDIModel::didOutputAudio(NDIReceiver& receiver, const AudioSampleBufferRef& buffer) {
    queues_.capture->async([weak = weak_from_this(), id = receiver.source().uniqueId, buffer] {
        const auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<NDIRecordingEngine> engine;
        {
            const std::lock_guard guard(self->snapshotLock_);
            if (self->selectedAudioId_ != id) return;
            engine = self->engine_.lock();
        }
        if (engine) engine->processAudioSampleBuffer(buffer);
    });
}

} // namespace kestrin

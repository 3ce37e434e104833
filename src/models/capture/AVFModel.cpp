#include "models/capture/AVFModel.h"

#include <brellow/CaptureSession.h>
#include "foundation/Debouncer.h"
#include "foundation/EventStore.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/CaptureTexts.h"
#include "models/capture/PixelBufferPoolBackedImageRenderer.h"
#include "models/capture/SyntheticCameraCapture.h"

#include <algorithm>
#include <cstring>

namespace kestrin {

namespace {

constexpr std::int32_t nanosecondTimescale = 1000000000;

brellow::CaptureDeviceInfo infoOf(const CaptureDevice& device) {
    return {device.uniqueID.toStdString(), device.localizedName.toStdString(), "", ""};
}

std::vector<std::shared_ptr<const CaptureDevice>> filterDevices(const std::vector<std::shared_ptr<const CaptureDevice>>& all) {
    std::vector<std::shared_ptr<const CaptureDevice>> kept;
    for (const auto& device : all)
        if (device && !isFilteredOut(device->localizedName, false))
            kept.push_back(device);
    return kept;
}

template <typename Entry>
bool sameObjects(const std::vector<Entry>& entries, const std::vector<std::shared_ptr<const CaptureDevice>>& devices) {
    return entries.size() == devices.size() &&
           std::equal(entries.begin(), entries.end(), devices.begin(),
                      [](const Entry& entry, const auto& device) { return entry.device == device; });
}

std::optional<PixelFormat> pixelFormatOf(std::uint32_t subtype) {
    if (subtype == fourCharCode("420v") || subtype == fourCharCode("420f")) return PixelFormat::nv12;
    if (subtype == fourCharCode("y420")) return PixelFormat::i420;
    if (subtype == fourCharCode("BGRA")) return PixelFormat::bgra;
    if (subtype == fourCharCode("2vuy")) return PixelFormat::uyvy422;
    return std::nullopt;
}

// The stream format a microphone format asks of the capture session.
std::optional<brellow::CaptureAudioFormat> streamFormatOf(const AVFAudioDeviceFormat& format) {
    const auto& d = format.format.audioStreamBasicDescription;
    if (!d) return std::nullopt;
    brellow::AudioStreamDescription description;
    description.sampleRate = d->sampleRate;
    description.formatID = d->formatID;
    description.formatFlags = d->formatFlags;
    description.bytesPerFrame = d->bytesPerFrame;
    description.channelsPerFrame = d->channelsPerFrame;
    description.bitsPerChannel = d->bitsPerChannel;
    return brellow::CaptureAudioFormat::from(description);
}

// The device's format the session delivers in, when it is one of them.
std::optional<AVFAudioDeviceFormat> deliveredFormat(const std::vector<AVFAudioDeviceFormat>& formats,
                                                    const std::optional<brellow::CaptureAudioFormat>& delivered) {
    if (!delivered) return std::nullopt;
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [&](const auto& f) { return streamFormatOf(f) == delivered; });
    if (found == formats.end()) return std::nullopt;
    return *found;
}

// The discovered entry of a device; none when it was not found.
template <typename Entry>
const Entry* findEntry(const std::vector<Entry>& entries, const QString& uniqueId) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry& entry) { return entry.device->uniqueID == uniqueId; });
    return found == entries.end() ? nullptr : &*found;
}

template <typename Entry, typename Selection>
const Entry* findEntry(const std::vector<Entry>& entries, const std::optional<Selection>& selection) {
    return selection ? findEntry(entries, selection->uniqueId) : nullptr;
}

std::vector<std::string> descriptions(const std::vector<std::shared_ptr<const CaptureDevice>>& devices) {
    std::vector<std::string> lines;
    for (const auto& device : devices) lines.push_back(device->formatsDescription().toStdString());
    return lines;
}

// The engine's selection of one medium; nothing stored is an empty one.
struct MediaSelection {
    CaptureFramework framework = CaptureFramework::avFoundation;
    QString uniqueId;
};

template <typename Device>
MediaSelection selectionOf(const std::optional<Device>& device) {
    const auto selected = device.value_or(Device{});
    return {selected.framework, selected.uniqueId};
}

// The stored selection applied again, forced.
void applySelectedDevice(AVFRecordingEngine& engine, MediaType media) {
    if (media == MediaType::video)
        engine.applyVideoCaptureDevice(true, true);
    else
        engine.applyAudioCaptureDevice(true, true);
}

void selectFirstDevice(AVFRecordingEngine& engine, MediaType media, const QString& uniqueId) {
    if (media == MediaType::video)
        engine.selectVideoCaptureDevice({CaptureFramework::avFoundation, uniqueId, false, {}});
    else
        engine.selectAudioCaptureDevice({CaptureFramework::avFoundation, uniqueId, false, {}});
}

// A recording keeps the format it started with.
void reapplyRecordingFormat(AVFRecordingEngine& engine, MediaType media, bool mayReapply) {
    const bool video = media == MediaType::video;
    if (!mayReapply)
        Log::recordingInfo(video ? "Camera format was not re-applied, as a recording is in progress"
                                 : "Audio format was not re-applied, as a recording is in progress");
    else if (video)
        engine.applyRecordingVideoFormat();
    else
        engine.applyRecordingAudioFormat();
}

} // namespace

std::shared_ptr<AVFModel> AVFModel::make(Environment environment) {
    return std::shared_ptr<AVFModel>(new AVFModel(std::move(environment)));
}

AVFModel::AVFModel(Environment environment)
    : environment_(std::move(environment)),
      configuration_(std::make_unique<AudioConfiguration>(environment_.rates)),
      refreshDebouncer_(std::make_unique<Debouncer>(environment_.refreshInterval)) {}

AVFModel::~AVFModel() {
    refreshDebouncer_->cancel();
    configuration_->stop();
    watchDeviceEvents(false);
    if (camera_) {
        camera_->configure([](brellow::CaptureConfiguration& c) -> std::optional<brellow::CaptureFailure> {
            c.removeVideoOutput();
            c.removeAudioOutput();
            c.removeVideoInput();
            c.removeAudioInput();
            return std::nullopt;
        });
        camera_->stop();
    }
}

void AVFModel::setRecordingModel(std::weak_ptr<AVFRecordingEngine> engine) {
    {
        std::lock_guard guard(engineLock_);
        engine_ = engine;
    }
    // The engine hears of rate changes when it takes them.
    if (auto strong = engine.lock())
        configuration_->setClient(std::dynamic_pointer_cast<AudioSampleRateClient>(strong));
}

std::shared_ptr<AVFRecordingEngine> AVFModel::engine() const {
    std::lock_guard guard(engineLock_);
    return engine_.lock();
}

const std::shared_ptr<brellow::CaptureSession>& AVFModel::camera() const {
    if (!camera_) camera_ = environment_.makeCamera();
    return camera_;
}

namespace {

CaptureClock captureClockOf(brellow::SynchronizationClock clock) {
    switch (clock) {
    case brellow::SynchronizationClock::hostTime: return CaptureClock::hostTime;
    }
    return CaptureClock::sessionClock;
}

} // namespace

CaptureClock AVFModel::videoCaptureClock() const {
    const auto& session = camera();
    return session ? captureClockOf(session->synchronizationClock()) : CaptureClock::hostTime;
}

CaptureClock AVFModel::audioCaptureClock() const { return videoCaptureClock(); }

void AVFModel::replaceCamera() {
    videoInput_.reset();
    setAudioInput(nullptr);
    activeVideoFormat_.reset();
    activeAudioFormat_.reset();
    watchDeviceEvents(false);
    camera_ = environment_.makeCamera();
    if (started_) watchDeviceEvents(true);
}

void AVFModel::start() {
    refreshCaptureDevices(false);
    camera()->start();
    started_ = true;
    watchDeviceEvents(true);
    // Those that came while stopped.
    postToMain(weak_from_this(), [this] { pollDeviceEvents(); });
}

void AVFModel::stop() {
    refreshDebouncer_->cancel();
    configuration_->stop();
    watchDeviceEvents(false);
    started_ = false;
}

void AVFModel::watchDeviceEvents(bool watching) {
    if (!camera_) return;
    if (!watching) {
        camera_->events()->setArrivalHandler({});
        return;
    }
    // Read on the main thread as they come: a poll would wake it ten times a second.
    camera_->events()->setArrivalHandler([weak = weak_from_this()] {
        postToMain(weak, [weak] {
            if (const auto self = weak.lock()) self->pollDeviceEvents();
        });
    });
}

void AVFModel::forwardToCamera() {
    if (camera_ && camera_->isRunning()) camera_->stop();
}

void AVFModel::pollDeviceEvents() {
    if (!camera_) return;
    while (auto event = camera_->events()->tryNext()) {
        if (std::holds_alternative<brellow::CaptureSessionEvent::DeviceConnected>(event->value)) {
            deviceConnected();
        } else if (const auto* gone = std::get_if<brellow::CaptureSessionEvent::DeviceDisconnected>(&event->value)) {
            deviceDisconnected(QString::fromStdString(gone->device.uniqueID));
        } else if (const auto* failure = std::get_if<brellow::CaptureSessionEvent::RuntimeError>(&event->value)) {
            sessionRuntimeError(failure->error);
        }
    }
}

void AVFModel::sessionRuntimeError(const std::string& error) {
    // Told, not acted on: a running recording goes on, as it does when the
    // sound source is lost.
    Log::captureSessionRuntimeError(error);
    postEvent(AppEventSeverity::error, AppEventCategory::capture,
              Texts::eventMessageCaptureRuntimeError(QString::fromStdString(error)));
}

void AVFModel::scheduleRefresh() {
    refreshDebouncer_->debounce([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->refreshCaptureDevices(false);
    });
}

void AVFModel::deviceConnected() { scheduleRefresh(); }

void AVFModel::deviceDisconnected(const QString& uniqueId) {
    // The set is the main thread's, like the refresh that takes it.
    postToMain(weak_from_this(), [this, uniqueId] {
        disconnectedDeviceIds_.insert(uniqueId);
        scheduleRefresh();
    });
}

void AVFModel::refreshCaptureDevices(bool force) {
    const auto engine = this->engine();
    if (!engine) return;
    ++refreshCount_;
    const std::set<QString> disconnected = std::exchange(disconnectedDeviceIds_, {});
    const bool mayReapply = engine->mayReapplyFormats();
    for (const auto media : {MediaType::video, MediaType::audio})
        refreshDevices(media, *engine, force, disconnected, mayReapply);
}

void AVFModel::refreshDevices(MediaType media, AVFRecordingEngine& engine, bool force,
                              const std::set<QString>& disconnected, bool mayReapply) {
    const bool video = media == MediaType::video;
    const auto unfiltered = video ? environment_.catalog->videoDevices() : environment_.catalog->audioDevices();
    if (!video && !soundServerAnswered(disconnected)) return;
    const auto filtered = filterDevices(unfiltered);
    const auto current = video ? currentVideoDevice() : currentAudioDevice();
    const bool reattach = needsReattach(current, filtered, disconnected);
    const bool unchanged = video ? sameObjects(videoCaptureDevices_, filtered) : sameObjects(audioCaptureDevices_, filtered);
    if (!force && !reattach && unchanged) return;
    Log::avFoundationDevicesDiscovered(descriptions(filtered), video);
    if (video)
        publishVideoDevices(engine, filtered);
    else
        publishAudioDevices(engine, filtered);

    // Nothing stored yet counts as an empty selection of this source.
    const auto selection = video ? selectionOf(engine.videoCaptureDevice()) : selectionOf(engine.audioCaptureDevice());
    if (selection.framework != CaptureFramework::avFoundation) return;
    const auto decision = decideReselection({true, selection.uniqueId, current, filtered, unfiltered, disconnected});
    using Action = ReselectionDecision::Action;
    switch (decision.action) {
    case Action::nothing: break;
    case Action::keepCurrent:
        reapplyRecordingFormat(engine, media, mayReapply);
        // The rotation and the rate watch follow the devices the session holds.
        if (video)
            engine.followCaptureRotation(current->uniqueID);
        else
            configuration_->start(current->uniqueID);
        break;
    case Action::applySelection: {
        const std::weak_ptr<AVFRecordingEngine> weakEngine = this->engine();
        postToMain(weakEngine, [weakEngine, media] {
            if (auto e = weakEngine.lock()) applySelectedDevice(*e, media);
        });
        break;
    }
    case Action::applyFirstDevice: selectFirstDevice(engine, media, decision.uniqueId); break;
    case Action::reportRemoved:
        if (video)
            reportVideoRemoved(engine, decision);
        else
            reportAudioRemoved(engine, decision);
        break;
    }
}

bool AVFModel::soundServerAnswered(const std::set<QString>& disconnected) {
    if (environment_.catalog->reachedSoundServer()) {
        soundServerUnreachable_ = false;
        return true;
    }
    // A refused connection says nothing about the sources: nothing is
    // reported removed, and the server is asked again a moment later.
    if (!soundServerUnreachable_) Log::soundServerUnreachable();
    soundServerUnreachable_ = true;
    // The disconnections are looked at once the server answers.
    disconnectedDeviceIds_.insert(disconnected.begin(), disconnected.end());
    scheduleRefresh();
    return false;
}

void AVFModel::publishVideoDevices(AVFRecordingEngine& engine,
                                   const std::vector<std::shared_ptr<const CaptureDevice>>& filtered) {
    std::vector<DiscoveredAVFVideoDevice> devices;
    std::vector<DiscoveredVideoDevice> published;
    for (const auto& device : filtered) {
        auto formats = avfVideoFormats(*device);
        if (formats.empty()) continue;
        std::vector<SourceVideoFormat> offered;
        for (const auto& format : formats)
            offered.push_back({format.resolution, format.frameRateRanges, format.isPreferred});
        published.push_back(DiscoveredVideoDevice::fromAvFoundation(device->uniqueID, device->localizedName, offered,
                                                                    environment_.resolutionName));
        devices.push_back({device, std::move(formats)});
    }
    videoCaptureDevices_ = std::move(devices);
    engine.updateVideoCaptureDevices(CaptureFramework::avFoundation, std::move(published));
}

void AVFModel::publishAudioDevices(AVFRecordingEngine& engine,
                                   const std::vector<std::shared_ptr<const CaptureDevice>>& filtered) {
    std::vector<DiscoveredAVFAudioDevice> devices;
    std::vector<DiscoveredAudioDevice> published;
    for (const auto& device : filtered) {
        auto formats = avfAudioFormats(*device);
        if (formats.empty()) continue;
        std::vector<AudioDeviceFormat> offered;
        for (const auto& format : formats)
            offered.push_back({format.sampleRate, format.bitDepth, format.isPreferredForCodecs});
        published.push_back(DiscoveredAudioDevice::fromAvFoundation(device->uniqueID, device->localizedName,
                                                                    std::move(offered)));
        devices.push_back({device, std::move(formats)});
    }
    audioCaptureDevices_ = std::move(devices);
    engine.updateAudioCaptureDevices(CaptureFramework::avFoundation, std::move(published));
}

void AVFModel::reportVideoRemoved(AVFRecordingEngine& engine, const ReselectionDecision& decision) {
    const std::weak_ptr<AVFRecordingEngine> weakEngine = this->engine();
    engine.markPreviewSourceLost();
    const bool recording = engine.isRecording();
    engine.reportCaptureEvent({NDICaptureEvent::Kind::videoRemoved, {}, decision.uniqueId, recording});
    if (recording) {
        postToMain(weakEngine, [weakEngine] {
            auto e = weakEngine.lock();
            if (!e) return;
            if (auto error = e->stopRecordingAutomatically()) e->reportRecordingStopFailed(*error);
        });
    }
    deselectVideoDevice();
    if (decision.reapply) {
        postToMain(weakEngine, [weakEngine] {
            if (auto e = weakEngine.lock()) applySelectedDevice(*e, MediaType::video);
        });
    }
}

void AVFModel::reportAudioRemoved(AVFRecordingEngine& engine, const ReselectionDecision& decision) {
    const std::weak_ptr<AVFRecordingEngine> weakEngine = this->engine();
    const bool recording = engine.isRecording();
    engine.reportCaptureEvent({NDICaptureEvent::Kind::audioRemoved, {}, decision.uniqueId, recording});
    // A lost microphone does not stop the recording.
    postToMain(weak_from_this(), [this, weakEngine, reapply = decision.reapply] {
        deselectAudioDevice();
        auto e = weakEngine.lock();
        if (!e) return;
        e->resetAudioPreview();
        e->resetAudioFormatSupport();
        if (reapply) applySelectedDevice(*e, MediaType::audio);
    });
}

std::shared_ptr<const CaptureDevice> AVFModel::currentVideoDevice() const { return videoInput_; }
std::shared_ptr<const CaptureDevice> AVFModel::currentAudioDevice() const { return audioInput_; }

bool AVFModel::hasActiveAudioDevice() const { return audioInput_ != nullptr; }

std::optional<RecordingFrameworkDevice> AVFModel::discoveredVideoDevice(const VideoCaptureDevice& selection) const {
    if (selection.framework != CaptureFramework::avFoundation) return std::nullopt;
    if (const auto* entry = findEntry(videoCaptureDevices_, selection.uniqueId))
        return RecordingFrameworkDevice{entry->device};
    return std::nullopt;
}

std::optional<RecordingFrameworkDevice> AVFModel::discoveredAudioDevice(const AudioCaptureDevice& selection) const {
    if (selection.framework != CaptureFramework::avFoundation) return std::nullopt;
    if (const auto* entry = findEntry(audioCaptureDevices_, selection.uniqueId))
        return RecordingFrameworkDevice{entry->device};
    return std::nullopt;
}

void AVFModel::reportSwitch(NDICaptureEvent::Kind kind, const CaptureDevice& device) {
    if (auto e = engine()) e->reportCaptureEvent({kind, device.localizedName, device.uniqueID, false});
}

CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
AVFModel::updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format, bool force) {
    const auto* requested = std::get_if<std::shared_ptr<const CaptureDevice>>(&device.device);
    if (!requested || !*requested) return CaptureDeviceError::invalidFramework;
    const auto& dev = *requested;
    if (!force && videoInput_ == dev) return CaptureDeviceError::deviceAlreadySelected;
    VideoDimensions size = format.resolution;
    if (size.width == 0 && size.height == 0) size = {1280, 720};
    const auto* entry = findEntry(videoCaptureDevices_, dev->uniqueID);
    if (!entry) {
        reportSwitch(NDICaptureEvent::Kind::videoSwitchFailed, *dev);
        return CaptureDeviceError::failedToChangeDevice;
    }
    const auto resolved = resolveCaptureResolution(*entry, size);
    const VideoDimensions resolution = resolved ? resolved->second : VideoDimensions{};
    const auto failed = camera()->configure([&](brellow::CaptureConfiguration& c) {
        return c.setVideoDevice(infoOf(*entry->device));
    });
    if (failed) {
        reportSwitch(NDICaptureEvent::Kind::videoSwitchFailed, *dev);
        return CaptureDeviceError::failedToChangeDevice;
    }
    videoInput_ = entry->device;
    std::optional<VideoFormat> applied;
    if (const auto match = matchingDeviceFormat(*entry, {resolution, format.frameRate})) {
        const auto plan = frameDurations(match->first, match->second);
        std::optional<double> rate;
        if (plan.minimum && plan.minimum->value > 0) rate = double(plan.minimum->timescale) / double(plan.minimum->value);
        brellow::CaptureVideoFormat wanted{match->first.resolution.width, match->first.resolution.height,
                                           match->first.format.mediaSubtype, {}};
        if (camera()->setVideoFormat(wanted, rate)) {
            reportSwitch(NDICaptureEvent::Kind::videoSwitchFailed, *dev);
            return CaptureDeviceError::failedToChangeDevice;
        }
        activeVideoFormat_ = match->first;
        activeFrameDuration_ = plan.minimum;
        applied = VideoFormat{resolution, plan.frameRate};
    }
    reportSwitch(NDICaptureEvent::Kind::videoSwitched, *dev);
    return CaptureVideoDeviceUpdate{RecordingFrameworkDevice{videoInput_}, applied, std::nullopt};
}

CaptureResult<CaptureVideoFormatUpdate, VideoCaptureDeviceFormatError>
AVFModel::applyVideoFormat(const VideoFormat& format) {
    using Code = VideoCaptureDeviceFormatError::Code;
    const auto e = engine();
    if (!e || !videoInput_) return VideoCaptureDeviceFormatError{Code::noDeviceSelected, std::nullopt};
    const auto selection = e->videoCaptureDevice();
    const auto* entry = findEntry(videoCaptureDevices_, selection);
    if (!entry || entry->device != videoInput_)
        return VideoCaptureDeviceFormatError{Code::failedToChangeFormat, std::nullopt};
    const auto resolved = resolveCaptureResolution(*entry, format.resolution);
    const VideoDimensions resolution = resolved ? resolved->second : VideoDimensions{};
    const auto match = matchingDeviceFormat(*entry, {resolution, format.frameRate});
    if (!match) return VideoCaptureDeviceFormatError{Code::failedToChangeFormat, std::nullopt};
    const auto plan = frameDurations(match->first, match->second);
    const bool sameFormat = activeVideoFormat_ && activeVideoFormat_->format.mediaSubtype == match->first.format.mediaSubtype &&
                            activeVideoFormat_->resolution == match->first.resolution;
    if (sameFormat && (!plan.minimum || plan.minimum == activeFrameDuration_))
        return VideoCaptureDeviceFormatError{Code::formatAlreadySelected, VideoFormat{resolution, plan.frameRate}};
    std::optional<double> rate;
    if (plan.minimum && plan.minimum->value > 0) rate = double(plan.minimum->timescale) / double(plan.minimum->value);
    brellow::CaptureVideoFormat wanted{match->first.resolution.width, match->first.resolution.height,
                                       match->first.format.mediaSubtype, {}};
    if (camera()->setVideoFormat(wanted, rate))
        return VideoCaptureDeviceFormatError{Code::failedToChangeFormat, std::nullopt};
    activeVideoFormat_ = match->first;
    if (plan.minimum) activeFrameDuration_ = plan.minimum;
    return CaptureVideoFormatUpdate{RecordingFrameworkDevice{videoInput_}, resolution, plan.frameRate};
}

std::optional<AVFAudioDeviceFormat> AVFModel::chooseAudioFormat(const std::vector<AVFAudioDeviceFormat>& formats,
                                                                const std::optional<AudioFormat>& requested,
                                                                std::optional<double> fallbackSampleRate,
                                                                RecordingAudioCodec codec) {
    auto first = [&](auto&& test) -> std::optional<AVFAudioDeviceFormat> {
        const auto found = std::find_if(formats.begin(), formats.end(), test);
        if (found == formats.end()) return std::nullopt;
        return *found;
    };
    if (requested) {
        if (auto f = first([&](const auto& e) {
                return e.sampleRate.rawValue == requested->sampleRate.rawValue &&
                       e.bitDepth.depth == requested->bitDepth.depth && e.bitDepth.isFloat == requested->bitDepth.isFloat;
            }))
            return f;
        if (auto f = first([&](const auto& e) { return e.sampleRate.rawValue == requested->sampleRate.rawValue; }))
            return f;
    }
    if (fallbackSampleRate &&
        SampleRate::standardRates(codec == RecordingAudioCodec::linearPCM).contains(SampleRate{*fallbackSampleRate})) {
        if (auto f = first([&](const auto& e) { return e.sampleRate.rawValue == *fallbackSampleRate; })) return f;
    }
    return first([&](const auto& e) { return e.isPreferredForCodecs.contains(codec); });
}

CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
AVFModel::updateAudioDevice(const RecordingFrameworkDevice& device, const AudioDeviceRequest& request, bool force) {
    const auto* requested = std::get_if<std::shared_ptr<const CaptureDevice>>(&device.device);
    if (!requested || !*requested) return CaptureDeviceError::invalidFramework;
    const auto& dev = *requested;
    if (!force && audioInput_ == dev) return CaptureDeviceError::deviceAlreadySelected;
    const auto* entry = findEntry(audioCaptureDevices_, dev->uniqueID);
    if (!entry) {
        reportSwitch(NDICaptureEvent::Kind::audioSwitchFailed, *dev);
        return CaptureDeviceError::failedToChangeDevice;
    }
    configuration_->stop();
    const auto chosen = chooseAudioFormat(entry->formats, request.format, std::nullopt, request.codec);
    const auto failed = camera()->configure([&](brellow::CaptureConfiguration& c) -> std::optional<brellow::CaptureFailure> {
        if (auto error = c.setAudioDevice(infoOf(*entry->device))) return error;
        // The sound server converts the source to the chosen format; when it
        // cannot, the source records in its own.
        if (const auto stream = chosen ? streamFormatOf(*chosen) : std::nullopt) (void)c.setAudioFormat(*stream);
        return std::nullopt;
    });
    if (failed) {
        reportSwitch(NDICaptureEvent::Kind::audioSwitchFailed, *dev);
        return CaptureDeviceError::failedToChangeDevice;
    }
    setAudioInput(entry->device);
    activeAudioFormat_ = deliveredFormat(entry->formats, camera()->activeAudioFormat());
    configuration_->start(audioInput_->uniqueID);
    reportSwitch(NDICaptureEvent::Kind::audioSwitched, *dev);
    std::optional<AudioFormat> applied;
    if (activeAudioFormat_) applied = AudioFormat{activeAudioFormat_->sampleRate, activeAudioFormat_->bitDepth};
    return CaptureAudioDeviceUpdate{RecordingFrameworkDevice{audioInput_}, applied, std::nullopt};
}

CaptureResult<CaptureAudioFormatUpdate, AudioCaptureDeviceFormatError>
AVFModel::applyAudioFormat(const std::optional<AudioFormat>& format, const QString&, int,
                           std::optional<double> fallbackSampleRate, RecordingAudioCodec codec) {
    using Code = AudioCaptureDeviceFormatError::Code;
    const auto e = engine();
    if (!e || !audioInput_) return AudioCaptureDeviceFormatError{Code::noDeviceSelected, std::nullopt};
    const auto selection = e->audioCaptureDevice();
    const auto* entry = findEntry(audioCaptureDevices_, selection);
    if (!entry || entry->device != audioInput_)
        return AudioCaptureDeviceFormatError{Code::noDeviceSelected, std::nullopt};
    const auto chosen = chooseAudioFormat(entry->formats, format, fallbackSampleRate, codec);
    if (!chosen) return AudioCaptureDeviceFormatError{Code::failedToChangeFormat, std::nullopt};
    const AudioFormat applied{chosen->sampleRate, chosen->bitDepth};
    if (activeAudioFormat_ && activeAudioFormat_->sampleRate == chosen->sampleRate &&
        activeAudioFormat_->bitDepth == chosen->bitDepth)
        return AudioCaptureDeviceFormatError{Code::formatAlreadySelected, applied};
    const auto stream = streamFormatOf(*chosen);
    if (!stream || camera()->setAudioFormat(*stream))
        return AudioCaptureDeviceFormatError{Code::failedToChangeFormat, std::nullopt};
    activeAudioFormat_ = chosen;
    return CaptureAudioFormatUpdate{RecordingFrameworkDevice{audioInput_}, applied};
}

void AVFModel::audioCodecChanged(RecordingAudioCodec codec) {
    const auto e = engine();
    if (!e) return;
    const auto selection = e->audioCaptureDevice();
    const auto* entry = findEntry(audioCaptureDevices_, selection);
    if (!entry) return;
    const auto rates = SampleRate::standardRates(codec == RecordingAudioCodec::linearPCM);
    if (audioInput_ && activeAudioFormat_ && rates.contains(activeAudioFormat_->sampleRate)) return;
    e->applyDefaultAudioFormat(codec);
}

std::optional<double> AVFModel::clampToDeviceRange(double zoomFactor, const QString& deviceId) const {
    if (!findEntry(videoCaptureDevices_, deviceId)) return std::nullopt;
    return std::clamp(zoomFactor, 1.0, 10.0);
}

void AVFModel::configureVideoCapture() {
    auto weak = weak_from_this();
    camera()->configure([&](brellow::CaptureConfiguration& c) -> std::optional<brellow::CaptureFailure> {
        if (c.videoDataOutput || !c.videoInput) return std::nullopt;
        // A failure leaves the source without an output.
        c.setVideoOutput(
            [weak](brellow::VideoSampleRef sample) {
                if (auto self = weak.lock()) self->handOff(sample);
            },
            environment_.captureQueue);
        return std::nullopt;
    });
}

void AVFModel::configureAudioCapture() {
    auto weak = weak_from_this();
    camera()->configure([&](brellow::CaptureConfiguration& c) -> std::optional<brellow::CaptureFailure> {
        if (c.audioDataOutput || !c.audioInput) return std::nullopt;
        c.setAudioOutput(
            [weak](brellow::AudioSampleRef sample, const std::vector<brellow::CaptureAudioChannel>&) {
                if (auto self = weak.lock()) self->handOff(sample);
            },
            environment_.captureQueue);
        return std::nullopt;
    });
}

void AVFModel::deselectVideoDevice() {
    if (camera_) {
        camera_->configure([](brellow::CaptureConfiguration& c) -> std::optional<brellow::CaptureFailure> {
            c.removeVideoInput();
            c.removeVideoOutput();
            return std::nullopt;
        });
    }
    videoInput_.reset();
    activeVideoFormat_.reset();
    activeFrameDuration_.reset();
}

void AVFModel::deselectAudioDevice() {
    if (camera_) {
        camera_->configure([](brellow::CaptureConfiguration& c) -> std::optional<brellow::CaptureFailure> {
            c.removeAudioInput();
            c.removeAudioOutput();
            return std::nullopt;
        });
    }
    setAudioInput(nullptr);
    activeAudioFormat_.reset();
}

PixelBufferRef AVFModel::intakeBuffer(std::int32_t width, std::int32_t height, PixelFormat format) {
    // A frame is held until it is composited, or, when the compositor draws
    // on it in place, until the encoder has taken it: as many as the
    // renderer's pool would hand out.
    constexpr int kept = 8;
    constexpr int pooled = PixelBufferPoolBackedImageRenderer::allocationThreshold;
    std::shared_ptr<PixelBufferPool> pool;
    {
        const std::lock_guard guard(intakePoolLock_);
        if (!intakePool_ || intakePool_->width() != width || intakePool_->height() != height ||
            intakePool_->format() != format) {
            auto made = PixelBufferPool::make(width, height, format, kept);
            if (!std::holds_alternative<std::shared_ptr<PixelBufferPool>>(made)) return nullptr;
            intakePool_ = std::get<std::shared_ptr<PixelBufferPool>>(std::move(made));
        }
        pool = intakePool_;
    }
    // The copy is the intake's alone, and a frame beyond the pool is made
    // rather than dropped: the compositor may draw on it.
    PixelBufferRef buffer;
    auto taken = pool->makeBuffer(pooled);
    if (auto* pooledBuffer = std::get_if<PixelBufferRef>(&taken)) {
        buffer = std::move(*pooledBuffer);
    } else {
        // Beyond the pool: a buffer of its own, as before there was one.
        buffer = PixelBuffer::make(width, height, format);
    }
    if (buffer) buffer->setDrawableWhenUnshared(true);
    return buffer;
}

namespace {
// A sample whose every plane lies in memory its storage keeps, as a buffer
// over that memory held by the sample; none for a copied one.
PixelBufferRef sharedPicture(const std::shared_ptr<const brellow::VideoSample>& sample, PixelFormat format) {
    if (!sample->storage || sample->planes.empty()) return nullptr;
    std::vector<PixelBuffer::Plane> planes;
    for (const auto& plane : sample->planes) {
        if (!plane.shared || plane.rows <= 0 || plane.sharedSize < plane.stride * (plane.rows - 1) + plane.rowBytes)
            return nullptr;
        planes.push_back({const_cast<std::uint8_t*>(plane.shared), plane.stride, plane.rowBytes, plane.rows});
    }
    return PixelBuffer::wrap(sample->width, sample->height, format, planes, sample);
}
} // namespace

void AVFModel::handOff(const std::shared_ptr<const brellow::VideoSample>& sample) {
    const auto e = engine();
    if (!e) return;
    const auto format = pixelFormatOf(sample->mediaSubType);
    if (sample->hostTimeNanoseconds == 0 || !format) {
        e->recordRejectedFrame();
        return;
    }
    // The synthetic camera's picture is its graph's own, kept by the sample
    // and never drawn on: it is handed on as it is, not copied.
    if (auto shared = sharedPicture(sample, *format)) {
        auto out = std::make_shared<VideoSampleBuffer>();
        out->pixelBuffer = std::move(shared);
        out->presentationTimeStamp = {sample->hostTimeNanoseconds, nanosecondTimescale};
        out->duration = {sample->durationNanoseconds, nanosecondTimescale};
        e->processVideoSampleBuffer(out);
        return;
    }
    std::shared_ptr<PixelBuffer> buffer = intakeBuffer(sample->width, sample->height, *format);
    if (!buffer || buffer->planeCount() != static_cast<int>(sample->planes.size())) {
        e->recordRejectedFrame();
        return;
    }
    for (int p = 0; p < buffer->planeCount(); ++p) {
        const auto& from = sample->planes[static_cast<std::size_t>(p)];
        const auto& to = buffer->plane(p);
        // Bounded by both sides, and by the bytes the sample really holds.
        const std::int64_t rowBytes = std::min({from.rowBytes, to.rowBytes, from.stride});
        std::int64_t rows = std::min(from.rows, to.rows);
        // The last row needs only its own bytes, not a whole stride.
        const std::int64_t size = from.size();
        if (from.stride > 0) rows = size < rowBytes ? 0 : std::min<std::int64_t>(rows, (size - rowBytes) / from.stride + 1);
        for (std::int64_t row = 0; row < rows; ++row)
            std::memcpy(to.data + row * to.stride, from.data() + row * from.stride, static_cast<std::size_t>(rowBytes));
    }
    auto out = std::make_shared<VideoSampleBuffer>();
    out->pixelBuffer = std::move(buffer);
    out->presentationTimeStamp = {sample->hostTimeNanoseconds, nanosecondTimescale};
    out->duration = {sample->durationNanoseconds, nanosecondTimescale};
    e->processVideoSampleBuffer(out);
}

AudioSampleBufferRef audioSampleBufferOf(const brellow::AudioSample& sample) {
    const auto& d = sample.description;
    auto out = std::make_shared<AudioSampleBuffer>();
    AudioStreamBasicDescription format;
    format.sampleRate = d.sampleRate;
    format.formatFlags = d.formatFlags;
    format.bytesPerFrame = d.bytesPerFrame;
    format.channelsPerFrame = d.channelsPerFrame;
    format.bitsPerChannel = d.bitsPerChannel;
    format.bytesPerPacket = d.bytesPerPacket;
    format.framesPerPacket = d.framesPerPacket ? d.framesPerPacket : 1;
    out->format = format;
    out->sampleCount = sample.frameCount;
    std::vector<std::byte> bytes(sample.bytes.size());
    if (!bytes.empty()) std::memcpy(bytes.data(), sample.bytes.data(), bytes.size());
    out->buffers.push_back(std::move(bytes));
    out->channelsPerBuffer.push_back(d.channelsPerFrame);
    AudioSampleTiming timing;
    timing.presentationTimeStamp = {sample.hostTimeNanoseconds, nanosecondTimescale};
    timing.duration = {sample.frameCount, static_cast<std::int32_t>(d.sampleRate)};
    out->timing.push_back(timing);
    return out;
}

void AVFModel::setAudioInput(std::shared_ptr<const CaptureDevice> device) {
    audioInput_ = std::move(device);
    std::lock_guard lock(timecodeLock_);
    audioInputId_ = audioInput_ ? audioInput_->uniqueID : QString();
}

void AVFModel::addTimecodeReader(const QString& uniqueId, std::weak_ptr<AudioCaptureProcessor> reader,
                                 std::shared_ptr<SerialQueue> queue) {
    const auto* identity = reader.lock().get();
    if (!identity || !queue) return;
    std::lock_guard lock(timecodeLock_);
    std::erase_if(timecodeReaders_, [identity](const TimecodeReader& r) { return r.identity == identity; });
    timecodeReaders_.push_back({uniqueId, std::move(reader), identity, std::move(queue)});
}

void AVFModel::removeTimecodeReader(const AudioCaptureProcessor* reader) {
    std::lock_guard lock(timecodeLock_);
    std::erase_if(timecodeReaders_, [reader](const TimecodeReader& r) { return r.identity == reader; });
}

bool AVFModel::recordsAudioOf(const QString& uniqueId) {
    return audioInput_ && audioInput_->uniqueID == uniqueId && camera_ && camera_->isRunning();
}

void AVFModel::handOff(const std::shared_ptr<const brellow::AudioSample>& sample) {
    const auto e = engine();
    const auto buffer = audioSampleBufferOf(*sample);
    if (e) e->processAudioSampleBuffer(buffer);
    std::lock_guard lock(timecodeLock_);
    for (const auto& r : timecodeReaders_) {
        if (r.uniqueId != audioInputId_) continue;
        r.queue->async([reader = r.reader, buffer] {
            if (auto target = reader.lock()) target->receiveAudio(buffer);
        });
    }
}

} // namespace kestrin

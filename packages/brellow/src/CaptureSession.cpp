/*
 * Runs a capture session: opens cameras and microphones, passes their samples to the caller's
 * handlers and reports arrivals, losses and errors as events. Operations on the session's state go
 * through onQueue and so run one at a time. configure pauses delivery, lets a body edit copies of
 * the inputs and outputs, adopts them and resumes. Samples arrive on device threads and are posted
 * to their output's queue; the audio channel list is shared with such a thread and has its own
 * lock. Delivery callbacks hold the output and the event stream, not the session.
 */
#include "brellow/CaptureSession.h"

#include "brellow/CaptureSessionControls.h"

#include "platform/PulseAudioSources.h"
#include "platform/UdevVideoMonitor.h"

#include <cmath>
#include <type_traits>

namespace brellow {

namespace {

CaptureFailure failure(CaptureError error, std::string underlying = {}) { return {error, std::move(underlying)}; }

} // namespace

VideoDeviceConfigurationLock::~VideoDeviceConfigurationLock() { unlock(); }

// Asking again for the camera already held does nothing, so callers can ask before every change.
// For another camera the old lock is given up first, and a null device only releases.
std::optional<std::string> VideoDeviceConfigurationLock::lock(const std::shared_ptr<VideoDevice>& device) {
    if (lockedDevice_ == device)
        return std::nullopt;
    unlock();
    if (!device)
        return std::nullopt;
    if (auto error = device->lockForConfiguration())
        return error;
    lockedDevice_ = device;
    return std::nullopt;
}

void VideoDeviceConfigurationLock::unlock() {
    if (lockedDevice_)
        lockedDevice_->unlockForConfiguration();
    // Clearing the pointer makes a second call, such as the destructor's after an explicit unlock,
    // do nothing.
    lockedDevice_.reset();
}

// Configuration operations (on the session's queue, inside configure).

std::optional<CaptureFailure> CaptureConfiguration::setVideoDevice(const CaptureDeviceInfo& device) {
    // An id that is not found returns before anything is removed, so the current input stays.
    const auto found = CaptureDeviceDiscovery::device(device, MediaType::video, session_->devices_->discovery());
    if (!found)
        return failure(CaptureError::noDeviceFound);
    // From here the old input is gone from the configuration even if opening fails, and configure
    // adopts that too: a failed switch leaves the session without a camera. The old device object
    // lives on until then through the session's own reference.
    removeVideoInput();
    auto opened = session_->devices_->openVideo(*found);
    if (auto* error = std::get_if<std::string>(&opened))
        return failure(CaptureError::deviceConfigurationFailed, *error);
    videoInput = CaptureDeviceInput{std::get<std::shared_ptr<VideoDevice>>(opened), nullptr};
    return std::nullopt;
}

void CaptureConfiguration::removeVideoInput() { videoInput.reset(); }

std::optional<CaptureFailure> CaptureConfiguration::setAudioDevice(const CaptureDeviceInfo& device) {
    const auto found = CaptureDeviceDiscovery::device(device, MediaType::audio, session_->devices_->discovery());
    if (!found)
        return failure(CaptureError::noDeviceFound);
    removeAudioInput();
    auto opened = session_->devices_->openAudio(*found);
    if (auto* error = std::get_if<std::string>(&opened))
        return failure(CaptureError::deviceConfigurationFailed, *error);
    audioInput = CaptureDeviceInput{nullptr, std::get<std::shared_ptr<AudioDevice>>(opened)};
    return std::nullopt;
}

void CaptureConfiguration::removeAudioInput() {
    audioInput.reset();
    // The format was chosen for this input and goes with it. As setAudioDevice comes through here,
    // a body that sets both must set the device first and the format second.
    audioDeliveryFormat.reset();
}

std::optional<CaptureFailure> CaptureConfiguration::setAudioFormat(const CaptureAudioFormat& format) {
    if (!audioInput || !audioInput->audioDevice)
        return failure(CaptureError::noActiveDevice);
    // A device that converts keeps its own hardware format. The choice is remembered so that it
    // can be asked again of a reopened device.
    if (audioInput->audioDevice->setDeliveryFormat(format)) {
        audioDeliveryFormat = format;
        return std::nullopt;
    }
    // Delivery restarts after the configuration, in the device's new format.
    if (!session_->audioFormatProvider_->applyFormat(format, audioInput->audioDevice->info().uniqueID))
        return failure(CaptureError::formatApplicationFailed);
    // The device itself now runs in the format, so there is no conversion to ask for later.
    audioDeliveryFormat.reset();
    return std::nullopt;
}

std::optional<CaptureFailure> CaptureConfiguration::setVideoOutput(std::function<void(VideoSampleRef)> handler,
                                                                   std::shared_ptr<kestrin::SerialQueue> queue) {
    // The old output goes first, so a call refused for an empty handler or a null queue leaves no
    // video output.
    removeVideoOutput();
    if (!handler || !queue)
        return failure(CaptureError::cannotAddOutput);
    videoDataOutput = std::make_shared<VideoDataOutput>();
    videoDataOutput->handler = std::move(handler);
    videoDataOutput->queue = std::move(queue);
    return std::nullopt;
}

void CaptureConfiguration::removeVideoOutput() { videoDataOutput.reset(); }

std::optional<CaptureFailure> CaptureConfiguration::setAudioOutput(
    std::function<void(AudioSampleRef, const std::vector<CaptureAudioChannel>&)> handler,
    std::shared_ptr<kestrin::SerialQueue> queue) {
    removeAudioOutput();
    if (!handler || !queue)
        return failure(CaptureError::cannotAddOutput);
    // The new output starts with its switch on and a fresh channel list; volumes and disabled
    // channels set on the previous one are not carried over.
    audioDataOutput = std::make_shared<AudioDataOutput>();
    audioDataOutput->handler = std::move(handler);
    audioDataOutput->queue = std::move(queue);
    return std::nullopt;
}

void CaptureConfiguration::removeAudioOutput() { audioDataOutput.reset(); }

std::optional<CaptureFailure> CaptureConfiguration::setVideoRotationAngle(double angle) {
    if (!videoDataOutput || !videoInput)
        return failure(CaptureError::noVideoConnection);
    // The angle is compared exactly: 90 passes, while 45, -90 and 360 are refused. Negating a list
    // of allowed values refuses NaN too.
    if (!(angle == 0 || angle == 90 || angle == 180 || angle == 270))
        return failure(CaptureError::rotationAngleNotSupported);
    videoDataOutput->rotationAngle = angle;
    return std::nullopt;
}

// The session.

CaptureSession::CaptureSession(std::shared_ptr<DeviceProvider> devices,
                               std::shared_ptr<const AudioFormatProviding> audioFormats, bool observeDevices)
    : executorQueue_(kestrin::SerialQueue::make("llc.marlo.Brellow.CaptureSession")), devices_(std::move(devices)),
      audioFormatProvider_(std::move(audioFormats)), events_(std::make_shared<CaptureSessionEvents>()) {
    // Without observers the events still carry what deliveries report: runtime errors and cameras
    // lost while streaming.
    if (!observeDevices)
        return;
    // The observers hold only the event stream, never the session.
    soundServer_ = std::make_unique<kestrin::PulseAudioServer>();
    // A result from connect means failure. The session is then built all the same, but sends no
    // microphone arrivals or removals.
    if (!soundServer_->connect()) {
        soundServer_->setSourceHandler([events = events_](kestrin::PulseSourceChange change,
                                                          const kestrin::PulseSourceInfo& source) {
            // A monitor source carries what an output plays, and the system's device list leaves
            // it out as well.
            if (source.isMonitor)
                return;
            // The source name serves as the unique id here as in the system's device list, so
            // setAudioDevice can find the device from an event's info.
            const CaptureDeviceInfo info{source.name, source.description, "", ""};
            if (change == kestrin::PulseSourceChange::added)
                events->yield({CaptureSessionEvent::DeviceConnected{info}});
            else if (change == kestrin::PulseSourceChange::removed)
                events->yield({CaptureSessionEvent::DeviceDisconnected{info}});
        });
    }
    videoMonitor_ = std::make_unique<kestrin::UdevVideoMonitor>();
    videoMonitor_->start([events = events_](const kestrin::VideoDeviceEvent& event) {
        const CaptureDeviceInfo info{event.node.byId.empty() ? event.node.devnode : event.node.byId, "", "", ""};
        if (event.kind == kestrin::VideoDeviceEvent::Kind::added)
            events->yield({CaptureSessionEvent::DeviceConnected{info}});
        else if (event.kind == kestrin::VideoDeviceEvent::Kind::removed)
            events->yield({CaptureSessionEvent::DeviceDisconnected{info}});
    });
}

CaptureSession::~CaptureSession() {
    // Finishing comes first because the stream drops whatever is yielded after it: nothing
    // reported during the teardown is queued, and a reader blocked in next wakes up.
    events_->finish();
    if (videoMonitor_)
        videoMonitor_->stop();
    soundServer_.reset();
    // Waits for operations queued earlier and then stops the devices. Samples already posted to
    // the caller's queues keep their output alive and may still reach the handlers after the
    // session is gone.
    executorQueue_->sync([this] {
        stopDelivery();
        running_ = false;
        videoInput_.reset();
        audioInput_.reset();
        // The lock has its own reference to the camera, so it can be released after the input is
        // cleared.
        videoDeviceLock_.unlock();
    });
}

// Runs the work on the session's queue and waits for it, which is why the lambdas may capture the
// caller's locals by reference. The result travels through an optional because its type need not
// be default-constructible; a result that is itself an optional is nested one deeper. The delivery
// functions, adoptConfiguration and reattachAudioInputOnQueue do not switch queues themselves and
// must be called from such work.
template <typename F>
auto CaptureSession::onQueue(F&& work) {
    using Result = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<Result>) {
        executorQueue_->sync(std::forward<F>(work));
    } else {
        std::optional<Result> result;
        executorQueue_->sync([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

void CaptureSession::start() {
    onQueue([this] {
        if (running_)
            return;
        // The flag stays set even if a device fails to start. start returns nothing, so that
        // failure is seen only as a RuntimeError event.
        running_ = true;
        startDelivery();
    });
}

void CaptureSession::stop() {
    onQueue([this] {
        if (!running_)
            return;
        stopDelivery();
        running_ = false;
    });
}

std::shared_ptr<CaptureStream<CaptureDeviceValues>> CaptureSession::deviceValueUpdates() const {
    auto updates = std::make_shared<CaptureStream<CaptureDeviceValues>>();
    updates->finish();
    return updates;
}

bool CaptureSession::isRunning() {
    return onQueue([this] { return running_; });
}

void CaptureSession::startDelivery() {
    startVideoDelivery();
    startAudioDelivery();
}

void CaptureSession::startVideoDelivery() {
    // Both ends are needed: a camera without an output, or the reverse, starts nothing and sends
    // no error.
    if (videoInput_ && videoInput_->videoDevice && videoDataOutput_) {
        // The sample callback runs on the device's thread and keeps its own reference, so the
        // output outlives its removal from the session for as long as samples are under way.
        auto output = videoDataOutput_;
        // A camera lost while streaming is the device notification's disconnection.
        auto onEnd = [events = events_, info = videoInput_->videoDevice->info()](const DeliveryEnd& end) {
            if (end.disconnected)
                events->yield({CaptureSessionEvent::DeviceDisconnected{info}});
            else
                events->yield({CaptureSessionEvent::RuntimeError{end.error}});
        };
        if (auto error = videoInput_->videoDevice->startDelivery(
                [output](VideoSampleRef sample) {
                    output->queue->async([output, sample = std::move(sample)] { output->handler(sample); });
                },
                std::move(onEnd)))
            events_->yield({CaptureSessionEvent::RuntimeError{*error}});
    }
}

void CaptureSession::startAudioDelivery() {
    if (audioInput_ && audioInput_->audioDevice && audioDataOutput_) {
        auto output = audioDataOutput_;
        // Sizing the list now lets channels be listed and set before the first buffer. Existing
        // entries keep their settings: going from one channel to two keeps the first volume and
        // adds a second channel, enabled at volume 1.
        if (const auto format = audioInput_->audioDevice->format()) {
            std::lock_guard guard(*output->channelLock);
            output->channels->resize(format->channelsPerFrame);
        }
        auto error = audioInput_->audioDevice->startDelivery(
            [output](AudioSampleRef sample) {
                std::vector<CaptureAudioChannel> readings;
                std::vector<ChannelGain> gains;
                bool unity = true;
                {
                    // Measured before the lock is taken, so the session's queue does not wait
                    // while samples are scanned, and before the gains, so a channel at volume 0.5
                    // still reports its unscaled level.
                    const auto levels =
                        channelLevels(sample->description, sample->bytes.data(), sample->bytes.size());
                    std::lock_guard guard(*output->channelLock);
                    // A disabled output drops the whole buffer, and the stored levels stay at the
                    // last ones measured.
                    if (!output->enabled)
                        return;
                    // The buffer decides the channel count, which may differ from the format read
                    // at the start.
                    output->channels->resize(levels.size());
                    for (std::size_t c = 0; c < levels.size(); ++c) {
                        auto& state = (*output->channels)[c];
                        state.levels = levels[c];
                        readings.push_back({levels[c].average, levels[c].peak, state.volume, state.enabled});
                        gains.push_back({state.volume, state.enabled});
                        // Stays true only while every channel is enabled at exactly volume 1. With
                        // volumes 1 and 0.5 the second channel makes it false, and the whole
                        // buffer takes the gain step.
                        unity = unity && state.enabled && state.volume == 1.0f;
                    }
                }
                // The channels' volumes and switches act on the samples themselves.
                if (!unity) {
                    // The sample is shared, so the gains go to a copy and other holders keep their
                    // bytes. At unity the original is passed on uncopied.
                    auto scaled = std::make_shared<AudioSample>(*sample);
                    applyChannelGains(scaled->description, scaled->bytes.data(), scaled->bytes.size(), gains);
                    sample = std::move(scaled);
                }
                output->queue->async([output, sample = std::move(sample), readings = std::move(readings)] {
                    output->handler(sample, readings);
                });
            },
            [events = events_](const std::string& error) { events->yield({CaptureSessionEvent::RuntimeError{error}}); });
        if (error)
            events_->yield({CaptureSessionEvent::RuntimeError{*error}});
    }
}

// Both devices are told to stop whether or not they were delivering, for instance a microphone
// without an output, so a device must accept this call when idle.
void CaptureSession::stopDelivery() {
    if (videoInput_ && videoInput_->videoDevice)
        videoInput_->videoDevice->stopDelivery();
    if (audioInput_ && audioInput_->audioDevice)
        audioInput_->audioDevice->stopDelivery();
}

std::optional<CaptureFailure>
CaptureSession::configure(const std::function<std::optional<CaptureFailure>(CaptureConfiguration&)>& body) {
    return onQueue([&]() -> std::optional<CaptureFailure> {
        // Delivery pauses while inputs and outputs change, as a committed
        // configuration takes effect at once.
        if (running_)
            stopDelivery();
        CaptureConfiguration configuration(*this);
        // The body works on copies of the pointers, so replacing or removing an input or output
        // reaches the session only on adoption. A change inside a shared object, such as an
        // output's rotation angle, is there at once.
        configuration.videoInput = videoInput_;
        configuration.audioInput = audioInput_;
        configuration.videoDataOutput = videoDataOutput_;
        configuration.audioDataOutput = audioDataOutput_;
        configuration.audioDeliveryFormat = audioDeliveryFormat_;
        auto result = body(configuration);
        // Adopted whatever the result: if the body sets a camera and then fails on the microphone,
        // the new camera stays and delivery resumes with it. A body that wants all or nothing has
        // to undo its own changes.
        adoptConfiguration(configuration);
        if (running_)
            startDelivery();
        return result;
    });
}

void CaptureSession::adoptConfiguration(const CaptureConfiguration& configuration) {
    videoInput_ = configuration.videoInput;
    audioInput_ = configuration.audioInput;
    videoDataOutput_ = configuration.videoDataOutput;
    audioDataOutput_ = configuration.audioDataOutput;
    audioDeliveryFormat_ = configuration.audioDeliveryFormat;
    // The lock follows the camera, and the previous one is released. A refusal shows up later in
    // setVideoFormat or setZoom, which ask again and report it.
    if (videoInput_ && videoInput_->videoDevice)
        (void)videoDeviceLock_.lock(videoInput_->videoDevice); // a refused lock is ignored here
    else
        videoDeviceLock_.unlock();
}

std::optional<CaptureVideoFormat> CaptureSession::activeVideoFormat() {
    return onQueue([this]() -> std::optional<CaptureVideoFormat> {
        if (!videoInput_ || !videoInput_->videoDevice)
            return std::nullopt;
        return videoInput_->videoDevice->activeFormat();
    });
}

std::optional<CaptureAudioFormat> CaptureSession::activeAudioFormat() {
    return onQueue([this]() -> std::optional<CaptureAudioFormat> {
        if (!audioInput_ || !audioInput_->audioDevice)
            return std::nullopt;
        const auto description = audioInput_->audioDevice->format();
        // A device that has no format to tell looks the same to the caller as no microphone.
        if (!description)
            return std::nullopt;
        return CaptureAudioFormat::from(*description);
    });
}

std::optional<CaptureDeviceInfo> CaptureSession::activeVideoDevice() {
    return onQueue([this]() -> std::optional<CaptureDeviceInfo> {
        if (!videoInput_ || !videoInput_->videoDevice)
            return std::nullopt;
        return videoInput_->videoDevice->info();
    });
}

std::optional<CaptureDeviceInfo> CaptureSession::activeAudioDevice() {
    return onQueue([this]() -> std::optional<CaptureDeviceInfo> {
        if (!audioInput_ || !audioInput_->audioDevice)
            return std::nullopt;
        return audioInput_->audioDevice->info();
    });
}

std::optional<CaptureFailure> CaptureSession::setAudioEnabled(bool enabled) {
    return onQueue([&]() -> std::optional<CaptureFailure> {
        if (!audioDataOutput_ || !audioInput_)
            return failure(CaptureError::noAudioConnection);
        // The delivery thread reads the switch under this lock. Buffers already posted to the
        // caller's queue are still handled after switching off.
        std::lock_guard guard(*audioDataOutput_->channelLock);
        audioDataOutput_->enabled = enabled;
        return std::nullopt;
    });
}

std::variant<std::vector<CaptureAudioChannel>, CaptureFailure> CaptureSession::audioChannels() {
    return onQueue([&]() -> std::variant<std::vector<CaptureAudioChannel>, CaptureFailure> {
        if (!audioDataOutput_ || !audioInput_)
            return failure(CaptureError::noAudioConnection);
        // The device is asked before the channel lock is taken: its delivery
        // thread takes that lock while holding the device's own.
        const auto format = audioInput_->audioDevice ? audioInput_->audioDevice->format() : std::nullopt;
        std::lock_guard guard(*audioDataOutput_->channelLock);
        // Before any buffer or start the list can be empty; a stereo format then gives two
        // channels at volume 1 and -160 decibels. With no format known the answer is an empty
        // list, not a failure.
        if (audioDataOutput_->channels->empty() && format)
            audioDataOutput_->channels->resize(format->channelsPerFrame);
        std::vector<CaptureAudioChannel> channels;
        for (const auto& state : *audioDataOutput_->channels)
            channels.push_back({state.levels.average, state.levels.peak, state.volume, state.enabled});
        return channels;
    });
}

std::optional<CaptureFailure> CaptureSession::setAudioChannel(int index, float volume, bool enabled) {
    // This also fills an empty channel list, so a volume can be set before the first buffer. It
    // makes its own trip to the queue and must stay outside the work below; another operation may
    // run in between, hence the second check of the output.
    const auto channels = audioChannels();
    if (const auto* error = std::get_if<CaptureFailure>(&channels))
        return *error;
    return onQueue([&]() -> std::optional<CaptureFailure> {
        if (!audioDataOutput_)
            return failure(CaptureError::noAudioConnection);
        std::lock_guard guard(*audioDataOutput_->channelLock);
        auto& states = *audioDataOutput_->channels;
        // With two channels, 0 and 1 pass while 2 and -1 are refused. The sign is tested first
        // because -1 cast to an unsigned size is a huge number.
        if (index < 0 || static_cast<std::size_t>(index) >= states.size())
            return failure(CaptureError::audioChannelNotFound);
        states[static_cast<std::size_t>(index)].volume = volume;
        states[static_cast<std::size_t>(index)].enabled = enabled;
        return std::nullopt;
    });
}

std::optional<CaptureFailure> CaptureSession::setVideoFormat(const CaptureVideoFormat& format) {
    return setVideoFormat(format, std::nullopt);
}

std::optional<CaptureFailure> CaptureSession::setVideoFormat(const CaptureVideoFormat& format,
                                                             std::optional<double> frameRate) {
    return onQueue([&]() -> std::optional<CaptureFailure> {
        if (!videoInput_ || !videoInput_->videoDevice)
            return failure(CaptureError::noActiveDevice);
        auto& device = videoInput_->videoDevice;
        const auto formats = device->formats();
        // Only size and subtype are matched; the caller's rate ranges play no part. A '2vuy'
        // format 1000 pixels wide has rows of 2000 bytes, no multiple of 64, and gives way to a
        // '420v' or '420f' of that size if there is one. At 1280 pixels the rows are 2560 bytes
        // and the format is kept.
        const auto chosen = chooseVideoFormat(formats, format.width, format.height, format.mediaSubType);
        if (!chosen)
            return failure(CaptureError::formatNotFound);
        if (auto error = videoDeviceLock_.lock(device))
            return failure(CaptureError::deviceConfigurationFailed, *error);
        // The camera's own entry is set, and before the rate, since the frame duration is worked
        // out from that entry's ranges: 60 asked of a format that ends at 30 becomes 1/30 of a
        // second. With no rate, or one not above 0, no duration is set here.
        device->setActiveFormat(formats[*chosen]);
        if (frameRate && *frameRate > 0) {
            if (const auto duration = frameDurationForRate(*frameRate, formats[*chosen]))
                device->setFrameDuration(*duration);
        }
        return std::nullopt;
    });
}

std::optional<CaptureFailure> CaptureSession::setZoom(double factor, std::optional<float> rampRate) {
    return onQueue([&]() -> std::optional<CaptureFailure> {
        if (!videoInput_ || !videoInput_->videoDevice)
            return failure(CaptureError::zoomUnavailable);
        auto& device = videoInput_->videoDevice;
        const double minimum = device->minZoomFactor();
        const double maximum = device->maxZoomFactor();
        if (auto error = videoDeviceLock_.lock(device))
            return failure(CaptureError::deviceConfigurationFailed, *error);
        // Held to the camera's range: with 1 to 4, a factor of 0.5 becomes 1 and 6 becomes 4.
        double clamped = factor <= minimum ? minimum : factor;
        if (clamped > maximum)
            clamped = maximum;
        if (rampRate)
            device->rampToZoomFactor(clamped, *rampRate);
        else
            device->setZoomFactor(clamped);
        return std::nullopt;
    });
}

std::optional<CaptureFailure> CaptureSession::setAudioFormat(const CaptureAudioFormat& format) {
    return onQueue([&]() -> std::optional<CaptureFailure> {
        if (!audioInput_ || !audioInput_->audioDevice)
            return failure(CaptureError::noActiveDevice);
        auto& device = audioInput_->audioDevice;
        if (device->setDeliveryFormat(format)) {
            audioDeliveryFormat_ = format;
            // Only the microphone restarts; the camera keeps running.
            if (running_) {
                device->stopDelivery();
                // Starting again reads the device's format anew, so the channel list is resized if
                // the new format has another channel count.
                startAudioDelivery();
            }
            return std::nullopt;
        }
        if (!audioFormatProvider_->applyFormat(format, device->info().uniqueID))
            return failure(CaptureError::formatApplicationFailed);
        audioDeliveryFormat_.reset();
        // Reattaching may replace the input that the reference above points into, so that
        // reference must not be taken for the old device afterwards.
        if (running_)
            reattachAudioInputOnQueue();
        return std::nullopt;
    });
}

void CaptureSession::reattachAudioInput() {
    onQueue([this] { reattachAudioInputOnQueue(); });
}

void CaptureSession::reattachAudioInputOnQueue() {
    if (!audioInput_ || !audioInput_->audioDevice)
        return;
    // The copy keeps the old device alive to the end of the function, also once the new input has
    // taken its place.
    auto old = audioInput_;
    // Stopped before the same microphone is opened again, so that the old and the new device do
    // not both deliver into one output.
    old->audioDevice->stopDelivery();
    auto opened = devices_->openAudio(old->audioDevice->info());
    if (auto* device = std::get_if<std::shared_ptr<AudioDevice>>(&opened)) {
        // The reopened device keeps the format chosen for its deliveries.
        if (audioDeliveryFormat_ && !(*device)->setDeliveryFormat(*audioDeliveryFormat_))
            audioDeliveryFormat_.reset();
        audioInput_ = CaptureDeviceInput{nullptr, *device};
    }
    // Otherwise the old input stays.
    if (running_ && audioDataOutput_)
        startAudioDelivery();
}

} // namespace brellow

#pragma once

#include "brellow/CaptureAudioChannel.h"
#include "brellow/CaptureAudioFormat.h"
#include "brellow/CaptureDeviceControls.h"
#include "brellow/CaptureDevices.h"
#include "brellow/CaptureError.h"
#include "brellow/CaptureSessionControls.h"
#include "brellow/CaptureSessionEvent.h"
#include "brellow/CoreAudioAudioFormatSource.h"

#include "foundation/SerialQueue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrin {
class PulseAudioServer;
class UdevVideoMonitor;
} // namespace kestrin

namespace brellow {

// An input of the session: one opened device.
struct CaptureDeviceInput {
    std::shared_ptr<VideoDevice> videoDevice;
    std::shared_ptr<AudioDevice> audioDevice;
};

// A data output and its delivery: the caller's handler on the caller's queue.
struct VideoDataOutput {
    std::function<void(VideoSampleRef)> handler;
    std::shared_ptr<kestrin::SerialQueue> queue;
    double rotationAngle = 0;
};
struct AudioChannelState {
    float volume = 1;
    bool enabled = true;
    ChannelLevels levels;
};
struct AudioDataOutput {
    std::function<void(AudioSampleRef, const std::vector<CaptureAudioChannel>&)> handler;
    std::shared_ptr<kestrin::SerialQueue> queue;
    bool enabled = true;
    // The connection's channels, shared with the delivery thread.
    std::shared_ptr<std::mutex> channelLock = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<AudioChannelState>> channels = std::make_shared<std::vector<AudioChannelState>>();
};

// Holds the configuration lock of the current camera.
class VideoDeviceConfigurationLock {
public:
    ~VideoDeviceConfigurationLock();
    // The error text when the camera refuses; then nothing is held.
    std::optional<std::string> lock(const std::shared_ptr<VideoDevice>& device);
    void unlock();
    const std::shared_ptr<VideoDevice>& lockedDevice() const { return lockedDevice_; }

private:
    std::shared_ptr<VideoDevice> lockedDevice_;
};

class CaptureSession;

// The inputs and outputs handed to a configure body, written back after.
class CaptureConfiguration {
public:
    std::optional<CaptureFailure> setVideoDevice(const CaptureDeviceInfo& device);
    void removeVideoInput();
    std::optional<CaptureFailure> setAudioDevice(const CaptureDeviceInfo& device);
    void removeAudioInput();
    // The audio input's deliveries in this format: converted by a device that
    // can, else the device itself switched to it.
    std::optional<CaptureFailure> setAudioFormat(const CaptureAudioFormat& format);
    std::optional<CaptureFailure> setVideoOutput(std::function<void(VideoSampleRef)> handler,
                                                 std::shared_ptr<kestrin::SerialQueue> queue);
    void removeVideoOutput();
    std::optional<CaptureFailure>
    setAudioOutput(std::function<void(AudioSampleRef, const std::vector<CaptureAudioChannel>&)> handler,
                   std::shared_ptr<kestrin::SerialQueue> queue);
    void removeAudioOutput();
    // 0, 90, 180 and 270 degrees.
    std::optional<CaptureFailure> setVideoRotationAngle(double angle);

    std::optional<CaptureDeviceInput> videoInput;
    std::optional<CaptureDeviceInput> audioInput;
    std::shared_ptr<VideoDataOutput> videoDataOutput;
    std::shared_ptr<AudioDataOutput> audioDataOutput;
    // The format chosen for the audio input's deliveries; none: its own.
    std::optional<CaptureAudioFormat> audioDeliveryFormat;

private:
    friend class CaptureSession;
    explicit CaptureConfiguration(CaptureSession& session) : session_(&session) {}
    CaptureSession* session_;
};

// The clock a session's samples are stamped on.
enum class SynchronizationClock {
    hostTime, // CLOCK_MONOTONIC, the host clock of the whole program
};

// Cameras and microphones into caller-supplied handlers. Every operation runs
// one at a time on the session's own queue; callers on other threads wait for
// it (never call one from a handler running on that queue's behalf). Samples
// arrive on the queues given to the outputs. Events (devices arriving and
// leaving, runtime errors) can be read from any thread.
class CaptureSession {
public:
    explicit CaptureSession(std::shared_ptr<DeviceProvider> devices = systemDeviceProvider(),
                            std::shared_ptr<const AudioFormatProviding> audioFormats =
                                std::make_shared<CoreAudioAudioFormatSource>(),
                            bool observeDevices = true);
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    void start();
    void stop();
    bool isRunning();
    // Always false: the platform's meaning of this flag is not settled.
    bool isMultitaskingCameraAccessEnabled() const { return false; }
    // The clock the samples' times are read on: every camera picture and
    // microphone buffer is stamped with CLOCK_MONOTONIC.
    SynchronizationClock synchronizationClock() const { return SynchronizationClock::hostTime; }

    std::optional<CaptureVideoFormat> activeVideoFormat();
    // The format the microphone delivers in.
    std::optional<CaptureAudioFormat> activeAudioFormat();
    std::optional<CaptureDeviceInfo> activeVideoDevice();
    std::optional<CaptureDeviceInfo> activeAudioDevice();

    std::optional<CaptureFailure> setAudioEnabled(bool enabled);
    std::variant<std::vector<CaptureAudioChannel>, CaptureFailure> audioChannels();
    std::optional<CaptureFailure> setAudioChannel(int index, float volume, bool enabled);

    // The body's failure after the configuration is committed and adopted.
    std::optional<CaptureFailure> configure(const std::function<std::optional<CaptureFailure>(CaptureConfiguration&)>& body);

    std::optional<CaptureFailure> setVideoFormat(const CaptureVideoFormat& format);
    std::optional<CaptureFailure> setVideoFormat(const CaptureVideoFormat& format, std::optional<double> frameRate);
    // A device that converts delivers in the format from now on (the
    // microphone restarting while running); any other is switched to it and
    // re-attached while running.
    std::optional<CaptureFailure> setAudioFormat(const CaptureAudioFormat& format);
    void reattachAudioInput();
    std::optional<CaptureFailure> setZoom(double factor, std::optional<float> rampRate = std::nullopt);

    std::optional<CaptureExposureCapabilities> exposureCapabilities() const { return std::nullopt; }
    std::optional<CaptureFocusCapabilities> focusCapabilities() const { return std::nullopt; }
    CaptureDeviceValues deviceValues() const { return {}; }
    // No device reports live values here: a stream that is already finished.
    std::shared_ptr<CaptureStream<CaptureDeviceValues>> deviceValueUpdates() const;

    // Shared, so that a reader may outlive the session: its loop then ends.
    const std::shared_ptr<CaptureSessionEvents>& events() const { return events_; }
    const std::shared_ptr<kestrin::SerialQueue>& executorQueue() const { return executorQueue_; }

private:
    friend class CaptureConfiguration;
    template <typename F>
    auto onQueue(F&& work);
    void adoptConfiguration(const CaptureConfiguration& configuration);
    void startDelivery();
    void startVideoDelivery();
    void startAudioDelivery();
    void stopDelivery();
    void reattachAudioInputOnQueue();

    std::shared_ptr<kestrin::SerialQueue> executorQueue_;
    std::shared_ptr<DeviceProvider> devices_;
    std::shared_ptr<const AudioFormatProviding> audioFormatProvider_;
    std::optional<CaptureDeviceInput> videoInput_;
    std::optional<CaptureDeviceInput> audioInput_;
    std::shared_ptr<VideoDataOutput> videoDataOutput_;
    std::shared_ptr<AudioDataOutput> audioDataOutput_;
    std::optional<CaptureAudioFormat> audioDeliveryFormat_;
    VideoDeviceConfigurationLock videoDeviceLock_;
    std::shared_ptr<CaptureSessionEvents> events_;
    bool running_ = false;
    // Device arrival and loss: the sound server's sources and udev's cameras.
    std::unique_ptr<kestrin::PulseAudioServer> soundServer_;
    std::unique_ptr<kestrin::UdevVideoMonitor> videoMonitor_;
};

} // namespace brellow

#pragma once

#include "models/capture/AVFDeviceFormats.h"
#include "models/capture/AVFReselection.h"
#include "models/capture/AudioCaptureProcessor.h"
#include "models/capture/AudioConfiguration.h"
#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureDeviceCatalog.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/capture/ndi/NDIRecordingEngine.h"

#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace brellow {
class CaptureSession;
struct VideoSample;
struct AudioSample;
} // namespace brellow

namespace kestrin {

class Debouncer;
class SerialQueue;

// A session's audio sample as the intake and the timecode readers take it.
AudioSampleBufferRef audioSampleBufferOf(const brellow::AudioSample& sample);

struct DiscoveredAVFAudioDevice {
    std::shared_ptr<const CaptureDevice> device;
    std::vector<AVFAudioDeviceFormat> formats;
};

// What the camera and microphone source needs of the recording engine on top
// of what every attached source needs. Called on the main thread, except
// recordRejectedFrame and the two sample intakes (capture queue).
class AVFRecordingEngine : public NDIRecordingEngine {
public:
    // The recording settings' formats, applied to the selected devices again.
    virtual void applyRecordingVideoFormat() = 0;
    virtual void applyRecordingAudioFormat() = 0;
    virtual void applyDefaultAudioFormat(RecordingAudioCodec codec) = 0;
    // Not recording and the record button stopped.
    virtual bool mayReapplyFormats() const = 0;
    // A new selection of this source's device, applied (not forced).
    virtual void selectVideoCaptureDevice(const VideoCaptureDevice& device) = 0;
    virtual void selectAudioCaptureDevice(const AudioCaptureDevice& device) = 0;
    // Points the capture rotation at the camera the session holds.
    virtual void followCaptureRotation(const QString& cameraId) = 0;
    virtual void recordRejectedFrame() = 0;
};

// The source of the computer's cameras and sound-server inputs, over one
// capture session (the camera object). State lives on the main thread;
// samples arrive on the engine's capture queue and go straight to its intake.
class AVFModel : public RecordingFrameworkModel,
                 public RecordingFrameworkFormat,
                 public RecordingFrameworkZoom,
                 public RecordingFrameworkTorch,
                 public RecordingFrameworkCodec,
                 public RecordingFrameworkInterruption,
                 public std::enable_shared_from_this<AVFModel> {
public:
    struct Environment {
        std::shared_ptr<CaptureDeviceCatalog> catalog;
        std::function<std::shared_ptr<brellow::CaptureSession>()> makeCamera;
        std::shared_ptr<AudioDeviceRates> rates;
        std::shared_ptr<SerialQueue> captureQueue; // where samples are delivered
        std::chrono::milliseconds refreshInterval{500};
        // The display text of a picture size, for the published devices' subtitles.
        ResolutionName resolutionName;
    };

    static std::shared_ptr<AVFModel> make(Environment environment);
    ~AVFModel() override;

    void setRecordingModel(std::weak_ptr<AVFRecordingEngine> engine);
    AudioConfiguration& configuration() { return *configuration_; }

    // One refresh, then the session runs and device changes are followed.
    void start();
    void stop();
    // Stops the session's delivery (the engine's capture stop).
    void forwardToCamera();
    // The camera object, made on first use; replaceCamera drops the old one.
    const std::shared_ptr<brellow::CaptureSession>& camera() const;
    void replaceCamera();

    void refreshCaptureDevices(bool force);
    // Device notices, any thread: each asks for one debounced refresh.
    void deviceConnected();
    void deviceDisconnected(const QString& uniqueId);
    // Reads the session's pending device events and runtime errors and
    // reacts to them (main thread).
    void pollDeviceEvents();

    const std::vector<DiscoveredAVFVideoDevice>& videoCaptureDevices() const { return videoCaptureDevices_; }
    const std::vector<DiscoveredAVFAudioDevice>& audioCaptureDevices() const { return audioCaptureDevices_; }
    const std::set<QString>& disconnectedDeviceIds() const { return disconnectedDeviceIds_; }
    std::int64_t refreshCount() const { return refreshCount_; }

    // RecordingFrameworkModel
    bool enableOnSwitch() const override { return true; }
    bool replaceOnSwitch() const override { return false; }
    bool hasActiveAudioDevice() const override;
    std::optional<RecordingFrameworkDevice> discoveredVideoDevice(const VideoCaptureDevice& selection) const override;
    std::optional<RecordingFrameworkDevice> discoveredAudioDevice(const AudioCaptureDevice& selection) const override;
    // Both are the camera session's clock.
    CaptureClock videoCaptureClock() const override;
    CaptureClock audioCaptureClock() const override;
    CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format, bool force) override;
    CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
    updateAudioDevice(const RecordingFrameworkDevice& device, const AudioDeviceRequest& request, bool force) override;
    void configureVideoCapture() override;
    void configureAudioCapture() override;
    void deselectVideoDevice() override;
    void deselectAudioDevice() override;

    // RecordingFrameworkFormat
    CaptureResult<CaptureVideoFormatUpdate, VideoCaptureDeviceFormatError>
    applyVideoFormat(const VideoFormat& format) override;
    CaptureResult<CaptureAudioFormatUpdate, AudioCaptureDeviceFormatError>
    applyAudioFormat(const std::optional<AudioFormat>& format, const QString& connection, int channelsPerFrame,
                     std::optional<double> fallbackSampleRate, RecordingAudioCodec codec) override;

    // RecordingFrameworkZoom: the range is 1 to 10; no factor reaches a device here.
    std::optional<double> clampToDeviceRange(double zoomFactor, const QString& deviceId) const override;
    void applyZoom(const QString&) override {}
    // RecordingFrameworkTorch: these cameras have no torch.
    void flashForSnapshot() override {}
    void flashForRecordingStart() override {}
    void audioCodecChanged(RecordingAudioCodec codec) override;
    bool isInterrupted() const override { return false; }

    // The first entry chosen by the request, then the rate, the fallback rate
    // (when the codec takes it) and the codec's preferred format.
    static std::optional<AVFAudioDeviceFormat> chooseAudioFormat(const std::vector<AVFAudioDeviceFormat>& formats,
                                                                 const std::optional<AudioFormat>& requested,
                                                                 std::optional<double> fallbackSampleRate,
                                                                 RecordingAudioCodec codec);

    // Timecode readers of the sound the session records: a reader of the
    // source the recording already reads takes its buffers from here, on its
    // own queue, instead of opening the source a second time. Main thread.
    void addTimecodeReader(const QString& uniqueId, std::weak_ptr<AudioCaptureProcessor> reader,
                           std::shared_ptr<SerialQueue> queue);
    void removeTimecodeReader(const AudioCaptureProcessor* reader);
    // Whether the running session records that source.
    bool recordsAudioOf(const QString& uniqueId);

    // The sample hand-off, on the capture queue.
    void handOff(const std::shared_ptr<const brellow::VideoSample>& sample);
    void handOff(const std::shared_ptr<const brellow::AudioSample>& sample);

private:
    explicit AVFModel(Environment environment);
    std::shared_ptr<AVFRecordingEngine> engine() const;
    void scheduleRefresh();
    // A camera or sound source that failed while running: logged and posted.
    void sessionRuntimeError(const std::string& error);
    // One medium's refresh: list, publish, then decide about the selection.
    void refreshDevices(MediaType media, AVFRecordingEngine& engine, bool force, const std::set<QString>& disconnected,
                        bool mayReapply);
    // False (and a refresh scheduled) while the sound server cannot be reached.
    bool soundServerAnswered(const std::set<QString>& disconnected);
    void publishVideoDevices(AVFRecordingEngine& engine, const std::vector<std::shared_ptr<const CaptureDevice>>& filtered);
    void publishAudioDevices(AVFRecordingEngine& engine, const std::vector<std::shared_ptr<const CaptureDevice>>& filtered);
    void reportVideoRemoved(AVFRecordingEngine& engine, const ReselectionDecision& decision);
    void reportAudioRemoved(AVFRecordingEngine& engine, const ReselectionDecision& decision);
    std::shared_ptr<const CaptureDevice> currentVideoDevice() const;
    std::shared_ptr<const CaptureDevice> currentAudioDevice() const;
    // A switch of the camera or microphone, or its failure, to the engine's events.
    void reportSwitch(NDICaptureEvent::Kind kind, const CaptureDevice& device);
    // A buffer for one camera frame: from a pool while the size and format
    // stay, so that a steady picture costs no allocation per frame.
    PixelBufferRef intakeBuffer(std::int32_t width, std::int32_t height, PixelFormat format);

    const Environment environment_;
    std::unique_ptr<AudioConfiguration> configuration_;
    std::unique_ptr<Debouncer> refreshDebouncer_;
    mutable std::shared_ptr<brellow::CaptureSession> camera_;
    std::mutex intakePoolLock_;
    std::shared_ptr<PixelBufferPool> intakePool_;
    std::vector<DiscoveredAVFVideoDevice> videoCaptureDevices_;
    std::vector<DiscoveredAVFAudioDevice> audioCaptureDevices_;
    std::set<QString> disconnectedDeviceIds_;
    // The last refresh could not list the sound server's sources.
    bool soundServerUnreachable_ = false;
    // The devices the session's inputs were made from.
    std::shared_ptr<const CaptureDevice> videoInput_;
    std::shared_ptr<const CaptureDevice> audioInput_;
    std::optional<AVFVideoDeviceFormat> activeVideoFormat_;
    std::optional<MediaTime> activeFrameDuration_;
    std::optional<AVFAudioDeviceFormat> activeAudioFormat_;
    bool started_ = false;
    std::int64_t refreshCount_ = 0;
    // Device events reach pollDeviceEvents as they are yielded, while started.
    void watchDeviceEvents(bool watching);

    void setAudioInput(std::shared_ptr<const CaptureDevice> device);
    struct TimecodeReader {
        QString uniqueId;
        std::weak_ptr<AudioCaptureProcessor> reader;
        const AudioCaptureProcessor* identity = nullptr;
        std::shared_ptr<SerialQueue> queue;
    };
    // Read on the capture queue as well.
    std::mutex timecodeLock_;
    std::vector<TimecodeReader> timecodeReaders_;
    QString audioInputId_; // of audioInput_, for the capture queue
    mutable std::mutex engineLock_;
    std::weak_ptr<AVFRecordingEngine> engine_;
};

} // namespace kestrin

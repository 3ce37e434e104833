#pragma once

#include "models/capture/AudioPreview.h"
#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureControl.h"
#include "models/capture/PixelBuffer.h"
#include "models/capture/VideoSampleBuffer.h"
#include "models/layout/widgets/CompositionLayer.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/Recording.h"
#include "models/recording/RecordingEvent.h"
#include "models/recording/RecordingModelState.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrin {

class ConnectionHandler;
class DeviceSettings;
class RecordingAudioSteps;
class RecordingFrameAnalyzer;
class RecordingFrameworkModel;
class RecordingIntake;
class RecordingViewModel;
class RepeatingTimer;
class Storage;
struct RecordingSharedState;

// The recording engine's model, one per process, owned by the coordinator.
// Only what the device settings, the capture configurations and the storage
// monitor call on it is here; the engine fills in the bodies. Each camera
// control reaches the capture framework of the current camera and does
// nothing when that framework lacks the control; with no framework running
// yet, none has it. Called on the main thread unless noted.
class RecordingModel : public QObject, public CaptureControl {
    Q_OBJECT
public:
    explicit RecordingModel(QObject* parent = nullptr);
    // Starts from the record: its two state records, the selected devices
    // and the selected resolution; the view model starts from the same.
    explicit RecordingModel(const RecordingModelConfig& config, QObject* parent = nullptr);
    ~RecordingModel() override;

    // The recording screen's state; one for the model's whole life.
    RecordingViewModel& view() const { return *view_; }

    // The per-computer settings the storage monitor reads; none in tests.
    DeviceSettings* deviceSettings() const;
    void setDeviceSettings(DeviceSettings* settings);

    // The storage monitor; created for the model by its owner.
    Storage* storage() const { return storage_.get(); }
    void setStorage(std::shared_ptr<Storage> storage) { storage_ = std::move(storage); }
    // Asks the storage monitor for a new recording-time estimate.
    void refreshRecordingTimeEstimate() override;
    void setUserAudioOffset(std::optional<double> offset) override;

    CaptureDeviceLiveValues& liveValues() override { return liveValues_; }

    // Whoever reads or changes the state holds stateLock() for that read or
    // read-modify-write only; state() is valid only while it is held.
    std::mutex& stateLock() const;
    RecordingModelState& state();
    const RecordingModelState& state() const;
    // Locks, changes, unlocks, then tells observers (stateChanged) when the
    // record changed. The change runs under the lock, so concurrent changes of
    // different fields are never lost; it must not call out of the model.
    void modifyState(const std::function<void(RecordingModelState&)>& change);
    // Replaces the whole record the same way.
    void setState(const RecordingModelState& state);
    // A copy taken under the lock.
    RecordingModelState stateSnapshot() const;
    RecordingModelInternalState internalStateSnapshot() const;
    // The same for the internal record, its lock and internalStateChanged.
    void modifyInternalState(const std::function<void(RecordingModelInternalState&)>& change);
    void setInternalState(const RecordingModelInternalState& state);

    // ---- Lifecycle (main thread) ----
    enum class Status { uninitialized, initializing, initialized, deinitializing };
    Status status() const { return status_; }
    // Brings capture up: from uninitialized after a one-second settling wait,
    // from initialized at once. A stop during the wait is honoured.
    void start();
    // Stops a running recording as an interruption and reports capture stopped.
    void stop();
    // Releases capture before sleep or quit.
    void stopCapture();
    bool isRunning() const { return running_; }
    // The capture sources the lifecycle starts; owned elsewhere.
    void addCaptureSource(RecordingFrameworkModel* source);
    // Settling wait of start(); shorter in tests.
    void setStartupDelay(std::chrono::milliseconds delay) { startupDelay_ = delay; }

    // ---- The intake: sources call these on videoCaptureQueue() ----
    void processVideoFrame(const PixelBufferRef& frame, const MediaTime& presentationTime);
    void processAudioBuffer(const AudioSampleBufferRef& buffer);
    void processSampleBuffer(const VideoSampleBufferRef& buffer);
    void processSampleBuffer(const AudioSampleBufferRef& buffer) { processAudioBuffer(buffer); }
    // Where widget handlers hand their layers; the coordinator gives it to
    // the composition model.
    std::shared_ptr<CompositionLayerSink> compositionLayerSink() const;
    RecordingIntake& intake() const { return *intake_; }
    RecordingFrameAnalyzer& frameAnalyzer() const { return *frameAnalyzer_; }

    // ---- Recording (main thread) ----
    const Recording& recordingSettings() const { return recording_; }
    void setRecordingSettings(const Recording& recording);
    // The rate the active video format claims, as a fraction; none when unknown.
    void setActiveVideoFrameRate(std::optional<std::pair<int, int>> rate) { activeFrameRate_ = rate; }
    // A folder to use when the device settings name none and there is no
    // Desktop; none by default.
    void setFallbackRecordingFolder(std::optional<QString> folder) { fallbackFolder_ = std::move(folder); }

    RecordButtonState recordButtonState() const;
    // Starts a recording when none runs, else stops it.
    void toggleRecording(RecordActionSource source, std::function<void()> done = {});
    void stopRecording(const RecordingStopReason& reason, bool fromInterruption, std::function<void()> done = {});
    // The one road of every start and stop; done runs once it has completed.
    void performStartStop(const RecordingStopReason& reason, std::function<void()> done = {});
    // The running recording's writer; none when none runs.
    std::shared_ptr<MovieWriter> movieWriter() const { return movieWriter_; }
    // The last finished recording's file.
    const QString& lastRecordingPath() const { return lastRecordingPath_; }
    // HH:MM:SS of the running recording; empty when none ran.
    QString recordingTimerText() const;
    const std::optional<QImage>& previewImage() const;
    // Called through the writer's failure report, on the main thread.
    void handleWriterFailure(const QString& error, const std::shared_ptr<MovieWriter>& writer);
    void reportRecordingEvent(const RecordingEvent& event);

    // Capture switches; the change* calls apply at once and write the device
    // with the applied options back into the device settings.
    void scheduleVideoCaptureDeviceChange(const VideoCaptureDevice& device) override;
    void changeVideoCaptureDevice(const QString& options) override;
    void scheduleAudioCaptureDeviceChange(const AudioCaptureDevice& device) override;
    void changeAudioCaptureDevice(const QString& connection) override;
    void changeAudioCaptureDeviceOptions(int channelsPerFrame) override;

    // Camera controls.
    void applyZoom() override;
    void updateCaptureOrientation(int orientation) override;
    void setExposureTargetBias(float bias) override;
    void setExposureMode(CaptureDeviceExposure::Mode mode) override;
    void setShutterDuration(float seconds) override;
    void setISO(float iso) override;
    void setShutterDurationAndISO(float seconds, float iso) override;
    void setFocusMode(CaptureDeviceFocus::Mode mode) override;
    void setLensPosition(float position) override;
    void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) override;
    void setWhiteBalanceTemperatureAndTint(float temperature, float tint) override;
    std::optional<CaptureDeviceFocus> focusCapabilities() const override;
    std::optional<CaptureDeviceExposure> exposureCapabilities() const override;
    std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities() const override;

    // Stops a running recording because too little space is left (the free
    // space as text); does nothing when no recording runs.
    virtual void stopForLowStorage(const QString& freeSpace);

    // ---- Audio channel settings and the audio buffer steps ----
    // The operator's per-device channel choices (stored in the device
    // settings' audio configuration) and the live rendering the intake applies
    // to every audio buffer. Main thread; without device settings the getters
    // answer empty lists and the setters change nothing.
    RecordingAudioSteps& audioSteps() const { return *audioSteps_; }
    AudioPreview& audioPreview() const { return *audioPreview_; }
    // The source the audio comes from, as the engine applied it.
    const AudioCaptureDevice& audioCaptureDevice() const { return audioCaptureDevice_; }
    void setAudioCaptureDevice(const AudioCaptureDevice& device);
    bool didObserveAudioChannels() const { return didObserveAudioChannels_; }
    void setDidObserveAudioChannels(bool observed);
    std::vector<QString> audioChannelNames() const;
    std::optional<QString> setAudioChannelName(std::int64_t index, const QString& name);
    std::vector<int> audioChannelOrder() const;
    void setAudioChannelOrder(const std::vector<int>& order);
    void setAudioChannelLevel(std::int64_t index, float level);
    std::optional<CaptureDeviceAudioChannel> storeAudioChannelLevel(std::int64_t index, float level);
    // Does not rebuild the rendering; callers rebuild afterwards.
    std::optional<CaptureDeviceAudioChannel> setAudioChannelEnabled(std::int64_t index, bool enabled);
    void rebuildAudioChannelRendering();
    void updateDeliveredAudioChannelCount(int count);
    void applyAudioCodec(RecordingAudioCodec codec);
    // What the intake found in a newly analysed audio format.
    void observeAudioInputFormat(int channels, double sampleRate, int bits, bool isFloat,
                                 const std::optional<QString>& layout);

    // ---- Timecode audio tap ----
    // The LTC handlers that read timecode from capture audio. Main thread.
    struct AudioTimecodeObserver {
        std::shared_ptr<ConnectionHandler> handler;
        AudioCaptureDevice device;
        int channel = 1; // counted from 1
        // The same observer: the same handler identity, device and channel.
        friend bool operator==(const AudioTimecodeObserver& a, const AudioTimecodeObserver& b);
    };
    const std::vector<AudioTimecodeObserver>& audioTimecodeObservers() const { return audioTimecodeObservers_; }
    // An equal list is kept silently; a new one notifies and re-marks the preview's timecode channels.
    void setAudioTimecodeObservers(std::vector<AudioTimecodeObserver> observers);
    // A handler's registration replaces its entry in place, else appends.
    void registerAudioTimecodeObserver(AudioTimecodeObserver observer);
    void removeAudioTimecodeObservers(const QUuid& handlerId);
    AudioPreview::TimecodeMap timecodeChannelMap() const;
    void updateAudioTimecodeObservers(const AudioCaptureDevice& device);
    void changeTimecodeAudioDevice(const AudioCaptureDevice& device, const QString& connection);
    void changeTimecodeAudioDeviceOptions(const AudioCaptureDevice& device, int channelsPerFrame);

    // ---- Mirroring into the recording screen (main thread) ----
    // Each setter stores the model's own value and brings the view model up
    // to date when it changed.
    const VideoCaptureDevice& videoCaptureDevice() const { return videoCaptureDevice_; }
    void setVideoCaptureDevice(const VideoCaptureDevice& device);
    const std::optional<Resolution>& activeVideoCaptureResolution() const { return activeVideoCaptureResolution_; }
    void setActiveVideoCaptureResolution(std::optional<Resolution> resolution);
    const std::optional<FrameRate>& activeVideoCaptureFrameRate() const { return activeVideoCaptureFrameRate_; }
    void setActiveVideoCaptureFrameRate(std::optional<FrameRate> rate);
    const std::optional<SampleRate>& activeAudioCaptureDeviceSampleRate() const {
        return activeAudioCaptureDeviceSampleRate_;
    }
    void setActiveAudioCaptureDeviceSampleRate(std::optional<SampleRate> rate);
    const std::optional<BitDepth>& activeAudioCaptureDeviceBitDepth() const { return activeAudioCaptureDeviceBitDepth_; }
    void setActiveAudioCaptureDeviceBitDepth(std::optional<BitDepth> depth);
    // Image orientation of the capture (1 up ... 8 left); 5 to 8 turn the
    // delivered resolution a quarter.
    int captureDeviceCaptureOrientation() const { return captureDeviceCaptureOrientation_; }
    void setCaptureDeviceCaptureOrientation(int orientation) { captureDeviceCaptureOrientation_ = orientation; }
    // Any thread: the channel count seen in a device's audio reaches the
    // view model on the main thread.
    void observeAudioChannelCount(std::optional<std::int64_t> count, const AudioCaptureDevice& device);
    // After a recording ended: no start time, no elapsed-time text.
    void resetRecordingTimer();

Q_SIGNALS:
    void stateChanged();
    void internalStateChanged();
    void statusChanged();
    void recordButtonStateChanged();
    void recordingEventReported(const kestrin::RecordingEvent& event);
    void recordingTimerTextChanged();
    void previewImageChanged();
    void activeVideoResolutionChanged(int width, int height);
    // Audio channel settings and the timecode audio tap.
    void audioCaptureDeviceChanged();
    void didObserveAudioChannelsChanged();
    void audioTimecodeObserversChanged();

private:
    void startCapture();
    void startRecordingNow(RecordActionSource source, std::function<void()> done);
    void stopRecordingNow(const RecordingStopReason& reason, std::function<void()> done);
    void finishRecording(const std::shared_ptr<MovieWriter>& writer, const RecordingStopReason& reason,
                         const MovieWriter::StopOutcome& outcome, std::function<void()> done);
    void setRecordButtonState(RecordButtonState state);
    std::optional<QString> recordingFolder() const;
    std::optional<MovieWriterSettings> writerSettings(RecordActionSource source);
    void handleInputFormatChange();
    void startHeartbeat();
    void stopHeartbeat();

    QPointer<DeviceSettings> deviceSettings_;
    std::shared_ptr<Storage> storage_;
    CaptureDeviceLiveValues liveValues_;
    std::shared_ptr<RecordingSharedState> shared_;
    // Guards the posts of other threads: dropped once the model is gone.
    std::shared_ptr<int> alive_;
    std::shared_ptr<RecordingFrameAnalyzer> frameAnalyzer_;
    std::shared_ptr<RecordingIntake> intake_;

    Status status_ = Status::uninitialized;
    // Bumped by stop(), so that a start still settling knows it was called off.
    std::uint64_t stopGeneration_ = 0;
    bool running_ = false;
    std::chrono::milliseconds startupDelay_{1000};
    std::vector<RecordingFrameworkModel*> sources_;

    Recording recording_;
    std::optional<std::pair<int, int>> activeFrameRate_;
    std::optional<QString> fallbackFolder_;
    // The main thread's own reference to the running writer; the intake holds
    // the capture side's, handed over under its lock.
    std::shared_ptr<MovieWriter> movieWriter_;
    bool needsRestartAfterWriterFailure_ = false;
    // The intake's drop count when the running recording started.
    std::int64_t intakeDropsAtStart_ = 0;
    QString lastRecordingPath_;
    std::shared_ptr<std::atomic<std::int64_t>> heartbeatStart_;
    std::shared_ptr<RepeatingTimer> heartbeat_;

    // ---- Audio channel settings, audio steps and the timecode audio tap ----
    void makeAudioSteps();
    std::shared_ptr<AudioPreview> audioPreview_;
    std::shared_ptr<RecordingAudioSteps> audioSteps_;
    bool didObserveAudioChannels_ = false;
    bool didLogUnavailableAudioChannels_ = false;
    std::vector<AudioTimecodeObserver> audioTimecodeObservers_;

    // ---- Mirroring into the recording screen ----
    RecordingViewModel* view_;
    VideoCaptureDevice videoCaptureDevice_;
    AudioCaptureDevice audioCaptureDevice_;
    std::optional<Resolution> activeVideoCaptureResolution_;
    std::optional<FrameRate> activeVideoCaptureFrameRate_;
    std::optional<SampleRate> activeAudioCaptureDeviceSampleRate_;
    std::optional<BitDepth> activeAudioCaptureDeviceBitDepth_;
    int captureDeviceCaptureOrientation_ = 1;
};

} // namespace kestrin

#pragma once

#include "models/capture/AudioPreview.h"
#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/CaptureFramework.h"
#include "models/capture/VideoFormat.h"
#include "models/capture/PixelBuffer.h"
#include "models/capture/VideoSampleBuffer.h"
#include "models/layout/widgets/CompositionLayer.h"
#include "models/network/cuephoto/CuePhotoTags.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/PreRecordChecks.h"
#include "models/recording/Recording.h"
#include "models/recording/RecordingAudioChannels.h"
#include "models/recording/RecordingDeviceApplication.h"
#include "models/recording/RecordingEvent.h"
#include "models/recording/RecordingError.h"
#include "models/recording/RecordingModelState.h"
#include "models/recording/RecordingPreview.h"
#include "models/recording/RecordingScreenMirror.h"
#include "models/recording/RecordingSnapshots.h"
#include "models/recording/RecordingTimecodeTap.h"
#include "models/recording/RecordingWriterStart.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <map>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrin {

class CameraPreview;
struct CaptureEvent;
class DeviceSettings;
class RecordingFrameAnalyzer;
class RecordingFrameworkModel;
class RecordingIntake;
class RecordingViewModel;
class RepeatingTimer;
class Storage;
struct RecordingSharedState;

// The Desktop, made when it is missing; none when there is none and it cannot be made.
std::optional<QString> desktopFolder();

// The recording engine's model, one per process, owned by the coordinator.
// It keeps the lifecycle, the start and stop of recordings and the state
// records, and owns its parts (the device application, the audio channels,
// the timecode tap, the stills, the writer start, the screen mirror, the
// preview status), each saying in its own header which thread it runs on.
// Called on the main thread unless noted.
class RecordingModel : public QObject {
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
    // Asks the storage monitor for a new recording-time estimate.
    void refreshRecordingTimeEstimate();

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
    std::chrono::milliseconds startupDelay() const { return startupDelay_; }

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

    RecordButtonState recordButtonState() const;
    // Starts a recording when none runs, else stops it.
    void toggleRecording(RecordActionSource source, std::function<void()> done = {});
    void stopRecording(const RecordingStopReason& reason, bool fromInterruption, std::function<void()> done = {});
    // Starts again a recording an interruption stopped, unless one runs already.
    void resumeRecordingIfNeeded(std::function<void()> done = {});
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
    // How long a recording must have run before a failed file is replaced by
    // a new recording; shorter in tests.
    void setMinimumRunBeforeRestart(std::chrono::milliseconds run) { minimumRunBeforeRestart_ = run; }
    void reportRecordingEvent(const RecordingEvent& event);
    // Any thread: the event's log line, and its entry in the installed event log.
    static void reportCaptureEvent(const CaptureEvent& event);

    // ---- Device and format application ----
    RecordingDeviceApplication& deviceApplication() const { return *deviceApplication_; }

    // Stops a running recording because too little space is left (the free
    // space as text); does nothing when no recording runs.
    virtual void stopForLowStorage(const QString& freeSpace);

    // ---- Snapshots and cue photos ----
    RecordingSnapshots& snapshots() const { return *snapshots_; }
    // ---- Camera preview status ----
    RecordingPreview& preview() const { return *preview_; }

    // ---- Audio channel settings, the audio buffer steps and their preview ----
    RecordingAudioChannels& audioChannels() const { return *audioChannels_; }

    // ---- Timecode audio tap ----
    RecordingTimecodeTap& timecodeTap() const { return *timecodeTap_; }

    // ---- Movie writer start and pre-record checks ----
    RecordingWriterStart& writerStart() const { return *writerStart_; }

    // ---- Mirroring into the recording screen ----
    RecordingScreenMirror& screenMirror() const { return *screenMirror_; }
    // After a recording ended: no start time, no elapsed-time text.
    void resetRecordingTimer();

Q_SIGNALS:
    void stateChanged();
    void internalStateChanged();
    void statusChanged();
    void recordButtonStateChanged();
    void recordingEventReported(const kestrin::RecordingEvent& event);
    // The operator must be told at once, in the main window's alert: a
    // recording stopped for low storage or a failed file (and whether a new
    // recording replaced it).
    void alertRequested(const kestrin::LocalizedStringResource& title, const kestrin::LocalizedStringResource& message);
    void recordingTimerTextChanged();
    void previewImageChanged();
    // The resolution of the frames delivered, oriented, changed its presence or its dimensions.
    void activeVideoResolutionChanged(std::optional<kestrin::Resolution> resolution);

private:
    void startCapture();
    void startRecordingNow(RecordActionSource source, std::function<void()> done);
    void stopRecordingNow(const RecordingStopReason& reason, std::function<void()> done);
    void finishRecording(const std::shared_ptr<MovieWriter>& writer, const RecordingStopReason& reason,
                         const MovieWriter::StopOutcome& outcome, std::function<void()> done);
    // The end of a stop, once the finished file's sound has been looked at.
    void completeStop(std::function<void()> done);
    void setRecordButtonState(RecordButtonState state);
    std::optional<QString> recordingFolder() const;
    void handleInputFormatChange();
    void startHeartbeat();
    void stopHeartbeat();
    void alertWriterStopped(bool restarted);
    std::int64_t droppedFramesThisRecording(const MovieWriter& writer) const;
    std::chrono::milliseconds minimumRunBeforeRestart_{std::chrono::seconds(30)};
    bool reportedDropsThisRecording_ = false;
    // ---- Movie writer start ----
    friend class RecordingWriterStart;
    std::unique_ptr<RecordingWriterStart> writerStart_;

    QPointer<DeviceSettings> deviceSettings_;
    std::shared_ptr<Storage> storage_;
    std::shared_ptr<RecordingSharedState> shared_;
    // Guards the posts of other threads: dropped once the model is gone.
    std::shared_ptr<int> alive_;
    std::shared_ptr<RecordingFrameAnalyzer> frameAnalyzer_;
    std::shared_ptr<RecordingIntake> intake_;

    Status status_ = Status::uninitialized;
    // Bumped by stop(), so that a start still settling knows it was called
    // off; a start during the wait takes the new value and so asks again.
    bool running_ = false;
    std::chrono::milliseconds startupDelay_{1000};
    std::vector<RecordingFrameworkModel*> sources_;

    Recording recording_;
    std::optional<std::pair<int, int>> activeFrameRate_;
    // The main thread's own reference to the running writer; the intake holds
    // the capture side's, handed over under its lock.
    std::shared_ptr<MovieWriter> movieWriter_;
    bool needsRestartAfterWriterFailure_ = false;
    // The intake's drop count when the running recording started.
    std::int64_t intakeDropsAtStart_ = 0;
    QString lastRecordingPath_;
    std::shared_ptr<std::atomic<std::int64_t>> heartbeatStart_;
    std::shared_ptr<RepeatingTimer> heartbeat_;

    // ---- Snapshots and cue photos ----
    std::unique_ptr<RecordingSnapshots> snapshots_;

    // ---- Audio channel settings and the timecode audio tap ----
    friend class RecordingAudioChannels;
    std::unique_ptr<RecordingAudioChannels> audioChannels_;
    friend class RecordingTimecodeTap;
    std::unique_ptr<RecordingTimecodeTap> timecodeTap_;

    // ---- Mirroring into the recording screen ----
    RecordingViewModel* view_;
    friend class RecordingScreenMirror;
    std::unique_ptr<RecordingScreenMirror> screenMirror_;
    // ---- Device and format application ----
    friend class RecordingDeviceApplication;
    std::unique_ptr<RecordingDeviceApplication> deviceApplication_;

    // ---- Camera preview status ----
    friend class RecordingPreview;
    std::unique_ptr<RecordingPreview> preview_;
};

} // namespace kestrin

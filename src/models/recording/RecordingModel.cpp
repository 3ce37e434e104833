#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingTexts.h"

#include "foundation/EventStore.h"
#include "foundation/Formatters.h"
#include "foundation/MainQueue.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/capture/CaptureDeviceRotation.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingAudioSteps.h"
#include "models/recording/RecordingFrameAnalyzer.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingLog.h"
#include "models/recording/RecordingSettingsStore.h"
#include "models/recording/RecordingViewModel.h"
#include "models/recording/Storage.h"

#include <fmt/format.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

#include <cmath>

namespace kestrin {

namespace {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

RecordingModel::RecordingModel(QObject* parent) : RecordingModel(RecordingModelConfig{}, parent) {}

RecordingModel::RecordingModel(const RecordingModelConfig& config, QObject* parent)
    : QObject(parent), storage_(Storage::make()), shared_(std::make_shared<RecordingSharedState>()),
      alive_(std::make_shared<int>(0)), frameAnalyzer_(new RecordingFrameAnalyzer(6, 600),
                                                       [](RecordingFrameAnalyzer* analyzer) {
                                                           // It lives on the main thread; the last holder may be the
                                                           // capture queue.
                                                           analyzer->deleteLater();
                                                       }),
      view_(new RecordingViewModel(config, this)) {
    screenMirror_ = std::make_unique<RecordingScreenMirror>(*this, config);
    deviceApplication_ = std::make_unique<RecordingDeviceApplication>(*this);
    preview_ = std::make_unique<RecordingPreview>(*this);
    timecodeTap_ = std::make_unique<RecordingTimecodeTap>(*this);
    snapshots_ = std::make_unique<RecordingSnapshots>(*this);
    writerStart_ = std::make_unique<RecordingWriterStart>(*this);
    shared_->state = config.state;
    shared_->internalState = config.internalState;
    // The screen's state stands for the model's own: existing observers keep their signals.
    connect(view_, &RecordingViewModel::recordingButtonStateChanged, this, &RecordingModel::recordButtonStateChanged);
    connect(&view_->recordingTimer(), &RecordingTimer::currentTimeChanged, this,
            &RecordingModel::recordingTimerTextChanged);
    connect(&view_->cameraPreview(), &CameraPreview::imageChanged, this, &RecordingModel::previewImageChanged);
    storage_->setRecordingModel(this);
    RecordingIntakeEvents events;
    events.frameSizeChanged = [this](std::int32_t width, std::int32_t height, std::int32_t orientedWidth,
                                     std::int32_t orientedHeight) {
        // The show keeps the size the frames arrive in; the recording and the
        // compositions take the picture as it is recorded, turned.
        if (auto* store = deviceApplication_->recordingSettingsStore()) store->adoptResolution({width, height});
        screenMirror_->setActiveVideoCaptureResolution(Resolution(orientedWidth, orientedHeight));
    };
    events.compositedFrame = [this](QImage image, PixelBufferRef frame) {
        preview_->showCompositedFrame(std::move(image), std::move(frame));
    };
    events.previewCleared = [this] { preview_->clearPreviewImages(); };
    events.inputFormatChanged = [this] { handleInputFormatChange(); };
    // Audio channel settings: the observed format sets the delivered channels.
    events.audioFormatObserved = [this](double rate, std::uint32_t channels, std::uint32_t bits, bool isFloat,
                                        const std::optional<std::string>& layout) {
        audioChannels_->observeAudioInputFormat(
            static_cast<int>(channels), rate, static_cast<int>(bits), isFloat,
            layout ? std::optional<QString>(QString::fromStdString(*layout)) : std::nullopt);
        refreshRecordingTimeEstimate();
    };
    intake_ = RecordingIntake::make(shared_, frameAnalyzer_, std::move(events), alive_);
    intake_->setOrientations(deviceApplication_->orientations());
    audioChannels_ = std::make_unique<RecordingAudioChannels>(*this);
    intake_->setOutputPixelFormat(writerPixelFormat(recording_.videoCodec));
}

RecordingModel::~RecordingModel() {
    preview_->stopPreviewWatch();
    stopHeartbeat();
    alive_.reset();
    if (auto writer = intake_->clearMovieWriter()) writer->disableFailureReports();
    if (movieWriter_) {
        // Finish the file off the main thread; the writer keeps itself alive until then.
        movieWriter_->disableFailureReports();
        SerialQueue::named(QueueLabels::movieWriter)->async([writer = movieWriter_] { writer->stopRecording(); });
    }
}

std::mutex& RecordingModel::stateLock() const { return shared_->stateLock; }
RecordingModelState& RecordingModel::state() { return shared_->state; }
const RecordingModelState& RecordingModel::state() const { return shared_->state; }

DeviceSettings* RecordingModel::deviceSettings() const { return deviceSettings_.data(); }
void RecordingModel::setDeviceSettings(DeviceSettings* settings) { deviceSettings_ = settings; }

void RecordingModel::refreshRecordingTimeEstimate() {
    if (storage_) {
        storage_->refreshRecordingTimeEstimate();
    }
}

void RecordingModel::modifyState(const std::function<void(RecordingModelState&)>& change) {
    bool changed = false;
    {
        std::lock_guard lock(shared_->stateLock);
        const RecordingModelState before = shared_->state;
        change(shared_->state);
        changed = !(shared_->state == before);
    }
    // Outside the lock: an observer may read the state again.
    if (changed) Q_EMIT stateChanged();
}

void RecordingModel::setState(const RecordingModelState& state) {
    modifyState([&state](RecordingModelState& stored) { stored = state; });
}

RecordingModelState RecordingModel::stateSnapshot() const {
    std::lock_guard lock(shared_->stateLock);
    return shared_->state;
}

RecordingModelInternalState RecordingModel::internalStateSnapshot() const {
    std::lock_guard lock(shared_->internalStateLock);
    return shared_->internalState;
}

void RecordingModel::modifyInternalState(const std::function<void(RecordingModelInternalState&)>& change) {
    bool changed = false;
    {
        std::lock_guard lock(shared_->internalStateLock);
        const RecordingModelInternalState before = shared_->internalState;
        change(shared_->internalState);
        changed = !(shared_->internalState == before);
    }
    if (changed) Q_EMIT internalStateChanged();
}

void RecordingModel::setInternalState(const RecordingModelInternalState& state) {
    modifyInternalState([&state](RecordingModelInternalState& stored) { stored = state; });
}

// ---- Lifecycle ----

void RecordingModel::addCaptureSource(RecordingFrameworkModel* source) {
    if (source) sources_.push_back(source);
}

void RecordingModel::start() {
    switch (status_) {
    case Status::initializing:
    case Status::deinitializing: return;
    case Status::initialized: startCapture(); return;
    case Status::uninitialized: break;
    }
    status_ = Status::initializing;
    Q_EMIT statusChanged();
    // The settling start runs to its end whatever comes meanwhile: a stop in
    // the wait only reports the model stopped, and the start reports it
    // running again.
    QTimer::singleShot(startupDelay_, this, [this] {
        for (auto* source : sources_) {
            source->configureVideoCapture();
            source->configureAudioCapture();
        }
        startCapture();
    });
}

void RecordingModel::startCapture() {
    if (storage_) storage_->startHeartbeat();
    frameAnalyzer_->start();
    deviceApplication_->startCameraAdjustments();
    // The preview watch runs only while capture does.
    running_ = true;
    preview_->startPreview();
    if (status_ != Status::initialized) {
        status_ = Status::initialized;
        Q_EMIT statusChanged();
    }
    resumeRecordingIfNeeded();
}

void RecordingModel::resumeRecordingIfNeeded(std::function<void()> done) {
    if (!stateSnapshot().recording && internalStateSnapshot().needsResume) {
        toggleRecording(RecordActionSource::automatic, std::move(done));
    } else if (done) {
        done();
    }
}

void RecordingModel::stop() {
    if (status_ != Status::initialized) {
        running_ = false;
        return;
    }
    if (storage_) storage_->stopHeartbeat();
    frameAnalyzer_->stop();
    // A source stopped on purpose has not been lost.
    preview_->stopPreviewWatch();
    running_ = false;
    stopRecording(RecordingStopReason::action(RecordActionSource::automatic), true, [this] {
        // Once the file is finished the preview stands stopped, unless capture came back meanwhile.
        if (!running_) view_->cameraPreview().updateStatus(CameraPreview::Status::stopped);
    });
}

void RecordingModel::stopCapture() {
    if (status_ != Status::initialized) return;
    status_ = Status::deinitializing;
    Q_EMIT statusChanged();
    for (auto* source : sources_) {
        source->deselectVideoDevice();
        source->deselectAudioDevice();
    }
    status_ = Status::uninitialized;
    Q_EMIT statusChanged();
    preview_->stopPreviewWatch();
    view_->cameraPreview().updateStatus(CameraPreview::Status::stopped);
}

// ---- Intake and layers ----

void RecordingModel::processVideoFrame(const PixelBufferRef& frame, const MediaTime& presentationTime) {
    intake_->processVideoFrame(frame, presentationTime);
}

void RecordingModel::processAudioBuffer(const AudioSampleBufferRef& buffer) { intake_->processAudioBuffer(buffer); }

void RecordingModel::processSampleBuffer(const VideoSampleBufferRef& buffer) {
    if (buffer) intake_->processVideoFrame(buffer->pixelBuffer, buffer->presentationTimeStamp);
}

std::shared_ptr<CompositionLayerSink> RecordingModel::compositionLayerSink() const { return intake_; }

void RecordingModel::setRecordingSettings(const Recording& recording) {
    // The time left depends on the codecs, the quality and the low-storage
    // stop alone: a new show name or number measures no disk.
    const bool estimateChanged = recording.videoCodec != recording_.videoCodec ||
                                 recording.audioCodec != recording_.audioCodec || recording.quality != recording_.quality ||
                                 recording.stopWhenLowStorage != recording_.stopWhenLowStorage;
    recording_ = recording;
    // Frames are rendered in the format the next file takes.
    if (!movieWriter_) intake_->setOutputPixelFormat(writerPixelFormat(recording_.videoCodec));
    if (estimateChanged) refreshRecordingTimeEstimate();
}

// ---- Start and stop ----

void RecordingModel::toggleRecording(RecordActionSource source, std::function<void()> done) {
    if (stateSnapshot().recording) needsRestartAfterWriterFailure_ = false;
    performStartStop(RecordingStopReason::action(source), std::move(done));
}

void RecordingModel::stopRecording(const RecordingStopReason& reason, bool fromInterruption,
                                   std::function<void()> done) {
    if (reason.kind != RecordingStopReason::Kind::writerFailed) needsRestartAfterWriterFailure_ = false;
    // Two changes, each told on its own.
    modifyInternalState([](RecordingModelInternalState& state) { state.needsResume = false; });
    modifyInternalState(
        [fromInterruption](RecordingModelInternalState& state) { state.needsInterruptionStop = fromInterruption; });
    if (stateSnapshot().recording) {
        performStartStop(reason, std::move(done));
    } else if (done) {
        done();
    }
}

void RecordingModel::stopForLowStorage(const QString& freeSpace) {
    if (!stateSnapshot().recording) return;
    Q_EMIT alertRequested(LocalizedStringResource::plain("RECORDING_ALERT_STOPPED_TITLE"),
                          LocalizedStringResource::plain("RECORDING_ALERT_STOPPED_LOW_STORAGE"));
    stopRecording(RecordingStopReason::lowDiskSpace(freeSpace), false);
}

void RecordingModel::alertWriterStopped(bool restarted) {
    Q_EMIT alertRequested(LocalizedStringResource::plain("RECORDING_ALERT_STOPPED_TITLE"),
                          LocalizedStringResource::plain(restarted ? "RECORDING_ALERT_STOPPED_WRITER_FAILED_RESTARTED"
                                                                   : "RECORDING_ALERT_STOPPED_WRITER_FAILED"));
}

RecordButtonState RecordingModel::recordButtonState() const { return view_->recordingButtonState(); }

QString RecordingModel::recordingTimerText() const { return view_->recordingTimer().currentTime().value_or(QString()); }

const std::optional<QImage>& RecordingModel::previewImage() const { return view_->cameraPreview().image(); }

void RecordingModel::performStartStop(const RecordingStopReason& reason, std::function<void()> done) {
    const bool recording = stateSnapshot().recording;
    const RecordButtonState button = recordButtonState();
    if (button == RecordButtonState::started && recording) {
        stopRecordingNow(reason, std::move(done));
    } else if (button == RecordButtonState::stopped && !recording) {
        startRecordingNow(reason.reportedSource(), std::move(done));
    } else if (done) {
        done();
    }
}

void RecordingModel::setRecordButtonState(RecordButtonState state) {
    // The view model tells the observers, only on a change.
    view_->setRecordingButtonState(state);
}

std::optional<QString> RecordingModel::recordingFolder() const {
    if (deviceSettings_) {
        const auto archive = deviceSettings_->recordingArchive();
        if (archive.directory && archive.directory->isLocalFile()) {
            const QString path = archive.directory->toLocalFile();
            if (QFileInfo(path).isDir()) return path;
            Log::recordingPathUnavailable(path.toStdString());
        } else {
            Log::recordingPathUnavailable(std::nullopt);
        }
    }
    return desktopFolder();
}

std::optional<QString> desktopFolder() {
    // Qt names the Desktop even when it does not exist (a fresh account, a
    // desktop without one): it is made, as the default place of every file.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) return std::nullopt;
    if (QFileInfo(desktop).isDir() || QDir().mkpath(desktop)) return desktop;
    Log::recordingError(fmt::format("The Desktop folder {} could not be created", desktop.toStdString()));
    return std::nullopt;
}

void RecordingModel::startRecordingNow(RecordActionSource source, std::function<void()> done) {
    // Two changes, each told on its own.
    modifyInternalState([](RecordingModelInternalState& state) { state.needsResume = false; });
    modifyInternalState([](RecordingModelInternalState& state) { state.needsInterruptionStop = false; });
    auto finish = [&done] {
        if (done) done();
    };
    // The preview's picture, not any frame ever seen: a source lost since
    // has no picture, and a file of it would hold no frame.
    if (!previewImage()) {
        RecordingEvent event;
        event.kind = RecordingEvent::Kind::noFrames;
        event.source = source;
        reportRecordingEvent(event);
        return finish();
    }
    // Nothing is created and the button stays stopped when the set-up cannot be recorded.
    if (const auto refused = writerStart_->runPreRecordChecks()) {
        RecordingEvent event;
        event.kind = RecordingEvent::Kind::recordingPreCheckFailed;
        event.reason = refused->description();
        event.source = source;
        reportRecordingEvent(event);
        return finish();
    }
    const auto folder = recordingFolder();
    if (!folder) {
        RecordingEvent event;
        event.kind = RecordingEvent::Kind::recordingNoLocation;
        event.source = source;
        reportRecordingEvent(event);
        return finish();
    }
    const QString name = recording_.fileName(QDateTime::currentDateTime(), false);
    const QString url = QDir(*folder).filePath(name + QStringLiteral(".mov"));
    setRecordButtonState(RecordButtonState::starting);
    // The picture is written upright; the camera's turn travels as the track's display matrix.
    writerStart_->startMovieWriter(
        static_cast<std::int32_t>(deviceApplication_->captureDeviceRotation().presentationOrientation()), url, source);
    finish();
}

void RecordingModel::stopRecordingNow(const RecordingStopReason& reason, std::function<void()> done) {
    const auto writer = movieWriter_;
    if (!writer) {
        if (done) done();
        return;
    }
    // The screen comes back at once, before the file is finished.
    if (recording_.dimDisplay) view_->setDisplayDimmed(false);
    setRecordButtonState(RecordButtonState::stopping);
    Log::recordingFinalizing(view_->recordingTimer().displayText().toStdString());
    // No failure is reported from here on. The capture side keeps the writer
    // while it finishes, so that the sound of the last frames, which comes
    // later than the picture, still reaches the file; then it lets go.
    writer->disableFailureReports();
    std::weak_ptr<int> alive = alive_;
    SerialQueue::named(QueueLabels::movieWriter)
        ->async([this, alive, writer, intake = intake_, reason, done = std::move(done)]() mutable {
            const auto outcome = writer->stopRecording();
            intake->clearMovieWriter(writer);
            postToMain(alive, [this, writer, reason, outcome, done = std::move(done)]() mutable {
                finishRecording(writer, reason, outcome, std::move(done));
            });
        });
}

void RecordingModel::finishRecording(const std::shared_ptr<MovieWriter>& writer, const RecordingStopReason& reason,
                                     const MovieWriter::StopOutcome& outcome, std::function<void()> done) {
    Log::recordingFinalized();
    modifyState([](RecordingModelState& state) { state.recording = false; });
    view_->setRecording(false);
    writerStart_->reportRecordingStopped();
    // A channel map changed during the recording takes effect now.
    audioChannels_->rebuildAudioChannelRendering();
    // No channel was seen during the take: the next buffer is analysed again.
    if (!screenMirror_->didObserveAudioChannels()) {
        modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = false; });
    }
    if (movieWriter_ == writer) movieWriter_.reset();
    stopHeartbeat();
    resetRecordingTimer();
    // A file that held no frame was removed: there is no recording to show.
    lastRecordingPath_ = outcome.removed ? QString() : outcome.path;
    // Frames the engine could not take in time were dropped, never waited
    // for; the recording says how many.
    const std::int64_t dropped = droppedFramesThisRecording(*writer);
    // A file that could not be finished, also one whose write failed while
    // recording (a full disk), is told as the failed stop of its reason.
    reportRecordingEvent(outcome.error ? RecordingEvent::stopFailed(*outcome.error, reason)
                                       : RecordingEvent::stopped(reason));
    // After the stop's own event, so that the window's status ends on the loss.
    if (dropped > 0) {
        if (writer->droppedAtStopFrames() > 0) Log::framesCutAtStop(writer->droppedAtStopFrames());
        Log::encoderBehind(writer->encoderLagNanoseconds() / 1'000'000, writer->maxEncoderLagNanoseconds() / 1'000'000);
        reportRecordingEvent(RecordingEvent::framesDropped(dropped));
    }
    // Only a file that was finished is looked at for its sound, and the stop
    // ends once it has been: a quit waiting for the recording then finds its
    // sound logged.
    if (!outcome.error && !outcome.removed) {
        SerialQueue::named(QueueLabels::movieWriter)
            ->async([this, alive = std::weak_ptr<int>(alive_), path = outcome.path, expected = writer->hasAudioTrack(),
                     done = std::move(done)]() mutable {
                inspectRecordedAudio(path, expected);
                postToMain(alive, [this, done = std::move(done)]() mutable { completeStop(std::move(done)); });
            });
        return;
    }
    completeStop(std::move(done));
}

void RecordingModel::completeStop(std::function<void()> done) {
    const auto sources = writerStart_->startSources();
    if (sources && !recording_.preventSleepAlways) sources->allowDisplaySleep();
    // Unless a new recording has started meanwhile; this may complete a quit that waited.
    if (sources && !stateSnapshot().recording) sources->setRecordingServiceRunning(false);
    // The next file may take another codec.
    intake_->setOutputPixelFormat(writerPixelFormat(recording_.videoCodec));
    setRecordButtonState(RecordButtonState::stopped);
    // A stop for an interruption leaves the resume to the interruption's end.
    if (internalStateSnapshot().needsInterruptionStop) {
        if (done) done();
        return;
    }
    resumeRecordingIfNeeded(std::move(done));
}

void RecordingModel::handleWriterFailure(const QString& error, const std::shared_ptr<MovieWriter>& writer) {
    const auto startedAt = writer->startedAt();
    const auto elapsed = startedAt ? std::chrono::steady_clock::now() - *startedAt : std::chrono::steady_clock::duration{};
    const double seconds = std::chrono::duration<double>(elapsed).count();
    Log::recordingFileWriteFailed(TimeInterval::hoursMinutesSecondsText(seconds).toStdString(), error.toStdString());
    if (writer != movieWriter_ || !stateSnapshot().recording || recordButtonState() != RecordButtonState::started)
        return;
    const QString newName = recording_.fileName(QDateTime::currentDateTime(), false);
    const QString failedName = QFileInfo(writer->path()).completeBaseName();
    bool restart = true;
    if (elapsed < minimumRunBeforeRestart_) {
        restart = false;
        Log::recordingNotRestarted(("it failed after only " + TimeInterval::hoursMinutesSecondsText(seconds)).toStdString());
    } else if (newName == failedName) {
        restart = false;
        Log::recordingNotRestarted("a new recording would have the same file name");
    }
    needsRestartAfterWriterFailure_ = restart;
    stopRecording(RecordingStopReason::writerFailed(error), false, [this, restart] {
        if (!restart) {
            needsRestartAfterWriterFailure_ = false;
            alertWriterStopped(false);
            return;
        }
        const bool wanted = std::exchange(needsRestartAfterWriterFailure_, false);
        if (!wanted) {
            Log::recordingNotRestarted("recording was stopped while the failed recording was being stopped");
            alertWriterStopped(false);
        } else if (stateSnapshot().recording) {
            Log::recordingNotRestarted("the failed recording did not stop");
            alertWriterStopped(false);
        } else if (status_ != Status::initialized) {
            Log::recordingNotRestarted("capture has stopped");
            alertWriterStopped(false);
        } else {
            toggleRecording(RecordActionSource::automatic, [this] {
                // The writer start runs to its end inside the toggle: the state tells.
                if (stateSnapshot().recording) {
                    alertWriterStopped(true);
                } else {
                    Log::recordingNotRestarted("recording could not be started");
                    alertWriterStopped(false);
                }
            });
        }
    });
}

void RecordingModel::handleInputFormatChange() {
    // The frames or sound no longer fit the file: finish it in order rather
    // than write a picture or sound it cannot hold.
    modifyInternalState([](RecordingModelInternalState& state) { state.didAnalyzeVideo = false; });
    if (stateSnapshot().recording) stopRecording(RecordingStopReason::action(RecordActionSource::automatic), false);
}

void RecordingModel::reportRecordingEvent(const RecordingEvent& event) {
    using K = RecordingEvent::Kind;
    AppEventSeverity severity = AppEventSeverity::info;
    switch (event.kind) {
    case K::recordingStarted: {
        Log::RecordingDescription description;
        description.resolution = event.context.resolution.toStdString();
        description.composition = event.context.composition.toStdString();
        description.frameRate = event.context.frameRate.toStdString();
        description.videoDevice = event.context.videoDevice.toStdString();
        description.audioDevice = event.context.audioDevice.toStdString();
        Log::recordingStarted(description);
        break;
    }
    case K::recordingStartFailed:
        Log::recordingStartFailed(event.error.toStdString());
        severity = AppEventSeverity::error;
        break;
    case K::recordingStopFailed:
    case K::recordingStopFailedDroppedFrame:
    case K::recordingStopFailedLowBattery:
    case K::recordingStopFailedLowDiskSpace:
    case K::recordingStopFailedWriterFailed:
        Log::recordingStopFailed(event.error.toStdString());
        severity = AppEventSeverity::error;
        break;
    case K::recordingStopped: Log::recordingInfo("Recording stopped"); break;
    case K::recordingStoppedLowDiskSpace:
        Log::recordingStoppedLowDiskSpace(event.detail.toStdString());
        severity = AppEventSeverity::error;
        break;
    case K::recordingStoppedLowBattery:
        Log::recordingStoppedLowBattery(event.detail.toStdString());
        severity = AppEventSeverity::error;
        break;
    case K::recordingStoppedWriterFailed:
        Log::recordingStoppedWriteFailed(event.error.toStdString());
        severity = AppEventSeverity::error;
        break;
    case K::noFrames: severity = AppEventSeverity::warning; break;
    case K::framesDropping:
        Log::framesDropping(event.detail.toLongLong());
        severity = AppEventSeverity::warning;
        break;
    case K::framesDropped:
        Log::framesDropped(event.detail.toLongLong());
        severity = AppEventSeverity::warning;
        break;
    case K::recordingPreCheckFailed:
        if (event.reason) Log::recordingStartFailedEnglish(*event.reason);
        severity = AppEventSeverity::error;
        break;
    case K::recordingNoLocation:
    case K::snapshotNoLocation:
    case K::cuePhotoNoLocation:
    case K::recordingStoppedDroppedFrame:
    case K::sessionInterrupted:
    case K::audioNotRecorded: severity = AppEventSeverity::error; break;
    // Snapshots and cue photos: their failures have no status message, only an event.
    case K::snapshotSaveFailed:
        Log::snapshotSaveFailed();
        postEvent(AppEventSeverity::error, AppEventCategory::recording,
                  LocalizedStringResource::plain("EVENT_MESSAGE_RECORDING_SNAPSHOT_SAVE_FAILED"));
        break;
    case K::cuePhotoSaveFailed:
        Log::cueSnapshotSaveFailed(event.detail.toStdString());
        postEvent(AppEventSeverity::error, AppEventCategory::recording,
                  LocalizedStringResource::plain("EVENT_MESSAGE_RECORDING_CUE_PHOTO_SAVE_FAILED"));
        break;
    default: break;
    }
    if (const auto message = event.message()) {
        // A refused start is entered as such, with the check's reason and who asked;
        // the window shows the reason alone.
        if (event.kind == K::recordingPreCheckFailed) {
            postEvent(severity, AppEventCategory::recording,
                      Texts::eventMessageRecordingPreCheckFailed(message->resolved(), label(event.source)));
        } else {
            postEvent(severity, AppEventCategory::recording, *message);
        }
        // The window shows it too, not only the events page.
        postToMain(std::weak_ptr<int>(alive_), [this, text = *message] { view_->showStatusMessage(text); });
    }
    Q_EMIT recordingEventReported(event);
}

// ---- Heartbeat ----

void RecordingModel::startHeartbeat() {
    stopHeartbeat();
    // A steady clock: a change of the wall clock never makes a recording's length negative.
    heartbeatStart_ = std::make_shared<std::atomic<std::int64_t>>(steadyNanoseconds());
    std::weak_ptr<int> alive = alive_;
    auto start = heartbeatStart_;
    auto beat = [this, alive, start] {
        const double seconds = static_cast<double>(steadyNanoseconds() - start->load()) / 1e9;
        postToMain(alive, [this, text = TimeInterval::hoursMinutesSecondsText(std::max(0.0, seconds))] {
            // The timer tells its observers only of a different text.
            if (!movieWriter_) return;
            view_->recordingTimer().setCurrentTime(text);
            // The operator hears of lost frames while it happens, once per recording.
            if (!reportedDropsThisRecording_) {
                if (const std::int64_t dropped = droppedFramesThisRecording(*movieWriter_); dropped > 0) {
                    reportedDropsThisRecording_ = true;
                    Log::encoderBehind(movieWriter_->encoderLagNanoseconds() / 1'000'000,
                                       movieWriter_->maxEncoderLagNanoseconds() / 1'000'000);
                    reportRecordingEvent(RecordingEvent::framesDropping(dropped));
                }
            }
        });
    };
    beat();
    heartbeat_ = SerialQueue::named(QueueLabels::recordingHeartbeat)
                     ->scheduleRepeating(std::chrono::milliseconds(100), beat);
}

std::int64_t RecordingModel::droppedFramesThisRecording(const MovieWriter& writer) const {
    return writer.droppedVideoFrames() + (intake_->droppedFrames() - intakeDropsAtStart_);
}

void RecordingModel::stopHeartbeat() {
    if (heartbeat_) heartbeat_->cancel();
    heartbeat_.reset();
}

void RecordingModel::resetRecordingTimer() {
    heartbeatStart_.reset();
    if (view_->recordingTimer().currentTime()) view_->recordingTimer().setCurrentTime(std::nullopt);
}

} // namespace kestrin

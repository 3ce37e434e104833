// The start of a recording's movie writer: what the file is encoded with,
// the checks that refuse a start before anything is created, and the fixed
// order in which the application enters the recording state.
#include "models/recording/RecordingWriterStart.h"

#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingAudioSteps.h"

#include "foundation/SerialQueue.h"
#include "models/layout/composition/Resolution.h"
#include "models/recording/RecordingFrameAnalyzer.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingLog.h"
#include "models/recording/RecordingScreenMirror.h"
#include "models/recording/RecordingViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

// The nominal rate nearest a measured one: the broadcast rates as fractions.
std::pair<int, int> nominalRate(double measured) {
    static const std::pair<int, int> rates[] = {{24000, 1001}, {24, 1},       {25, 1}, {30000, 1001}, {30, 1},
                                                {50, 1},       {60000, 1001}, {60, 1}, {120, 1}};
    std::pair<int, int> best{30, 1};
    double distance = 1e9;
    for (const auto& rate : rates) {
        const double d = std::fabs(static_cast<double>(rate.first) / rate.second - measured);
        if (d < distance) {
            distance = d;
            best = rate;
        }
    }
    return best;
}

constexpr std::int64_t kPixels720p = 1280 * 720;
constexpr std::int64_t kPixels1080p = 1920 * 1080;

// The file's linear PCM samples take the device's own bit depth, and are
// 16-bit integers when no depth is known.
void setPCMDepth(MovieWriterSettings::Audio& audio, const std::optional<BitDepth>& depth) {
    audio.pcmBits = depth && depth->depth > 0 ? static_cast<int>(depth->depth) : 16;
    audio.pcmFloat = depth && depth->depth > 0 && depth->isFloat;
}

} // namespace

const QString RecordingWriterStart::displaySleepReason = QStringLiteral("Recording in progress");

RecordingWriterStart::RecordingWriterStart(RecordingModel& model) : model_(model) {}

std::optional<std::int64_t> RecordingWriterStart::averageBitRate(RecordingVideoCodec codec,
                                                                 const std::optional<VideoDimensions>& dimensions,
                                                                 RecordingQuality quality, double framesPerSecond) {
    // The rate per pixel as the reference rate over the reference picture,
    // kept as a fraction so that the reference sizes give their rates exactly.
    std::int64_t smallRate = 0;
    std::int64_t largeRate = 0;
    switch (codec) {
    case RecordingVideoCodec::h264:
        smallRate = 8000000;
        largeRate = 16000000;
        break;
    case RecordingVideoCodec::hevc:
        smallRate = 3000000;
        largeRate = 7000000;
        break;
    case RecordingVideoCodec::proRes422:
    case RecordingVideoCodec::proRes422LT:
    case RecordingVideoCodec::proRes422Proxy: return std::nullopt;
    }
    if (!dimensions || dimensions->width <= 0 || dimensions->height <= 0) return std::nullopt;
    // 64 bits: the product of a large picture overflows 32.
    const std::int64_t pixels = std::int64_t{dimensions->width} * dimensions->height;
    const std::int64_t base =
        pixels <= kPixels720p ? smallRate * pixels / kPixels720p : largeRate * pixels / kPixels1080p;
    // A rate that is not a number counts as above 30.
    const double rateFactor = framesPerSecond <= 30.0 ? 1.0 : 1.3;
    return static_cast<std::int64_t>(static_cast<double>(base) * bitRateFactor(quality) * rateFactor);
}

bool RecordingWriterStart::recordsAudio() const {
    const auto sources = startSources_.lock();
    if (!sources) return true;
    if (!sources->sourceHasAudioDevice()) return false;
    return recordsAudioFor(sources->currentAudioChannelSettings());
}

RecordingAudioCodec RecordingWriterStart::recordingAudioCodec() const {
    // The model's copy of the document's settings stands for the coordinator's.
    return model_.recordingSettings().audioCodec;
}

std::optional<bool> RecordingWriterStart::audioCodecSupportsDeviceSampleRate(const AudioCaptureDevice& device,
                                                                             RecordingAudioCodec codec) const {
    const auto sources = startSources_.lock();
    if (!sources) return std::nullopt;
    return kestrin::audioCodecSupportsDeviceSampleRate(device, codec, sources->audioCaptureDevicesList(),
                                                       sources->activeAudioCaptureDeviceSampleRate());
}

std::optional<PreRecordCheckError> RecordingWriterStart::runPreRecordChecks() const {
    PreRecordCheckInputs inputs;
    const auto sources = startSources_.lock();
    inputs.recordsAudio = recordsAudio();
    inputs.audioCodec = recordingAudioCodec();
    inputs.hasCoordinator = sources != nullptr;
    inputs.stopWhenLowBattery = model_.recordingSettings().stopWhenLowBattery;
    if (sources) {
        // Each copied under its own lock by the source; never both held.
        inputs.audioRendering = sources->audioRendering();
        inputs.audioFormatSupport = sources->audioFormatSupport();
        if (inputs.recordsAudio) {
            if (const auto device = sources->audioCaptureDevice()) {
                inputs.sampleRateSupported = audioCodecSupportsDeviceSampleRate(*device, inputs.audioCodec);
            }
        }
        if (inputs.stopWhenLowBattery) inputs.batteryLow = sources->isBatteryLow();
    }
    return evaluatePreRecordChecks(inputs);
}

std::optional<MovieWriterSettings> RecordingWriterStart::writerSettings(RecordActionSource source) {
    MovieWriterSettings settings;
    settings.videoCodec = model_.recordingSettings().videoCodec;
    settings.quality = model_.recordingSettings().quality;
    settings.pixelFormat = model_.intake().outputPixelFormat();
    // The encoder takes the frames as the intake hands them over; without a
    // known picture size the file is laid out for 1280 x 720.
    const auto size = model_.intake().frameSize();
    settings.width = size ? size->first : 1280;
    settings.height = size ? size->second : 720;

    std::pair<int, int> rate{30, 1};
    if (model_.activeFrameRate_ && model_.activeFrameRate_->first > 0 && model_.activeFrameRate_->second > 0) {
        rate = *model_.activeFrameRate_;
    } else if (const auto measured = model_.frameAnalyzer().pendingRate();
               measured && std::isfinite(*measured) && *measured > 0) {
        rate = nominalRate(*measured);
    } else if (model_.frameAnalyzer().framesPerSecond() > 0) {
        rate = nominalRate(model_.frameAnalyzer().framesPerSecond());
    }
    settings.frameRateNumerator = rate.first;
    settings.frameRateDenominator = rate.second;
    // The bit rate follows the resolution the frames are known to have and
    // the rate they were measured at (none measured yet counts as 30 or less).
    settings.averageBitRate = averageBitRate(settings.videoCodec, model_.screenMirror().activeVideoCaptureResolution(),
                                             settings.quality, model_.frameAnalyzer().framesPerSecond());
    // A fifth of a second of frames may wait for the encoder, so that a busy
    // machine's short stall costs no frame; the renderer's pool still has
    // room for them and the frames in render.
    settings.videoQueueDepth =
        std::clamp(static_cast<int>(std::ceil(0.2 * rate.first / rate.second)), settings.videoQueueDepth, 12);
    // Until the encoder has caught up after its start, a second of frames.
    settings.videoQueueDepthAtStart =
        std::max(settings.videoQueueDepth, static_cast<int>(std::ceil(1.0 * rate.first / rate.second)));

    if (!recordsAudio()) return settings;
    // Rate and channel count are those of the audio as it arrives.
    const auto audio = model_.intake().audioInput();
    if (!audio || audio->channels == 0 || !(audio->sampleRate > 0)) {
        // No sound has arrived yet (a start right after the devices came
        // up): the file takes the format of the first buffer.
        std::optional<BitDepth> bitDepth;
        if (const auto sources = startSources_.lock()) bitDepth = sources->activeAudioCaptureDeviceBitDepth();
        MovieWriterSettings::Audio a;
        a.codec = recordingAudioCodec();
        setPCMDepth(a, bitDepth);
        a.formatFromFirstBuffer = true;
        settings.assignAudioChannelLayout = model_.recordingSettings().assignAudioChannelLayout;
        settings.audio = a;
        std::optional<std::string> depthLabel;
        if (a.codec == RecordingAudioCodec::linearPCM && bitDepth) depthLabel = bitDepth->label().toStdString();
        Log::audioRecordingConfigured(a.codec == RecordingAudioCodec::linearPCM ? "Linear PCM" : "AAC", depthLabel,
                                      model_.recordingSettings().assignAudioChannelLayout);
        return settings;
    }
    // The track holds the channels the channel settings record.
    const std::int64_t recordedChannels = model_.audioChannels().audioSteps().recordedChannelCount(audio->channels);
    if (recordedChannels <= 0) return settings;
    const RecordingAudioCodec codec = recordingAudioCodec();
    if (codec == RecordingAudioCodec::aac && recordedChannels > 8) {
        Log::audioNotRecorded("AAC takes at most 8 channels");
        RecordingEvent event;
        event.kind = RecordingEvent::Kind::audioNotRecorded;
        event.detail = QStringLiteral("AAC takes at most 8 channels");
        event.source = source;
        model_.reportRecordingEvent(event);
        return settings;
    }
    std::optional<BitDepth> bitDepth;
    if (const auto sources = startSources_.lock()) bitDepth = sources->activeAudioCaptureDeviceBitDepth();
    MovieWriterSettings::Audio a;
    a.codec = codec;
    a.sampleRate = static_cast<int>(std::lround(audio->sampleRate));
    a.channels = static_cast<int>(recordedChannels);
    setPCMDepth(a, bitDepth);
    // The mapped channels carry no layout of their own: the repair names them.
    settings.assignAudioChannelLayout = model_.recordingSettings().assignAudioChannelLayout;
    settings.audio = a;
    std::optional<std::string> depthLabel;
    if (codec == RecordingAudioCodec::linearPCM && bitDepth) depthLabel = bitDepth->label().toStdString();
    Log::audioRecordingConfigured(codec == RecordingAudioCodec::linearPCM ? "Linear PCM" : "AAC", depthLabel,
                                  model_.recordingSettings().assignAudioChannelLayout);
    return settings;
}

void RecordingWriterStart::startMovieWriter(std::int32_t orientation, const QString& url, RecordActionSource source) {
    auto failStart = [this, source](const QString& error) {
        RecordingEvent event;
        event.kind = RecordingEvent::Kind::recordingStartFailed;
        event.error = error;
        event.source = source;
        model_.reportRecordingEvent(event);
        model_.setRecordButtonState(RecordButtonState::stopped);
    };
    auto settings = writerSettings(source);
    if (!settings) {
        failStart(QStringLiteral("The movie could not be laid out."));
        return;
    }
    settings->orientation = orientation;
    // The same text that names the file, taken again now.
    settings->description = model_.recordingSettings().fileName(QDateTime::currentDateTime(), false);

    // Created exclusively: an existing file is never replaced; a taken name
    // gets " 2", " 3" … so that two starts within one second keep both.
    const QFileInfo target(url);
    auto file = createUniqueFile(target.absolutePath(), target.completeBaseName(), target.suffix());
    if (!file) {
        failStart(QStringLiteral("The movie file could not be created in %1.").arg(target.absolutePath()));
        return;
    }
    const QString path = file->path;
    auto writer = MovieWriter::make(*file, *settings);
    std::weak_ptr<MovieWriter> weakWriter = writer;
    QPointer<RecordingModel> guard(&model_);
    // Fed before the encoders open, which takes a good part of a second for
    // a large picture: the take's first frames and sound wait in its queue.
    model_.intake().feedStartingMovieWriter(writer);
    const auto failed = writer->start(hostClockNow(), [guard, weakWriter](const QString& error) {
        const auto locked = weakWriter.lock();
        if (guard && locked) guard->handleWriterFailure(error, locked);
    });
    if (failed) {
        model_.intake().clearMovieWriter(writer);
        writer.reset();
        // The file holds no frame yet: only the file this start created goes.
        QFile::remove(path);
        failStart(*failed);
        return;
    }

    // The recording state, in its fixed order.
    model_.modifyState([](RecordingModelState& state) { state.recording = true; });
    model_.view().setRecording(true);
    // The line about unavailable channels is written once per recording.
    model_.audioChannels().forgetLoggedUnavailableAudioChannels();
    if (recordingStatusOutput_) recordingStatusOutput_(true);
    // The capture side takes the writer on its own queue, its last error forgotten first.
    videoCaptureQueue()->async([intake = model_.intake_, writer] { intake->installMovieWriter(writer); });
    model_.movieWriter_ = writer;
    model_.intakeDropsAtStart_ = model_.intake().droppedFrames();
    model_.reportedDropsThisRecording_ = false;
    model_.startHeartbeat();
    RecordingEvent event;
    event.kind = RecordingEvent::Kind::recordingStarted;
    event.source = source;
    const auto& resolution = model_.screenMirror().activeVideoCaptureResolution();
    event.context.resolution =
        resolution ? Resolution::displayName(resolution->width, resolution->height) : QStringLiteral("unknown");
    const auto sources = startSources_.lock();
    const auto composition = sources ? sources->activeCompositionName() : std::nullopt;
    event.context.composition = composition ? *composition : QStringLiteral("none");
    const auto& frameRate = model_.screenMirror().activeVideoCaptureFrameRate();
    event.context.frameRate = frameRate ? frameRate->label() : QStringLiteral("unknown");
    const auto& videoDevice = model_.view().activeVideoCaptureDevice();
    const auto& audioDevice = model_.view().activeAudioCaptureDevice();
    event.context.videoDevice = videoDevice ? videoDevice->name : QStringLiteral("unknown");
    event.context.audioDevice = audioDevice ? audioDevice->name : QStringLiteral("unknown");
    model_.reportRecordingEvent(event);
    // With the display held awake always, the coordinator already holds it.
    if (!model_.recordingSettings().preventSleepAlways && sources) sources->preventDisplaySleep(displaySleepReason);
    if (model_.recordingSettings().dimDisplay) model_.view().setDisplayDimmed(true);
    if (sources) sources->setRecordingServiceRunning(true);
    model_.setRecordButtonState(RecordButtonState::started);
}

} // namespace kestrin

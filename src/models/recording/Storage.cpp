/*
 * Measures the disk that recordings go to, estimates how long recording can go on, and asks the
 * model to stop a recording when space runs out. Each heartbeat tick posts
 * refreshRecordingTimeEstimate and logHealth to the main thread and schedules the next tick. The
 * refresh gathers plain values from the model, measures on a separate queue, and posts the result
 * to publish, which updates the figures and decides on the stop. The heartbeat task belongs to the
 * heartbeat queue and the published figures to the main thread, and no lock guards either, so each
 * must be touched only on its own thread.
 */
#include "models/recording/Storage.h"

#include "foundation/QueueLabels.h"
#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "foundation/SupportRoot.h"
#include "models/layout/composition/Resolution.h"
#include "models/recording/RecordingFrameAnalyzer.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingTexts.h"
#include "models/recording/RecordingViewModel.h"
#include "platform/ProcessMemory.h"

#include <QStandardPaths>

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace kestrin {

// ---- Life cycle ----

std::shared_ptr<Storage> Storage::make() { return std::shared_ptr<Storage>(new Storage()); }

// Private, so that make is the way to create one: weak_from_this, used by the heartbeat and the
// measurement, yields an empty pointer unless a shared_ptr owns the object.
Storage::Storage()
    : homeDirectory_(QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString()),
      heartbeatQueue_(SerialQueue::named(heartbeatQueueLabel)), spaceProvider_(&DiskSpace::of) {}

Storage::~Storage() = default;

// Setting the same model again emits nothing. The QPointer turns null by itself when the model is
// destroyed, so code here checks it before each use.
void Storage::setRecordingModel(RecordingModel* model) {
    if (model == recordingModel_.data()) {
        return;
    }
    recordingModel_ = model;
    Q_EMIT recordingModelChanged();
}

// ---- Derived values ----

std::optional<QString> Storage::usedDiskSpaceText() const {
    // Both figures come from measurements and stay empty until one delivers them, so used space is
    // known only when both are.
    if (!totalDiskSpaceInBytes_ || !freeDiskSpaceInBytes_) {
        return std::nullopt;
    }
    return ByteCountFormatter::diskGigabytes().string(*totalDiskSpaceInBytes_ - *freeDiskSpaceInBytes_);
}

// The used share between empty and full: 500 GB in total with 125 GB free gives 0.75. Unknown
// figures give 0, and so does a total of 0, which would otherwise be a division by zero.
double Storage::diskUsage() const {
    if (!totalDiskSpaceInBytes_ || !freeDiskSpaceInBytes_ || *totalDiskSpaceInBytes_ == 0) {
        return 0;
    }
    return double(*totalDiskSpaceInBytes_ - *freeDiskSpaceInBytes_) / double(*totalDiskSpaceInBytes_);
}

std::optional<QString> Storage::temporaryUsedDiskSpaceText() const {
    if (!temporaryUsedDiskSpaceInBytes_) {
        return std::nullopt;
    }
    const std::int64_t size = *temporaryUsedDiskSpaceInBytes_;
    // The unit follows the size: up to 99,999 bytes in kilobytes, from 100,000 to 9,999,999 in
    // megabytes, and from 10,000,000 in gigabytes.
    if (size <= 99'999) {
        return ByteCountFormatter::kilobytes().string(size);
    }
    if (size > 9'999'999) {
        return ByteCountFormatter::gigabytes().string(size);
    }
    return ByteCountFormatter::megabytes().string(size);
}

// ---- Heartbeat ----

void Storage::startHeartbeat() {
    // The queued block holds the storage weakly, so a start still waiting in the queue does not
    // keep it alive.
    std::weak_ptr<Storage> weak = weak_from_this();
    heartbeatQueue_->async([weak] {
        if (auto self = weak.lock()) {
            // A start while one runs restarts it: one heartbeat, never two.
            self->cancelHeartbeat();
            self->heartbeat();
            // This may be the last reference: the storage ends on the main
            // thread, where its model pointer lives.
            postToMain([self = std::move(self)] {});
        }
    });
}

// Touches heartbeatTask_ without a lock, so it must run on the heartbeat queue. The task stays set
// after it fires until the next tick replaces it, so false means that a heartbeat had been started
// and not yet cancelled.
bool Storage::cancelHeartbeat() {
    if (!heartbeatTask_) {
        return true;
    }
    heartbeatTask_->cancel();
    heartbeatTask_.reset();
    return false;
}

// The block may write to the local by reference because sync returns only after the block has run.
bool Storage::cancelHeartbeatOnQueue() {
    bool none = true;
    heartbeatQueue_->sync([&] { none = cancelHeartbeat(); });
    return none;
}

void Storage::stopHeartbeat() {
    std::weak_ptr<Storage> weak = weak_from_this();
    heartbeatQueue_->async([weak] {
        if (auto self = weak.lock()) self->cancelHeartbeat();
    });
}

// One link of a chain: every tick schedules its successor, so cancelling the pending task ends the
// heartbeat. The interval counts from the tick and does not wait for the measurement. The refresh
// and the health line go to the main thread because they read the model.
void Storage::heartbeat() {
    postToMain(weak_from_this(), [this] {
        refreshRecordingTimeEstimate();
        logHealth();
    });
    std::weak_ptr<Storage> weak = weak_from_this();
    // The interval is read anew on each tick, so a changed one takes effect from the next
    // scheduling; a tick already pending keeps its old delay.
    heartbeatTask_ = heartbeatQueue_->asyncAfter(heartbeatInterval_, [weak] {
        if (auto self = weak.lock()) {
            self->heartbeat();
        }
    });
}

// ---- Measuring ----

std::optional<std::int64_t> Storage::fileSystemSpace(const std::optional<std::filesystem::path>& path) const {
    // Asks DiskSpace directly and on the calling thread, so a provider set with setSpaceProvider
    // has no effect here, and a slow disk holds up the caller.
    return DiskSpace::of(path.value_or(homeDirectory_)).total;
}

// Linux has no separate capacity "for important usage": what an unprivileged
// writer may still use is f_bavail, whichever way it is asked.
std::optional<std::int64_t> Storage::volumeSpace(const std::optional<std::filesystem::path>& path,
                                                 bool /*useVolumeCapacity*/) const {
    return DiskSpace::of(path.value_or(homeDirectory_)).free;
}

namespace {
// With the error code, a path that is missing or cannot be read counts as no directory instead of
// throwing. A link to a directory counts as one.
bool isDirectory(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// Under the mounts where removable and external disks appear: /media,
// /run/media and /mnt.
bool onExternalMedia(const std::filesystem::path& path) {
    // Works on the text of the path alone, so it also answers for a disk that is no longer there.
    // Normalizing first resolves the dots: /media/../home becomes /home and is not external.
    const std::filesystem::path normal = path.lexically_normal();
    auto part = normal.begin();
    const auto end = normal.end();
    // The first part of an absolute path is "/", and the name after it decides. A relative path or
    // the bare root is not external.
    if (part == end || *part != "/" || ++part == end) return false;
    if (*part == "media" || *part == "mnt") return true;
    // /run/media/user/disk passes, /run/user/1000 does not. The end check comes before the part is
    // read, since /run alone has nothing after it.
    return *part == "run" && ++part != end && *part == "media";
}

std::filesystem::path standardLocation(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location).toStdString();
}
} // namespace

// Takes the first of Desktop and videos folder that exists. Home is the last resort and is
// returned without a check.
std::filesystem::path Storage::desktopFallbackDirectory() {
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::MoviesLocation}) {
        const auto folder = standardLocation(location);
        // Without XDG folders Qt names home itself as the Desktop; that is still home.
        if (isDirectory(folder)) {
            return folder;
        }
    }
    return standardLocation(QStandardPaths::HomeLocation);
}

// A chosen folder that is remote, missing or not a directory is passed over without an error, so
// the caller gets a fallback and not a failure.
std::filesystem::path Storage::recordingDirectory(const std::optional<QUrl>& chosen) {
    if (chosen && chosen->isLocalFile()) {
        const std::filesystem::path folder = chosen->toLocalFile().toStdString();
        if (isDirectory(folder)) {
            return folder;
        }
    }
    return desktopFallbackDirectory();
}

// ---- Estimate ----

namespace {
constexpr double largeReference = 2'073'600; // 1920 x 1080
constexpr double smallReference = 921'600;   // 1280 x 720

// Mbit/s at the reference size, by frame-rate index.
struct RateRow {
    // Two reference sizes, five columns each; frameRateIndex picks the column, so its results must
    // stay within 0 to 4.
    double large[5];
    double small[5];
};

const RateRow& rates(RecordingVideoCodec codec) {
    static const RateRow h264{{16, 16, 16, 16, 16}, {8, 8, 8, 8, 8}};
    static const RateRow hevc{{7, 7, 7, 7, 7}, {3, 3, 3, 3, 3}};
    static const RateRow proRes422{{117, 122, 147, 245, 293}, {59, 61, 73, 122, 147}};
    static const RateRow proRes422LT{{82, 85, 102, 170, 204}, {41, 42, 51, 84, 101}};
    static const RateRow proRes422Proxy{{36, 38, 45, 76, 91}, {18, 19, 23, 38, 45}};
    switch (codec) {
    case RecordingVideoCodec::h264: return h264;
    case RecordingVideoCodec::hevc: return hevc;
    case RecordingVideoCodec::proRes422: return proRes422;
    case RecordingVideoCodec::proRes422LT: return proRes422LT;
    case RecordingVideoCodec::proRes422Proxy: return proRes422Proxy;
    }
    return h264;
}

// Each limit belongs to the lower step: 24 gives 0, 29.97 gives 2, 50 gives 3 and 59.94 gives 4.
// Anything faster also uses the last column, and an unmeasured rate of 0 uses the first.
int frameRateIndex(double fps) {
    if (fps <= 24) return 0;
    if (fps <= 25) return 1;
    if (fps <= 30) return 2;
    if (fps <= 50) return 3;
    return 4;
}

// Truncation toward zero that cannot overflow.
std::int64_t truncated(double value) {
    // NaN, infinity and negative values become 0. The cap below stays under the largest 64-bit
    // value, about 9.22e18, because converting a double outside the range is undefined behaviour.
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    if (value >= 9.0e18) {
        return std::int64_t(9.0e18);
    }
    return static_cast<std::int64_t>(value);
}
} // namespace

std::int64_t Storage::bytesPerSecond(const EstimateInputs& inputs) {
    // Without a usable picture size the result is 0, audio included; publish reads a rate of 0 as
    // time unknown.
    if (!inputs.resolution || inputs.resolution->width() <= 0 || inputs.resolution->height() <= 0) {
        return 0;
    }
    const double pixels = double(inputs.resolution->width()) * double(inputs.resolution->height());
    const int index = frameRateIndex(std::isfinite(inputs.framesPerSecond) ? inputs.framesPerSecond : 0);
    const RateRow& row = rates(inputs.recording.videoCodec);
    // The rate grows with the number of pixels from one of two reference points. Exactly 1280 x
    // 720 is not above the small reference and uses the small column; 1920 x 1080 uses the large
    // one, so H.264 starts at about 16 Mbit/s there.
    const bool large = pixels > smallReference;
    const double factor = large ? row.large[index] * 1'000'000 / largeReference
                                : row.small[index] * 1'000'000 / smallReference;
    std::int64_t video = truncated(pixels * factor);
    const auto codec = inputs.recording.videoCodec;
    if (codec == RecordingVideoCodec::h264 || codec == RecordingVideoCodec::hevc) {
        // Only H.264 and HEVC follow the quality setting and get 30 percent more above 30 fps:
        // HEVC at 1920 x 1080 and 60 fps goes from about 7 to 9.1 Mbit/s, times the quality
        // factor. The ProRes rows already rise with the frame rate.
        video = truncated(double(video) * bitRateFactor(inputs.recording.quality) * (index >= 3 ? 1.3 : 1.0));
    }
    const std::int64_t channels = std::max(0, inputs.enabledAudioChannels);
    // Bits per second, like the video. Linear PCM counts 16 bits a sample: two channels at 48,000
    // Hz make 1,536,000. Other codecs count 64,000 a channel, so two make 128,000. The division by
    // 8 turns the sum into bytes.
    const std::int64_t audio = inputs.recording.audioCodec == RecordingAudioCodec::linearPCM
                                   ? std::max<std::int64_t>(0, inputs.audioSampleRate) * 16 * channels
                                   : channels * 64'000;
    return (video + audio) / 8;
}

// Reads the model and its settings directly, so it belongs on the main thread. An empty result
// makes refreshRecordingTimeEstimate leave the last published figures as they are.
std::optional<Storage::EstimateInputs> Storage::defaultEstimateInputs() const {
    RecordingModel* model = recordingModel_.data();
    if (!model) {
        return std::nullopt;
    }
    // The destination and the channels are this computer's settings: an
    // engine not wired to them has nothing to estimate.
    DeviceSettings* settings = model->deviceSettings();
    if (!settings) {
        return std::nullopt;
    }
    EstimateInputs inputs;
    const std::optional<QUrl> chosen = settings->recordingArchive().directory;
    for (const auto& channel : settings->audioCaptureDeviceConfiguration().currentChannels()) {
        inputs.enabledAudioChannels += channel.isEnabled ? 1 : 0;
    }
    // A chosen folder that is gone is measured only when it lay on an
    // external-media mount (an unplugged disk): the time left is then
    // unknown. Any other takes go to the Desktop, so home is measured.
    inputs.folder = chosen && chosen->isLocalFile() ? std::filesystem::path(chosen->toLocalFile().toStdString())
                                                    : desktopFallbackDirectory();
    // A missing /home/user/Takes is replaced by home, while a missing /media/user/Disk/Takes is
    // kept, so that the figures of the home disk are not shown for the unplugged one.
    if (chosen && chosen->isLocalFile() && !isDirectory(inputs.folder) && !onExternalMedia(inputs.folder))
        inputs.folder = homeDirectory_;
    inputs.recording = model->recordingSettings();
    // The format the camera and microphone deliver now; before the first
    // frame the time left cannot be estimated.
    if (const auto size = model->intake().frameSize()) inputs.resolution = QSize(size->first, size->second);
    inputs.framesPerSecond = model->frameAnalyzer().framesPerSecond();
    if (const auto audio = model->intake().audioInput()) {
        inputs.audioSampleRate = static_cast<std::int64_t>(audio->sampleRate);
    }
    return inputs;
}

void Storage::refreshRecordingTimeEstimate() {
    // A provider that was set replaces the model as the source entirely; its empty result also
    // ends the refresh.
    const auto inputs = estimateInputs_ ? estimateInputs_() : defaultEstimateInputs();
    if (!inputs) {
        return;
    }
    // All that depends on the settings is worked out before the measurement is queued, so the
    // worker gets plain copies and never touches the model. A setting changed meanwhile counts
    // from the next refresh.
    const std::int64_t rate = bytesPerSecond(*inputs);
    const bool hasResolution = inputs->resolution.has_value();
    const bool stopWhenLow = inputs->recording.stopWhenLowStorage;
    // Disks can hang (network mounts, spun-down drives): never on the main
    // thread, and one measurement at a time.
    static const auto measureQueue = SerialQueue::named(QueueLabels::storageMeasure);
    // The measurement holds the storage only weakly; publishing runs while it lives.
    measureQueue->async([weak = weak_from_this(), self = this, provider = spaceProvider_, folder = inputs->folder,
                         rate, hasResolution, stopWhenLow] {
        // The provider was copied into this block, so replacing it on the storage does not disturb
        // a measurement already queued.
        const Space space = provider(folder);
        postToMain(weak, [self, space, rate, hasResolution, stopWhenLow] {
            self->publish(space, rate, hasResolution, stopWhenLow);
        });
    });
}

// Updates the observable figures first and decides on the stop last, so the values are already
// current when the model is asked to stop.
void Storage::publish(const Space& space, std::int64_t rate, bool hasResolution, bool stopWhenLow) {
    QString message;
    if (hasResolution && space.free && rate != 0) {
        // Free bytes over bytes per second: 90 GB at 2,500,000 bytes a second lasts 36,000
        // seconds, ten hours. The check for a rate of 0 above keeps this division valid.
        const double seconds = double(*space.free) / double(rate);
        message = Texts::storageMonitorRecordingTimeInfo(DateComponentsFormatter::hoursMinutes(seconds))
                      .resolved();
    } else {
        message = LocalizedStringResource::plain("STORAGE_MONITOR_RECORDING_TIME_UNKNOWN").resolved();
    }
    // Ten minutes are 600 seconds: at 2,000,000 bytes a second the limit is 1.2 GB, and exactly
    // that much free already counts as low.
    const std::int64_t tenMinutes = hasResolution ? rate * 600 : 0;
    // Unknown free space counts as the largest possible number, so a disk that cannot be read does
    // not look full and stop a recording.
    const std::int64_t available = space.free.value_or(std::numeric_limits<std::int64_t>::max());
    const bool low = tenMinutes >= available;

    // Each signal goes out only when its value changed, and after the value is stored, so a
    // listener reads the new one. Two unknown values count as equal.
    if (space.total != totalDiskSpaceInBytes_) {
        totalDiskSpaceInBytes_ = space.total;
        Q_EMIT totalDiskSpaceInBytesChanged();
    }
    if (space.free != freeDiskSpaceInBytes_) {
        freeDiskSpaceInBytes_ = space.free;
        Q_EMIT freeDiskSpaceInBytesChanged();
    }
    if (message != recordingTimeMessage_) {
        recordingTimeMessage_ = message;
        Q_EMIT recordingTimeMessageChanged();
    }

    RecordingModel* model = recordingModel_.data();
    if (!model) {
        return;
    }
    // A measurement that finds no recording running clears the flag, which lets the next recording
    // be stopped again.
    const bool recording = model->stateSnapshot().recording;
    if (!recording) {
        lowStorageStopRequested_ = false;
        return;
    }
    // One stop per recording: later measurements while the engine is still
    // stopping must not stop (and alert) again.
    // Settings that could not be read keep the default, which stops.
    if (low && stopWhenLow && !lowStorageStopRequested_) {
        // Set before the call, so a publish that runs while the stop is under way already finds it
        // set.
        lowStorageStopRequested_ = true;
        model->stopForLowStorage(ByteCountFormatter::megabytes().string(space.free.value_or(0)));
    }
}

// ---- Health line ----

QString Storage::healthText(const HealthInputs& inputs, std::optional<std::int64_t> memoryBytes, bool recording,
                            std::chrono::steady_clock::time_point now) {
    // The measured rate counts only while the last frame is less than two seconds old; otherwise
    // the line shows 0.00 fps, so a rate left over from a stalled source does not appear as
    // current.
    double fps = 0;
    if (inputs.tracksFrameArrival && inputs.lastFrameDate && now - *inputs.lastFrameDate < std::chrono::seconds(2)) {
        fps = std::isfinite(inputs.framesPerSecond) ? inputs.framesPerSecond : 0;
    }
    const QString resolution = inputs.resolution
                                   ? Resolution::displayName(inputs.resolution->width(), inputs.resolution->height())
                                   : QStringLiteral("no video");
    const auto device = [](const std::optional<QString>& name) {
        return name ? QString::fromStdString(Log::escaped(name->toStdString(), 128)) : QStringLiteral("none");
    };
    // Whole mebibytes, rounded down: 157,286,400 bytes show as 150 MB. Unknown memory shows as 0.
    const std::int64_t megabytes = memoryBytes.value_or(0) / 1'048'576;
    return QString::fromStdString(fmt::format("Health: {:.2f} fps, {}, video: {}, audio: {}, memory: {} MB, recording: {}",
                                              fps, resolution.toStdString(), device(inputs.videoDevice).toStdString(),
                                              device(inputs.audioDevice).toStdString(), megabytes,
                                              recording ? "yes" : "no"));
}

Storage::HealthInputs Storage::defaultHealthInputs() const {
    // What the engine takes in now: the measured rate while frames arrive,
    // the picture's size, and the devices the recording screen shows.
    HealthInputs inputs;
    RecordingModel* model = recordingModel_.data();
    if (!model) return inputs;
    const RecordingIntake& intake = model->intake();
    // The intake notes every frame's arrival, whether or not the analyzer does.
    inputs.tracksFrameArrival = true;
    inputs.framesPerSecond = model->frameAnalyzer().framesPerSecond();
    // The arrival is read as nanoseconds on the steady clock, the same clock healthText compares
    // it with. Zero or less leaves the date empty, which gives 0.00 fps.
    if (const std::int64_t arrival = intake.lastFrameArrival(); arrival > 0) {
        inputs.lastFrameDate =
            std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::nanoseconds(arrival)));
    }
    if (const auto size = intake.frameSize()) inputs.resolution = QSize(size->first, size->second);
    const RecordingViewModel& view = model->view();
    if (const auto& video = view.activeVideoCaptureDevice()) inputs.videoDevice = video->name;
    if (const auto& audio = view.activeAudioCaptureDevice()) inputs.audioDevice = audio->name;
    return inputs;
}

void Storage::logHealth() {
    if (!isSupportRootOverridden()) {
        return;
    }
    // Without a model nothing is logged, even when a health provider is set, because the recording
    // state comes from the model.
    RecordingModel* model = recordingModel_.data();
    if (!model) {
        return;
    }
    const HealthInputs inputs = healthInputs_ ? healthInputs_() : defaultHealthInputs();
    const bool recording = model->stateSnapshot().recording;
    Log::recordingInfo(
        healthText(inputs, ProcessMemory::residentBytes(), recording, std::chrono::steady_clock::now()).toStdString());
}

} // namespace kestrin

#include "models/recording/RecordingViewModel.h"

#include "foundation/Formatters.h"
#include "models/recording/Recording.h"
#include "models/recording/RecordingSettingsDocument.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

using namespace std::chrono_literals;

constexpr auto kStatusMessageInterval = 2s;
constexpr ViewAnimation kStatusAnimation{ViewAnimation::Curve::linear, 100ms};
constexpr ViewAnimation kChangesAnimation{ViewAnimation::Curve::easeIn, 200ms};
constexpr auto kFinishChangesDelay = 300ms;
constexpr auto kFrameRateApplyDelay = 200ms;
constexpr auto kResolutionApplyDelay = 250ms;
constexpr std::chrono::microseconds kAudioFormatApplyDelay{50200};

// 24 frames per second in the timescale cameras report.
FrameRateRange startRange() { return {MediaTime{1000000, 24000000}, MediaTime{1000000, 24000000}, std::nullopt}; }

// The duration of one frame at numerator / denominator frames per second;
// none when the timescale cannot hold the numerator.
std::optional<MediaTime> frameDuration(std::int64_t numerator, std::int64_t denominator) {
    if (numerator < 1 || numerator > std::numeric_limits<std::int32_t>::max() || denominator < 1) return std::nullopt;
    return MediaTime{denominator, static_cast<std::int32_t>(numerator)};
}

bool sameResolution(const std::optional<Resolution>& a, const std::optional<Resolution>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

template <class List>
List mergedDevices(const List& current, List devices, CaptureFramework framework) {
    List merged;
    for (const auto& entry : current) {
        if (entry.device.framework != framework) merged.push_back(entry);
    }
    for (auto& entry : devices) merged.push_back(std::move(entry));
    std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return merged;
}

} // namespace

LocalizedStringResource title(RecordButtonState state) {
    switch (state) {
    case RecordButtonState::stopped: return LocalizedStringResource::plain("COMMON_RECORDING_RECORD_START_BUTTON_TITLE");
    case RecordButtonState::starting:
        return LocalizedStringResource::plain("COMMON_RECORDING_RECORD_STARTING_BUTTON_TITLE");
    case RecordButtonState::started: return LocalizedStringResource::plain("COMMON_RECORDING_RECORD_STOP_BUTTON_TITLE");
    case RecordButtonState::stopping:
        return LocalizedStringResource::plain("COMMON_RECORDING_RECORD_STOPPING_BUTTON_TITLE");
    }
    return LocalizedStringResource::plain("COMMON_RECORDING_RECORD_START_BUTTON_TITLE");
}

RecordingViewModel::RecordingViewModel(const RecordingModelConfig& config, QObject* parent)
    : QObject(parent), statusDebouncer_(kStatusMessageInterval), videoCaptureDevice_(config.videoCaptureDevice),
      videoSelectedResolution_(config.videoSelectedResolution), videoSelectedFrameRateRange_(startRange()),
      audioCaptureDevice_(config.audioCaptureDevice), recordingTimer_(new RecordingTimer(this)),
      cameraPreview_(new CameraPreview(this)) {}

RecordingViewModel::~RecordingViewModel() { statusDebouncer_.cancel(); }

void RecordingViewModel::animated(const ViewAnimation& animation, const std::function<void()>& change) {
    const auto outer = std::exchange(currentAnimation_, animation);
    change();
    currentAnimation_ = outer;
}

void RecordingViewModel::afterDelay(std::chrono::microseconds delay, std::function<void()> work) {
    // At least the delay: a timer counts whole milliseconds.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(delay);
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, this, std::move(work));
}

// ---- Plain properties ----

#define KESTRIN_VIEW_SETTER(Name, member, Type, signal)  \
    void RecordingViewModel::Name(Type value) {          \
        if (member == value) return;                     \
        member = std::move(value);                       \
        Q_EMIT signal();                                 \
    }

KESTRIN_VIEW_SETTER(setDisplayDimmed, displayDimmed_, bool, displayDimmedChanged)
KESTRIN_VIEW_SETTER(setStatusMessage, statusMessage_, std::optional<LocalizedStringResource>, statusMessageChanged)
KESTRIN_VIEW_SETTER(setVideoChangesInProgress, videoChangesInProgress_, bool, videoChangesInProgressChanged)
KESTRIN_VIEW_SETTER(setVideoCaptureDevice, videoCaptureDevice_, VideoCaptureDevice, videoCaptureDeviceChanged)
KESTRIN_VIEW_SETTER(setActiveVideoCaptureFrameRate, activeVideoCaptureFrameRate_, std::optional<FrameRate>,
                    activeVideoCaptureFrameRateChanged)
KESTRIN_VIEW_SETTER(setVideoSelectedResolution, videoSelectedResolution_, Resolution, videoSelectedResolutionChanged)
KESTRIN_VIEW_SETTER(setVideoSelectedNumerator, videoSelectedNumerator_, std::int64_t, videoSelectedNumeratorChanged)
KESTRIN_VIEW_SETTER(setVideoSelectedDenominator, videoSelectedDenominator_, std::int64_t,
                    videoSelectedDenominatorChanged)
KESTRIN_VIEW_SETTER(setAudioChangesInProgress, audioChangesInProgress_, bool, audioChangesInProgressChanged)
KESTRIN_VIEW_SETTER(setObservedAudioChannelCounts, observedAudioChannelCounts_, ChannelCounts,
                    observedAudioChannelCountsChanged)
KESTRIN_VIEW_SETTER(setDidObserveAudioChannels, didObserveAudioChannels_, bool, didObserveAudioChannelsChanged)
KESTRIN_VIEW_SETTER(setAudioCaptureDevice, audioCaptureDevice_, AudioCaptureDevice, audioCaptureDeviceChanged)
KESTRIN_VIEW_SETTER(setAudioSelectedSampleRate, audioSelectedSampleRate_, SampleRate, audioSelectedSampleRateChanged)
KESTRIN_VIEW_SETTER(setAudioSelectedBitDepth, audioSelectedBitDepth_, BitDepth, audioSelectedBitDepthChanged)
KESTRIN_VIEW_SETTER(setRecording, recording_, bool, recordingChanged)
KESTRIN_VIEW_SETTER(setRecordingButtonState, recordingButtonState_, RecordButtonState, recordingButtonStateChanged)

#undef KESTRIN_VIEW_SETTER

void RecordingViewModel::setVideoCaptureDevicesList(std::vector<DiscoveredVideoDevice> list) {
    videoCaptureDevicesList_ = std::move(list);
    Q_EMIT videoCaptureDevicesListChanged();
}

void RecordingViewModel::setActiveVideoCaptureDeviceEntry(std::optional<DiscoveredVideoDevice> entry) {
    activeVideoCaptureDevice_ = std::move(entry);
    Q_EMIT activeVideoCaptureDeviceChanged();
}

void RecordingViewModel::setActiveVideoCaptureResolutionValue(std::optional<Resolution> resolution) {
    if (sameResolution(activeVideoCaptureResolution_, resolution)) return;
    activeVideoCaptureResolution_ = resolution;
    Q_EMIT activeVideoCaptureResolutionChanged();
}

void RecordingViewModel::setVideoSelectedFrameRateRange(FrameRateRange range) {
    if (!(videoSelectedFrameRateRange_ == range)) {
        videoSelectedFrameRateRange_ = range;
        Q_EMIT videoSelectedFrameRateRangeChanged();
    } else {
        videoSelectedFrameRateRange_ = range;
    }
    videoSelectedFrameRateRangeDidSet();
}

void RecordingViewModel::videoSelectedFrameRateRangeDidSet() {
    // Selecting a range selects its fastest rate.
    setVideoSelectedNumerator(videoSelectedFrameRateRange_.minDuration.timescale);
    setVideoSelectedDenominator(videoSelectedFrameRateRange_.minDuration.value);
}

void RecordingViewModel::setAudioCaptureDevicesList(std::vector<DiscoveredAudioDevice> list) {
    audioCaptureDevicesList_ = std::move(list);
    Q_EMIT audioCaptureDevicesListChanged();
}

void RecordingViewModel::setActiveAudioCaptureDeviceEntry(std::optional<DiscoveredAudioDevice> entry) {
    activeAudioCaptureDevice_ = std::move(entry);
    Q_EMIT activeAudioCaptureDeviceChanged();
}

// ---- Status message ----

void RecordingViewModel::showStatusMessage(const LocalizedStringResource& message) {
    if (!statusMessage_) {
        animated(kStatusAnimation, [&] { setStatusMessage(message); });
    } else {
        setStatusMessage(message);
    }
    statusDebouncer_.debounce([this] { clearStatusMessage(); });
}

void RecordingViewModel::clearStatusMessage() {
    if (!statusMessage_) return;
    animated(kStatusAnimation, [&] { setStatusMessage(std::nullopt); });
}

// ---- Changes in progress ----

// Every change that begins or finishes takes a new number; a finish lowers
// the flag only when no other change came after it, so that the timer of an
// earlier change never lowers the flag of a newer one early.
void RecordingViewModel::markVideoChangesInProgress() {
    ++videoChangesGeneration_;
    setVideoChangesInProgress(true);
}
void RecordingViewModel::markAudioChangesInProgress() {
    ++audioChangesGeneration_;
    setAudioChangesInProgress(true);
}

void RecordingViewModel::beginVideoChanges() {
    ++videoChangesGeneration_;
    if (!videoChangesInProgress_) animated(kChangesAnimation, [this] { markVideoChangesInProgress(); });
}

void RecordingViewModel::beginAudioChanges() {
    ++audioChangesGeneration_;
    if (!audioChangesInProgress_) animated(kChangesAnimation, [this] { markAudioChangesInProgress(); });
}

void RecordingViewModel::finishVideoChanges(std::function<void()> done) {
    const std::uint64_t generation = ++videoChangesGeneration_;
    afterDelay(kFinishChangesDelay, [this, generation, done = std::move(done)] {
        if (generation == videoChangesGeneration_) setVideoChangesInProgress(false);
        if (done) done();
    });
}

void RecordingViewModel::finishAudioChanges(std::function<void()> done) {
    const std::uint64_t generation = ++audioChangesGeneration_;
    afterDelay(kFinishChangesDelay, [this, generation, done = std::move(done)] {
        if (generation == audioChangesGeneration_) setAudioChangesInProgress(false);
        if (done) done();
    });
}

// ---- Video device and format selection ----

QString RecordingViewModel::frameRateText(double framesPerSecond) {
    if (!std::isfinite(framesPerSecond)) return QStringLiteral("unknown");
    const QString text = Double::groupedUpToDecimals(framesPerSecond, 2);
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

QString RecordingViewModel::frameIntervalText(double seconds) {
    if (!std::isfinite(seconds)) return QStringLiteral("unknown");
    const QString text = Double::groupedUpToDecimals(seconds, 4);
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

QString RecordingViewModel::videoSelectedFrameRateText() const {
    if (videoSelectedDenominator_ == 0) return QStringLiteral("unknown");
    return frameRateText(static_cast<double>(videoSelectedNumerator_) / static_cast<double>(videoSelectedDenominator_));
}

QString RecordingViewModel::videoSelectedFrameIntervalText() const {
    // A zero numerator would read as an infinite interval.
    if (videoSelectedNumerator_ == 0 || videoSelectedDenominator_ == 0) return QStringLiteral("unknown");
    return frameIntervalText(1.0 / (static_cast<double>(videoSelectedNumerator_) /
                                    static_cast<double>(videoSelectedDenominator_)));
}

bool RecordingViewModel::isVideoSelectedResolutionSupported() const {
    if (!activeVideoCaptureDevice_ || !activeVideoCaptureDevice_->resolutions) return false;
    const auto& list = *activeVideoCaptureDevice_->resolutions;
    return std::any_of(list.begin(), list.end(), [&](const VideoDimensions& d) {
        return d.width == videoSelectedResolution_.width() && d.height == videoSelectedResolution_.height();
    });
}

bool RecordingViewModel::isVideoSelectedFrameRateSupported() const {
    if (!activeVideoCaptureDevice_) return false;
    const auto ranges = activeVideoCaptureDevice_->frameRateRanges(
        {videoSelectedResolution_.width(), videoSelectedResolution_.height()});
    if (!ranges || ranges->empty()) return false;
    const auto& selected = videoSelectedFrameRateRange_;
    if (std::none_of(ranges->begin(), ranges->end(), [&](const FrameRateRange& r) { return r == selected; }))
        return false;
    const auto duration = frameDuration(videoSelectedNumerator_, videoSelectedDenominator_);
    if (!duration) return false;
    // MediaTime compares exactly, whatever the timescales.
    return !(*duration < selected.minDuration) && !(selected.maxDuration < *duration);
}

void RecordingViewModel::updateVideoCaptureDevices(std::vector<DiscoveredVideoDevice> devices,
                                                   CaptureFramework framework) {
    setVideoCaptureDevicesList(mergedDevices(videoCaptureDevicesList_, std::move(devices), framework));
    refreshActiveVideoCaptureDevice(videoCaptureDevice_.framework, videoCaptureDevice_.uniqueId);
}

void RecordingViewModel::refreshActiveVideoCaptureDevice(CaptureFramework framework, const QString& uniqueId) {
    const auto found = std::find_if(videoCaptureDevicesList_.begin(), videoCaptureDevicesList_.end(),
                                    [&](const DiscoveredVideoDevice& entry) {
                                        return entry.device.framework == framework && entry.device.uniqueId == uniqueId;
                                    });
    setActiveVideoCaptureDeviceEntry(found == videoCaptureDevicesList_.end() ? std::nullopt
                                                                              : std::optional(*found));
}

void RecordingViewModel::setActiveVideoCaptureDevice(const VideoCaptureDevice& device) {
    for (auto& entry : videoCaptureDevicesList_) {
        if (entry.device.framework == device.framework && entry.device.uniqueId == device.uniqueId) {
            entry.device = device;
            Q_EMIT videoCaptureDevicesListChanged();
            return;
        }
    }
}

void RecordingViewModel::setActiveVideoCaptureResolution(std::optional<Resolution> resolution, bool quarterTurn) {
    setActiveVideoCaptureResolutionValue(resolution);
    if (!resolution) return;
    setVideoSelectedResolution(quarterTurn ? Resolution(resolution->height(), resolution->width()) : *resolution);
}

void RecordingViewModel::loadVideoSelections(const Recording& recording) {
    if (!activeVideoCaptureDevice_) return;
    const auto preferred = activeVideoCaptureDevice_->preferredFrameRateRange(
        {videoSelectedResolution_.width(), videoSelectedResolution_.height()});
    if (recording.frameRate) {
        // The range first: its observer would otherwise overwrite the stored numbers.
        setVideoSelectedFrameRateRange(recording.frameRate->range);
        setVideoSelectedNumerator(recording.frameRate->numerator);
        setVideoSelectedDenominator(recording.frameRate->denominator);
    } else if (preferred) {
        setVideoSelectedFrameRateRange(*preferred);
        setVideoSelectedNumerator(preferred->minDuration.timescale);
        setVideoSelectedDenominator(preferred->minDuration.value);
    }
}

void RecordingViewModel::selectRecordingResolution(const Recording& recording) {
    setVideoSelectedResolution(Resolution(recording.resolution.width, recording.resolution.height));
}

void RecordingViewModel::applyVideoSelectedFrameRate(const Recording&) {
    const auto duration = frameDuration(videoSelectedNumerator_, videoSelectedDenominator_);
    // A fraction no frame duration can express is not written.
    if (!duration) return;
    beginVideoChanges();
    const FrameRate rate{videoSelectedFrameRateRange_, *duration, *duration};
    const Resolution resolution = videoSelectedResolution_;
    afterDelay(kFrameRateApplyDelay, [this, rate, resolution] {
        if (document_) document_->selectVideoFormat({{resolution.width(), resolution.height()}, rate});
    });
}

void RecordingViewModel::applyVideoSelectedResolution(const Recording& recording) {
    if (recording.resolution.width == videoSelectedResolution_.width() &&
        recording.resolution.height == videoSelectedResolution_.height())
        return;
    beginVideoChanges();
    const Resolution resolution = videoSelectedResolution_;
    afterDelay(kResolutionApplyDelay, [this, resolution] {
        if (document_) document_->selectVideoFormat({{resolution.width(), resolution.height()}, std::nullopt});
    });
}

// ---- Audio device and format selection ----

QString RecordingViewModel::deviceKey(const AudioCaptureDevice& device) {
    return QString::number(rawValue(device.framework)) + QLatin1Char(':') + device.uniqueId;
}

bool RecordingViewModel::isAudioSelectedSampleRateSupported() const {
    if (!activeAudioCaptureDevice_ || !activeAudioCaptureDevice_->sampleRates) return false;
    const auto& rates = *activeAudioCaptureDevice_->sampleRates;
    return std::find(rates.begin(), rates.end(), audioSelectedSampleRate_) != rates.end();
}

bool RecordingViewModel::isAudioSelectedFormatSupported() const {
    if (!activeAudioCaptureDevice_) return false;
    const auto depths = activeAudioCaptureDevice_->bitDepths(audioSelectedSampleRate_.rawValue);
    if (!depths) return false;
    return std::find(depths->begin(), depths->end(), audioSelectedBitDepth_) != depths->end();
}

void RecordingViewModel::updateAudioCaptureDevices(std::vector<DiscoveredAudioDevice> devices,
                                                   CaptureFramework framework) {
    setAudioCaptureDevicesList(mergedDevices(audioCaptureDevicesList_, std::move(devices), framework));
    refreshActiveAudioCaptureDevice(audioCaptureDevice_);
}

void RecordingViewModel::refreshActiveAudioCaptureDevice(const AudioCaptureDevice& device) {
    const auto found = std::find_if(audioCaptureDevicesList_.begin(), audioCaptureDevicesList_.end(),
                                    [&](const DiscoveredAudioDevice& entry) {
                                        return entry.device.framework == device.framework &&
                                               entry.device.uniqueId == device.uniqueId;
                                    });
    setActiveAudioCaptureDeviceEntry(found == audioCaptureDevicesList_.end() ? std::nullopt
                                                                              : std::optional(*found));
}

void RecordingViewModel::setActiveAudioCaptureDevice(const AudioCaptureDevice& device) {
    for (auto& entry : audioCaptureDevicesList_) {
        if (entry.device.framework == device.framework && entry.device.uniqueId == device.uniqueId) {
            entry.device = device;
            Q_EMIT audioCaptureDevicesListChanged();
            return;
        }
    }
}

std::optional<std::int64_t> RecordingViewModel::observedAudioChannelCount(const AudioCaptureDevice& device) const {
    const auto found = observedAudioChannelCounts_.find(deviceKey(device));
    if (found == observedAudioChannelCounts_.end()) return std::nullopt;
    return found->second;
}

void RecordingViewModel::setObservedAudioChannelCount(std::optional<std::int64_t> count,
                                                      const AudioCaptureDevice& device) {
    if (count) {
        observedAudioChannelCounts_[deviceKey(device)] = *count;
    } else {
        observedAudioChannelCounts_.erase(deviceKey(device));
    }
    Q_EMIT observedAudioChannelCountsChanged();
}

void RecordingViewModel::setActiveAudioCaptureSampleRate(std::optional<SampleRate> rate) {
    if (activeAudioCaptureSampleRate_ != rate) {
        activeAudioCaptureSampleRate_ = rate;
        Q_EMIT activeAudioCaptureSampleRateChanged();
    }
    if (rate) setAudioSelectedSampleRate(*rate);
}

void RecordingViewModel::setActiveAudioCaptureBitDepth(std::optional<BitDepth> depth) {
    if (activeAudioCaptureBitDepth_ != depth) {
        activeAudioCaptureBitDepth_ = depth;
        Q_EMIT activeAudioCaptureBitDepthChanged();
    }
    if (depth) setAudioSelectedBitDepth(*depth);
}

void RecordingViewModel::loadAudioSelections(const Recording& recording) {
    if (!activeAudioCaptureDevice_) return;
    const auto preferred = activeAudioCaptureDevice_->preferredFormat(recording.audioCodec);
    if (recording.audioFormat) {
        setAudioSelectedSampleRate(recording.audioFormat->sampleRate);
        setAudioSelectedBitDepth(recording.audioFormat->bitDepth);
    } else if (activeAudioCaptureSampleRate_ && activeAudioCaptureBitDepth_) {
        setAudioSelectedSampleRate(*activeAudioCaptureSampleRate_);
        setAudioSelectedBitDepth(*activeAudioCaptureBitDepth_);
    } else if (preferred) {
        setAudioSelectedSampleRate(preferred->sampleRate);
        setAudioSelectedBitDepth(preferred->bitDepth);
    }
}

void RecordingViewModel::applyAudioSelectedFormat(const Recording&) {
    beginAudioChanges();
    const RecordingAudioFormat format{audioSelectedSampleRate_, audioSelectedBitDepth_};
    afterDelay(kAudioFormatApplyDelay, [this, format] {
        // Without a document there is nothing to save and no one to hand it to.
        if (!document_) return;
        Recording edited = document_->recording();
        // The same choice again is stored as it is, saved, and asked of the
        // device once more; a changed one reaches the device when it is stored.
        if (edited.audioFormat == format) {
            document_->scheduleSave();
            return document_->applyRecordingAudioChange(AudioFormat{format.sampleRate, format.bitDepth});
        }
        edited.audioFormat = format;
        document_->setRecording(std::move(edited));
    });
}

} // namespace kestrin

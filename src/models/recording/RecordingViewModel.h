#pragma once

#include "foundation/Debouncer.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsControl.h"
#include "models/capture/AudioFormat.h"
#include "models/capture/CameraPreview.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/DiscoveredAudioDevice.h"
#include "models/capture/VideoFormat.h"
#include "models/layout/composition/Resolution.h"
#include "models/recording/RecordingModelState.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin {

struct Recording;
class RecordingSettingsDocument;

// The record button's text: a localized key per state.
LocalizedStringResource title(RecordButtonState state);

// How the screen animates a published change.
struct ViewAnimation {
    enum class Curve { linear, easeIn };
    Curve curve = Curve::linear;
    std::chrono::milliseconds duration{0};
    friend bool operator==(const ViewAnimation&, const ViewAnimation&) = default;
};

// The observable state of the recording screen: one per process, made and
// owned by the recording model. Every property has a getter, a setter and
// a NOTIFY signal; an equal write is stored silently, except the two device
// lists and the two active device entries, which always notify.
// Main thread only; its delayed work runs on the main thread too.
class RecordingViewModel : public QObject {
    Q_OBJECT
public:
    // Device key to channel count.
    using ChannelCounts = std::map<QString, std::int64_t>;

    explicit RecordingViewModel(const RecordingModelConfig& config, QObject* parent = nullptr);
    ~RecordingViewModel() override;

    // ---- Screen ----
    bool displayDimmed() const { return displayDimmed_; }
    void setDisplayDimmed(bool dimmed);
    const std::optional<LocalizedStringResource>& statusMessage() const { return statusMessage_; }
    void setStatusMessage(std::optional<LocalizedStringResource> message);
    Debouncer& statusDebouncer() { return statusDebouncer_; }

    // ---- Video ----
    bool videoChangesInProgress() const { return videoChangesInProgress_; }
    void setVideoChangesInProgress(bool inProgress);
    const std::vector<DiscoveredVideoDevice>& videoCaptureDevicesList() const { return videoCaptureDevicesList_; }
    void setVideoCaptureDevicesList(std::vector<DiscoveredVideoDevice> list);
    const VideoCaptureDevice& videoCaptureDevice() const { return videoCaptureDevice_; }
    void setVideoCaptureDevice(VideoCaptureDevice device);
    const std::optional<DiscoveredVideoDevice>& activeVideoCaptureDevice() const { return activeVideoCaptureDevice_; }
    void setActiveVideoCaptureDeviceEntry(std::optional<DiscoveredVideoDevice> entry);
    const std::optional<Resolution>& activeVideoCaptureResolution() const { return activeVideoCaptureResolution_; }
    void setActiveVideoCaptureResolutionValue(std::optional<Resolution> resolution);
    const std::optional<FrameRate>& activeVideoCaptureFrameRate() const { return activeVideoCaptureFrameRate_; }
    void setActiveVideoCaptureFrameRate(std::optional<FrameRate> rate);
    const Resolution& videoSelectedResolution() const { return videoSelectedResolution_; }
    void setVideoSelectedResolution(Resolution resolution);
    const FrameRateRange& videoSelectedFrameRateRange() const { return videoSelectedFrameRateRange_; }
    // Also an equal range runs videoSelectedFrameRateRangeDidSet.
    void setVideoSelectedFrameRateRange(FrameRateRange range);
    std::int64_t videoSelectedNumerator() const { return videoSelectedNumerator_; }
    void setVideoSelectedNumerator(std::int64_t numerator);
    std::int64_t videoSelectedDenominator() const { return videoSelectedDenominator_; }
    void setVideoSelectedDenominator(std::int64_t denominator);

    // ---- Audio ----
    bool audioChangesInProgress() const { return audioChangesInProgress_; }
    void setAudioChangesInProgress(bool inProgress);
    const std::vector<DiscoveredAudioDevice>& audioCaptureDevicesList() const { return audioCaptureDevicesList_; }
    void setAudioCaptureDevicesList(std::vector<DiscoveredAudioDevice> list);
    const ChannelCounts& observedAudioChannelCounts() const { return observedAudioChannelCounts_; }
    void setObservedAudioChannelCounts(ChannelCounts counts);
    bool didObserveAudioChannels() const { return didObserveAudioChannels_; }
    void setDidObserveAudioChannels(bool observed);
    const AudioCaptureDevice& audioCaptureDevice() const { return audioCaptureDevice_; }
    void setAudioCaptureDevice(AudioCaptureDevice device);
    const std::optional<DiscoveredAudioDevice>& activeAudioCaptureDevice() const { return activeAudioCaptureDevice_; }
    void setActiveAudioCaptureDeviceEntry(std::optional<DiscoveredAudioDevice> entry);
    const std::optional<SampleRate>& activeAudioCaptureSampleRate() const { return activeAudioCaptureSampleRate_; }
    const std::optional<BitDepth>& activeAudioCaptureBitDepth() const { return activeAudioCaptureBitDepth_; }
    const SampleRate& audioSelectedSampleRate() const { return audioSelectedSampleRate_; }
    void setAudioSelectedSampleRate(SampleRate rate);
    const BitDepth& audioSelectedBitDepth() const { return audioSelectedBitDepth_; }
    void setAudioSelectedBitDepth(BitDepth depth);

    // ---- Recording ----
    bool recording() const { return recording_; }
    void setRecording(bool recording);
    RecordButtonState recordingButtonState() const { return recordingButtonState_; }
    void setRecordingButtonState(RecordButtonState state);
    RecordingTimer& recordingTimer() const { return *recordingTimer_; }
    CameraPreview& cameraPreview() const { return *cameraPreview_; }

    // The animation of the change being published: valid inside a NOTIFY
    // signal's handlers, none for a change shown without animation.
    const std::optional<ViewAnimation>& currentAnimation() const { return currentAnimation_; }

    // ---- Status message and changes in progress ----
    // Shows the message until 2 s after the last call.
    void showStatusMessage(const LocalizedStringResource& message);
    // Run by the status debouncer.
    void clearStatusMessage();
    void markVideoChangesInProgress();
    void markAudioChangesInProgress();
    // Raise the flag with the screen's ease-in when it is not raised yet.
    void beginVideoChanges();
    void beginAudioChanges();
    // Clear the flag 300 ms from now unless another change begins or
    // finishes meanwhile; done runs afterwards either way.
    void finishVideoChanges(std::function<void()> done = {});
    void finishAudioChanges(std::function<void()> done = {});

    // ---- Video device and format selection ----
    static constexpr std::pair<std::int64_t, std::int64_t> numeratorRange{1, std::numeric_limits<std::int32_t>::max()};
    static constexpr std::pair<std::int64_t, std::int64_t> denominatorRange{1,
                                                                            std::numeric_limits<std::int64_t>::max()};
    // Locale decimal, grouped, with 0 to 2 (rate) or 0 to 4 (interval) fraction digits;
    // "unknown" for a value that is not a finite number.
    static QString frameRateText(double framesPerSecond);
    static QString frameIntervalText(double seconds);

    QString videoSelectedFrameRateText() const;
    QString videoSelectedFrameIntervalText() const;
    bool isVideoSelectedResolutionSupported() const;
    bool isVideoSelectedFrameRateSupported() const;
    // The full list of one framework's video sources.
    void updateVideoCaptureDevices(std::vector<DiscoveredVideoDevice> devices, CaptureFramework framework);
    // Updates the list entry of that source with a changed device record.
    void setActiveVideoCaptureDevice(const VideoCaptureDevice& device);
    // The delivered resolution; a quarter turn exchanges the selected sides.
    void setActiveVideoCaptureResolution(std::optional<Resolution> resolution, bool quarterTurn);
    void loadVideoSelections(const Recording& recording);
    void selectRecordingResolution(const Recording& recording);
    // Reach the document's recording settings 200 ms (rate) or 250 ms
    // (resolution) after the call.
    void applyVideoSelectedFrameRate(const Recording& recording);
    void applyVideoSelectedResolution(const Recording& recording);
    void refreshActiveVideoCaptureDevice(CaptureFramework framework, const QString& uniqueId);

    // ---- Audio device and format selection ----
    // "1:BuiltInMic": the framework's position, a colon, the unique id.
    static QString deviceKey(const AudioCaptureDevice& device);
    bool isAudioSelectedSampleRateSupported() const;
    bool isAudioSelectedFormatSupported() const;
    void updateAudioCaptureDevices(std::vector<DiscoveredAudioDevice> devices, CaptureFramework framework);
    void setActiveAudioCaptureDevice(const AudioCaptureDevice& device);
    std::optional<std::int64_t> observedAudioChannelCount(const AudioCaptureDevice& device) const;
    // Notifies on every call; no count removes the device's entry.
    void setObservedAudioChannelCount(std::optional<std::int64_t> count, const AudioCaptureDevice& device);
    void refreshActiveAudioCaptureDevice(const AudioCaptureDevice& device);
    void setActiveAudioCaptureSampleRate(std::optional<SampleRate> rate);
    void setActiveAudioCaptureBitDepth(std::optional<BitDepth> depth);
    void loadAudioSelections(const Recording& recording);
    // Reaches the document's recording settings 50.2 ms after the call.
    void applyAudioSelectedFormat(const Recording& recording);

    // Where the delayed applies write; none skips the write. The coordinator
    // sets it and clears it before the document goes.
    void setRecordingSettingsDocument(RecordingSettingsDocument* document) { document_ = document; }
    RecordingSettingsDocument* recordingSettingsDocument() const { return document_; }

Q_SIGNALS:
    void displayDimmedChanged();
    void statusMessageChanged();
    void videoChangesInProgressChanged();
    void videoCaptureDevicesListChanged();
    void videoCaptureDeviceChanged();
    void activeVideoCaptureDeviceChanged();
    void activeVideoCaptureResolutionChanged();
    void activeVideoCaptureFrameRateChanged();
    void videoSelectedResolutionChanged();
    void videoSelectedFrameRateRangeChanged();
    void videoSelectedNumeratorChanged();
    void videoSelectedDenominatorChanged();
    void audioChangesInProgressChanged();
    void audioCaptureDevicesListChanged();
    void observedAudioChannelCountsChanged();
    void didObserveAudioChannelsChanged();
    void audioCaptureDeviceChanged();
    void activeAudioCaptureDeviceChanged();
    void activeAudioCaptureSampleRateChanged();
    void activeAudioCaptureBitDepthChanged();
    void audioSelectedSampleRateChanged();
    void audioSelectedBitDepthChanged();
    void recordingChanged();
    void recordingButtonStateChanged();

private:
    // Publishes a change inside an animation.
    void animated(const ViewAnimation& animation, const std::function<void()>& change);
    void videoSelectedFrameRateRangeDidSet();
    // Runs work on the main thread after at least the delay, unless this is gone.
    void afterDelay(std::chrono::microseconds delay, std::function<void()> work);

    bool displayDimmed_ = false;
    std::optional<LocalizedStringResource> statusMessage_;
    Debouncer statusDebouncer_;
    bool videoChangesInProgress_ = false;
    std::uint64_t videoChangesGeneration_ = 0;
    std::vector<DiscoveredVideoDevice> videoCaptureDevicesList_;
    VideoCaptureDevice videoCaptureDevice_;
    std::optional<DiscoveredVideoDevice> activeVideoCaptureDevice_;
    std::optional<Resolution> activeVideoCaptureResolution_;
    std::optional<FrameRate> activeVideoCaptureFrameRate_;
    Resolution videoSelectedResolution_;
    FrameRateRange videoSelectedFrameRateRange_;
    std::int64_t videoSelectedNumerator_ = 1;
    std::int64_t videoSelectedDenominator_ = 1;
    bool audioChangesInProgress_ = false;
    std::uint64_t audioChangesGeneration_ = 0;
    std::vector<DiscoveredAudioDevice> audioCaptureDevicesList_;
    ChannelCounts observedAudioChannelCounts_;
    bool didObserveAudioChannels_ = false;
    AudioCaptureDevice audioCaptureDevice_;
    std::optional<DiscoveredAudioDevice> activeAudioCaptureDevice_;
    std::optional<SampleRate> activeAudioCaptureSampleRate_;
    std::optional<BitDepth> activeAudioCaptureBitDepth_;
    SampleRate audioSelectedSampleRate_{0};
    BitDepth audioSelectedBitDepth_{0, false};
    bool recording_ = false;
    RecordButtonState recordingButtonState_ = RecordButtonState::stopped;
    RecordingTimer* recordingTimer_;
    CameraPreview* cameraPreview_;

    std::optional<ViewAnimation> currentAnimation_;
    RecordingSettingsDocument* document_ = nullptr;
};

} // namespace kestrin

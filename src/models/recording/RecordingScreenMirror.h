#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/VideoFormat.h"
#include "models/layout/composition/Resolution.h"

#include <QObject>

#include <cstdint>
#include <optional>

namespace kestrin {

class RecordingModel;
struct RecordingModelConfig;

// The devices and formats the recording model has applied, each kept here
// and mirrored into the recording screen's view model when it changes. Main
// thread only; it holds no lock. observeAudioChannelCount alone may be
// called on any thread: it posts to the main thread.
class RecordingScreenMirror : public QObject {
    Q_OBJECT
public:
    RecordingScreenMirror(RecordingModel& model, const RecordingModelConfig& config);

    // The applied devices and formats; the empty device stands for none.
    const VideoCaptureDevice& videoCaptureDevice() const { return videoCaptureDevice_; }
    const AudioCaptureDevice& audioCaptureDevice() const { return audioCaptureDevice_; }
    const std::optional<VideoDimensions>& activeVideoCaptureResolution() const { return activeVideoCaptureResolution_; }
    const std::optional<FrameRate>& activeVideoCaptureFrameRate() const { return activeVideoCaptureFrameRate_; }
    const std::optional<SampleRate>& activeAudioCaptureDeviceSampleRate() const { return activeAudioSampleRate_; }
    const std::optional<BitDepth>& activeAudioCaptureDeviceBitDepth() const { return activeAudioBitDepth_; }
    bool didObserveAudioChannels() const { return didObserveAudioChannels_; }

    // Each setter stores the value and brings the view model up to date when
    // it changed.
    void setVideoCaptureDevice(const VideoCaptureDevice& device);
    void setAudioCaptureDevice(const AudioCaptureDevice& device);
    void setActiveVideoCaptureResolution(std::optional<Resolution> resolution);
    // The writer takes the rate too, as a fraction of the shortest frame duration.
    void setActiveVideoCaptureFrameRate(std::optional<FrameRate> rate);
    void setActiveAudioCaptureDeviceSampleRate(std::optional<SampleRate> rate);
    void setActiveAudioCaptureDeviceBitDepth(std::optional<BitDepth> depth);
    // Both at once; observers hear of it once.
    void setActiveAudioFormat(const std::optional<SampleRate>& rate, const std::optional<BitDepth>& depth);
    void setDidObserveAudioChannels(bool observed);
    // Any thread: the channel count seen in a device's audio reaches the
    // view model on the main thread.
    void observeAudioChannelCount(std::optional<std::int64_t> count, const AudioCaptureDevice& device);

Q_SIGNALS:
    void audioCaptureDeviceChanged();
    void activeVideoCaptureFormatChanged();
    void activeAudioCaptureFormatChanged();
    void didObserveAudioChannelsChanged();

private:
    RecordingModel& model_;
    VideoCaptureDevice videoCaptureDevice_;
    AudioCaptureDevice audioCaptureDevice_;
    std::optional<VideoDimensions> activeVideoCaptureResolution_;
    std::optional<FrameRate> activeVideoCaptureFrameRate_;
    std::optional<SampleRate> activeAudioSampleRate_;
    std::optional<BitDepth> activeAudioBitDepth_;
    bool didObserveAudioChannels_ = false;
};

} // namespace kestrin

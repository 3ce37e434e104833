#pragma once

#include "models/capture/AudioSampleBuffer.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/PixelBuffer.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/capture/VideoSampleBuffer.h"
#include "models/capture/ndi/NDITaskQueue.h"
#include "platform/NdiApi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

// What a receiver pulls, by its stored value.
enum class NDIObserves { audio = 0, video = 1, audioVideo = 2 };

class NDIReceiver;

// Told on the receiver's queue; must not hold it for long.
class NDIReceiverDelegate {
public:
    virtual ~NDIReceiverDelegate() = default;
    virtual void didOutputVideo(NDIReceiver& receiver, const VideoSampleBufferRef& buffer) = 0;
    virtual void didOutputAudio(NDIReceiver& receiver, const AudioSampleBufferRef& buffer) = 0;
};

// Pulls one sender through the library's frame-sync on a timeline of its own:
// one pass per frame at the sender's rate (or per 1/60 s of audio alone), each
// at an absolute deadline derived from all media time delivered so far, so
// that no rounding accumulates. Media time counts 1/120000 s ticks.
//
// Every field lives on the receiver's own queue ("app.kestrinhq.Kestrin.ndiReceiver").
// The owner's calls block on that queue and must not be made from it.
// A frame that cannot be timed (no frame rate, or one outside 1-240 fps) is
// logged once and polled again 33 ms later, so the input comes back when the
// sender's frames do; frames whose size or stride do not fit are dropped.
class NDIReceiver : public std::enable_shared_from_this<NDIReceiver> {
public:
    static constexpr std::int64_t timescale = 120000;
    static constexpr std::int32_t audioSampleRate = 48000;
    static constexpr std::int64_t audioOnlyStep = 2000; // ticks, 1/60 s
    static constexpr auto videoRetry = std::chrono::milliseconds(33);
    static constexpr auto audioRetry = std::chrono::milliseconds(17);
    static constexpr int poolBufferCount = 6;
    static constexpr double minimumFrameRate = 1;
    static constexpr double maximumFrameRate = 240;

    // Connects at once; the record's texts need to stay valid during this call only.
    static std::shared_ptr<NDIReceiver> make(std::shared_ptr<ndi::NdiApi> api, std::shared_ptr<NDITaskQueue> queue,
                                             NDISource source, const ndi::SourceRecord& record,
                                             const std::string& receiverName, NDIObserves observing);
    ~NDIReceiver();
    NDIReceiver(const NDIReceiver&) = delete;
    NDIReceiver& operator=(const NDIReceiver&) = delete;

    const NDISource& source() const { return source_; }
    const std::shared_ptr<NDITaskQueue>& queue() const { return queue_; }

    void setDelegate(std::weak_ptr<NDIReceiverDelegate> delegate);
    void startIfNeeded();
    // Stops the loop (a pass already scheduled is cancelled), destroys the
    // library's instances and clears the timeline. The receiver is inert after.
    void disconnect();
    // Values outside the signed 32-bit range are refused (false).
    bool setAudioChannelCount(std::int64_t count);
    void setObserving(NDIObserves observing);

    // Read on the queue, for tests and logs.
    bool isCapturing();
    NDIObserves observing();
    std::int32_t audioChannelCount();
    bool isConnected();

private:
    NDIReceiver(std::shared_ptr<ndi::NdiApi> api, std::shared_ptr<NDITaskQueue> queue, NDISource source,
                NDIObserves observing);
    void start();
    void videoPass();
    void audioOnlyPass();
    void scheduleAt(NDITaskQueue::Clock::time_point deadline);
    void scheduleNextOnTimeline();
    void reset();
    // Logs once until reset.
    void refuse(std::string_view reason);
    MediaTime at(std::int64_t ticks) const;

    // Frames in a pooled buffer (RGBA, BGRA or 4:2:2), timed on the host clock.
    VideoSampleBufferRef makeVideoSampleBuffer(const ndi::VideoFrame& frame, MediaTime duration, MediaTime presentation);
    PixelBufferRef copyVideoFrame(const ndi::VideoFrame& frame);
    AudioSampleBufferRef makeAudioSampleBuffer(const ndi::AudioFrame& frame, MediaTime presentation);

    const std::shared_ptr<ndi::NdiApi> api_;
    const std::shared_ptr<NDITaskQueue> queue_;
    const NDISource source_;
    // Queue state.
    ndi::Receiver* receiver_ = nullptr;
    ndi::FrameSync* frameSync_ = nullptr;
    bool isCapturing_ = false;
    std::optional<NDITaskQueue::Clock::time_point> referenceTime_;
    std::optional<MediaTime> hardwareTimeDelta_; // timescale 120000
    std::int64_t accumulatedTime_ = 0;
    NDIObserves observing_;
    std::weak_ptr<NDIReceiverDelegate> delegate_;
    std::shared_ptr<PixelBufferPool> pixelBufferPool_;
    std::optional<VideoDimensions> currentFrameSize_;
    std::optional<FourCharCode> currentPixelFormat_;
    bool invalidPixelFormatNotified_ = false;
    bool refusalNotified_ = false;
    std::optional<AudioStreamBasicDescription> audioFormat_;
    std::int32_t audioChannelCount_ = 0;
    std::shared_ptr<WorkItem> nextPass_;
};

} // namespace kestrin

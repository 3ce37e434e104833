#pragma once

#include "models/capture/RecordingFrameworkModel.h"
#include "models/capture/ndi/NDIDiscovery.h"
#include "models/capture/ndi/NDIReceiver.h"
#include "models/capture/ndi/NDIRecordingEngine.h"
#include "models/capture/ndi/NDITaskQueue.h"
#include "platform/NdiApi.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace kestrin {

// The NDI capture source: lists the senders the discovery sees as video and
// audio devices of the engine, and runs the receivers of the selected ones.
// One sender selected for both is served by a single receiver that pulls
// video with its audio.
//
// State lives on the main thread. Discovery news arrives on the discovery
// queue and is moved to the main thread; sample buffers go from a receiver's
// queue to the engine's capture queue, where they are checked against a
// snapshot of the selected senders kept under its own lock.
class NDIModel : public RecordingFrameworkModel,
                 public RecordingFrameworkChannels,
                 public NDIDiscoveryDelegate,
                 public NDIReceiverDelegate,
                 public std::enable_shared_from_this<NDIModel> {
public:
    static constexpr const char* videoReceiverName = "Kestrin NDI Video Receiver";
    static constexpr const char* audioReceiverName = "Kestrin NDI Audio Receiver";

    // None when there is no library or it does not initialise: the engine
    // then runs without an NDI source. accessAuthorized answers whether the
    // camera and the microphone may both be used.
    static std::shared_ptr<NDIModel> make(std::shared_ptr<ndi::NdiApi> api, NDIQueues queues,
                                          std::function<bool()> accessAuthorized);
    ~NDIModel() override;
    NDIModel(const NDIModel&) = delete;
    NDIModel& operator=(const NDIModel&) = delete;

    void setRecordingModel(std::weak_ptr<NDIRecordingEngine> engine);

    void start();
    void stop();
    // The engine's capture stop: the receiver goes, the selection stays, and
    // the receiver comes back when its sender is seen again.
    void stopVideoReceiver();
    void stopAudioReceiver();

    // Also used by a timecode reader, which becomes the receiver's delegate and
    // passes its audio on to its receiveAudio (AudioCaptureProcessor). Neither
    // started nor given a delegate here.
    std::variant<std::shared_ptr<NDIReceiver>, CaptureDeviceError> makeVideoReceiver(const NDISource& source,
                                                                                    NDIObserves observes);
    std::variant<std::shared_ptr<NDIReceiver>, CaptureDeviceError> makeAudioReceiver(const NDISource& source);

    // RecordingFrameworkModel
    bool enableOnSwitch() const override { return false; }
    bool replaceOnSwitch() const override { return true; }
    bool hasActiveAudioDevice() const override { return audioSource_.has_value(); }
    std::optional<RecordingFrameworkDevice> discoveredVideoDevice(const VideoCaptureDevice& selection) const override;
    std::optional<RecordingFrameworkDevice> discoveredAudioDevice(const AudioCaptureDevice& selection) const override;
    CaptureClock videoCaptureClock() const override { return CaptureClock::hostTime; }
    CaptureClock audioCaptureClock() const override { return CaptureClock::hostTime; }
    // The requested format is ignored.
    CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format, bool force) override;
    // Only the request's options count.
    CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
    updateAudioDevice(const RecordingFrameworkDevice& device, const AudioDeviceRequest& request, bool force) override;
    void configureVideoCapture() override {}
    void configureAudioCapture() override {}
    void deselectVideoDevice() override;
    void deselectAudioDevice() override;

    // RecordingFrameworkChannels: the count goes to whichever receivers exist
    // and always succeeds (no connection, no timecode input); the stored
    // audio options stay as they are.
    CaptureResult<CaptureAudioChannelsUpdate, CaptureDeviceChannelsError>
    updateAudioChannels(const AudioCaptureDeviceOptions& options, bool force) override;

    // The published device records, built from the visible senders.
    std::vector<DiscoveredVideoDevice> videoDevices() const;
    std::vector<DiscoveredAudioDevice> audioDevices() const;
    static const std::vector<std::int64_t>& selectableChannelCounts();

    // Read on the main thread.
    const std::vector<NDISource>& sources() const { return sources_; }
    const std::optional<NDISource>& videoSource() const { return videoSource_; }
    const std::optional<NDISource>& audioSource() const { return audioSource_; }
    const std::shared_ptr<NDIReceiver>& videoReceiver() const { return videoReceiver_; }
    const std::shared_ptr<NDIReceiver>& audioReceiver() const { return audioReceiver_; }
    bool videoNeedsResume() const { return videoNeedsResume_; }
    bool audioNeedsResume() const { return audioNeedsResume_; }
    NDIDiscovery& discovery() { return *discovery_; }

private:
    NDIModel(std::shared_ptr<ndi::NdiApi> api, NDIQueues queues, std::function<bool()> accessAuthorized);

    // NDIDiscoveryDelegate, on the discovery queue.
    void didFindSource(NDIDiscovery& discovery, const NDIDiscoverySource& source) override;
    void didLoseSource(NDIDiscovery& discovery, const NDIDiscoverySource& source) override;
    // NDIReceiverDelegate, on a receiver's queue.
    void didOutputVideo(NDIReceiver& receiver, const VideoSampleBufferRef& buffer) override;
    void didOutputAudio(NDIReceiver& receiver, const AudioSampleBufferRef& buffer) override;

    void handleSourceFound(const NDIDiscoverySource& found);
    void handleSourceLost(const NDIDiscoverySource& lost);
    void publishDevices(NDIRecordingEngine& engine) const;
    std::shared_ptr<NDIRecordingEngine> engine() const;
    std::weak_ptr<NDIReceiverDelegate> receiverDelegate();
    // Delegate, channel count from the audio options, start.
    void bindAudioReceiver(const std::shared_ptr<NDIReceiver>& receiver);
    void setVideoSource(std::optional<NDISource> source);
    void setAudioSource(std::optional<NDISource> source);
    static void disconnect(std::shared_ptr<NDIReceiver>& receiver);
    bool sameAsVideo(const std::optional<NDISource>& source) const;

    const std::shared_ptr<ndi::NdiApi> api_;
    const NDIQueues queues_;
    const std::function<bool()> accessAuthorized_;
    std::shared_ptr<NDIDiscovery> discovery_;
    // Main-thread state.
    std::vector<NDISource> sources_; // a set by uniqueId, in the order found
    std::optional<NDISource> videoSource_;
    std::shared_ptr<NDIReceiver> videoReceiver_;
    bool videoNeedsResume_ = false;
    std::optional<NDISource> audioSource_;
    std::optional<AudioCaptureDeviceOptions> audioSourceOptions_;
    std::shared_ptr<NDIReceiver> audioReceiver_;
    bool audioNeedsResume_ = false;

    // Read on the capture queue as well.
    mutable std::mutex snapshotLock_;
    std::weak_ptr<NDIRecordingEngine> engine_;
    std::optional<QString> selectedVideoId_;
    std::optional<QString> selectedAudioId_;
};

} // namespace kestrin

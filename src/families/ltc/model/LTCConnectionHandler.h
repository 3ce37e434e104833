#pragma once

#include "families/ltc/model/LTCConnection.h"
#include "families/ltc/model/LTCDecoder.h"
#include "foundation/QueueLabels.h"
#include "models/capture/AudioCaptureProcessor.h"
#include "models/capture/ndi/NDIReceiver.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kestrin {

class DeckLinkModel;
class LTCAudioReceiver;
class LTCConnectionServices;

// The live half of a linear-timecode connection: reads the chosen channel
// of a sound-server source (from the recording's capture when the recording
// records it, else through a capture session of its own), a capture card
// (the card model's timecode readers) or an NDI sender (an audio receiver of
// its own), decodes it and hands every new position to the LTC widgets and,
// when asked, to the timecode actions.
//
// Threads: start, stop, restart and the three questions on the main thread,
// which also writes the status and owns the NDI receiver. Audio, the format
// and channel-count notes and the input reset run on the class queue; NDI
// audio hops there from the receiver's queue. Decoded frames and errors also
// come from the decoder's freewheel thread. The last message is under its
// lock; the actions flag and the last error text are guarded for both, the
// NDI source read by the class queue under its own lock.
class LTCConnectionHandler : public ConnectionHandlerOf<LTCConnection>,
                             public AudioCaptureProcessor,
                             public NDIReceiverDelegate,
                             public std::enable_shared_from_this<LTCConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::timecodeAudio;
    // How long an NDI sender may be out of sight before the input is opened again.
    static constexpr auto ndiSourceMissingLimit = std::chrono::seconds(12);
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The sound server's sources come in a moment after launch: one not
    // listed yet at the first start is waited for this long before its
    // absence is a failure.
    static constexpr auto sourceListingGrace = std::chrono::seconds(10);

    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    static std::shared_ptr<LTCConnectionHandler> make(const std::shared_ptr<LTCConnection>& connection,
                                                      NetworkModel* model,
                                                      std::shared_ptr<LTCConnectionServices> services,
                                                      std::shared_ptr<ConnectionWidgetFeeds> feeds);
    ~LTCConnectionHandler() override;

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    void pushSettings(const Connection& edited) override;
    void revive() override;
    void refreshWidgets() override;

    // On the class queue.
    void receiveAudio(const AudioSampleBufferRef& buffer) override;
    void setTimecodeActionsObserved(bool observed);

    // NDIReceiverDelegate, on the receiver's queue: the audio goes on to the
    // class queue, the video is not read.
    void didOutputVideo(NDIReceiver&, const VideoSampleBufferRef&) override {}
    void didOutputAudio(NDIReceiver& receiver, const AudioSampleBufferRef& buffer) override {
        receiveNDIAudio(receiver, buffer);
    }
    void receiveNDIAudio(const NDIReceiver& receiver, const AudioSampleBufferRef& buffer);

    // Main thread. Whether the NDI sender has been out of the NDI model's
    // sight for the limit or more; each call looks again, and a sender seen
    // again clears the clock.
    bool isNDISourceMissing();
    void setClock(Clock clock) { clock_ = std::move(clock); }
    const std::shared_ptr<NDIReceiver>& ndiReceiver() const { return ndiReceiver_; }
    std::optional<NDISource> ndiSource() const;

    // What the decoder was given, counted from 0.
    int decoderAudioChannel() const { return decoder_->audioChannel(); }
    std::uint64_t decoderFramesToFreewheel() const { return decoder_->numberFramesToFreewheel(); }
    float decoderGate() const { return decoder_->gateValueInDecibels(); }
    std::optional<LinearTimecodeMessage> timecodeMessage() const;
    // The unique id of the sound-server source read through a session of
    // its own, none without one.
    std::optional<QString> openDeviceId() const;
    // The source the recording records, read from the recording's capture.
    std::optional<QString> recordingAudioDeviceId() const { return tappedDeviceId_; }
    // Whether the card model lists this handler as a reader of a capturing
    // card, and that card's persistent ID in decimal.
    bool isObservingDeckLink() const;
    std::optional<QString> observedDeckLinkDeviceId() const;

    // From the decoder (the class queue or its freewheel thread); public for tests.
    void receiveTimecode(const LTCDecodedFrame& frame);
    void receiveDecodeError(const std::string& description);

private:
    LTCConnectionHandler(const std::shared_ptr<LTCConnection>& connection, NetworkModel* model,
                         std::shared_ptr<LTCConnectionServices> services, std::shared_ptr<ConnectionWidgetFeeds> feeds);
    // Opens the input for the device; the failure's text.
    std::optional<QString> startAudioInput(const AudioCaptureDevice& device);
    // Tells the recording model which device and channel carry this
    // handler's timecode, opening a capture card for it; the failure's text.
    std::optional<QString> registerTimecodeObserver(const AudioCaptureDevice& device, int channel);
    void removeTimecodeObservers();
    DeckLinkModel* deckLinkModel() const;
    void stopObservingDeckLink();
    void closeInputs();
    std::optional<QString> startNDIInput(RecordingFrameworkModel* model, const NDISource& source);
    void closeNDIInput();
    void resetInputLater();
    // A sound-server source missing at the first start, within the grace.
    bool mayStillAppear(const AudioCaptureDevice& device) const;
    // Starts again as soon as the recording's sources or its own audio device change.
    void startWhenSourcesChange();
    void reportStatus(bool success, const QString& error);
    void pushTimecode(const std::optional<LinearTimecodeMessage>& message);
    // On the class queue.
    void noteChannelCount(std::uint32_t count);
    void noteFormat(const AudioStreamBasicDescription& format);
    void clearObservedDevice();

    const std::shared_ptr<LTCConnectionServices> services_;
    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    std::unique_ptr<LTCDecoder> decoder_;
    std::unique_ptr<LTCAudioReceiver> receiver_;
    // The recording's own source, read from its capture; main thread.
    std::optional<QString> tappedDeviceId_;
    // The NDI audio receiver and when its sender was first missed; main thread.
    std::shared_ptr<NDIReceiver> ndiReceiver_;
    std::optional<std::chrono::steady_clock::time_point> ndiSourceMissingSince_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    // The first start and whether any start succeeded; main thread.
    std::optional<std::chrono::steady_clock::time_point> firstStart_;
    bool hasListened_ = false;
    bool waitingForSources_ = false;
    // Written on the main thread, compared with each NDI buffer's sender on the class queue.
    // The device start opened, for the class queue, which must not read the connection.
    std::mutex inputDeviceMutex_;
    std::optional<AudioCaptureDevice> inputDevice_;
    mutable std::mutex ndiSourceMutex_;
    std::optional<NDISource> ndiSource_;

    mutable std::mutex messageMutex_;
    std::optional<LinearTimecodeMessage> timecodeMessage_;
    std::atomic<bool> timecodeActionsObserved_{false};
    std::mutex errorTextMutex_;
    std::optional<std::string> errorText_;
    // On the class queue.
    std::optional<AudioCaptureDevice> observedDevice_;
    std::optional<std::uint32_t> lastObservedChannelCount_;
    std::optional<AudioStreamBasicDescription> lastObservedFormat_;
};

} // namespace kestrin

#pragma once

#include "models/capture/AudioCaptureProcessor.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/capture/decklink/DeckLinkRecordingEngine.h"
#include "platform/DeckLinkApi.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace kestrin {

class SerialQueue;

struct DeckLinkVideoDeviceFormat {
    decklink::VideoFormatRef format;
    VideoDimensions resolution;
    std::vector<FrameRateRange> frameRateRanges;
    bool isPreferred = false;
    // The same description object.
    friend bool operator==(const DeckLinkVideoDeviceFormat& a, const DeckLinkVideoDeviceFormat& b) {
        return a.format == b.format;
    }
};
struct DeckLinkAudioDeviceFormat {
    decklink::AudioFormatRef format;
    SampleRate sampleRate;
    BitDepth bitDepth;
    std::uint32_t audioChannels = 0;
    std::set<RecordingAudioCodec> isPreferredForCodecs;
    friend bool operator==(const DeckLinkAudioDeviceFormat& a, const DeckLinkAudioDeviceFormat& b) {
        return a.format == b.format;
    }
};
struct DiscoveredDeckLinkVideoDevice {
    decklink::DeviceRef device;
    std::vector<DeckLinkVideoDeviceFormat> formats;
};
struct DiscoveredDeckLinkAudioDevice {
    decklink::DeviceRef device;
    std::vector<DeckLinkAudioDeviceFormat> formats;
};

// The card a timecode reader observes: its persistent ID in decimal, and
// its active audio connection text and channel count.
struct DeckLinkTimecodeObservation {
    QString identifier;
    QString connection;
    int channelsPerFrame = 0;
};

// Connection states the connection and channel operations report.
struct TimecodeConnectionState {
    AudioCaptureProcessors handlers;
    QString connection;
    int channelsPerFrame = 0;
};
struct VideoConnectionChange {
    RecordingFrameworkDevice device;
    QString connection;
    std::optional<AudioConnectionState> audio;
    std::optional<TimecodeConnectionState> timecode;
};
struct AudioConnectionChange {
    RecordingFrameworkDevice device;
    std::optional<AudioConnectionState> audio;
    std::optional<QString> videoConnection;
    std::optional<TimecodeConnectionState> timecode;
};
struct AudioChannelsChange {
    RecordingFrameworkDevice device;
    std::optional<AudioConnectionState> audio;
    std::optional<TimecodeConnectionState> timecode;
};

// The capture source of SDI/HDMI capture cards. It lists the cards' inputs
// that deliver video or audio with their formats, selects the cards the
// engine chooses for video, audio and timecode audio, sets their formats and
// connections, and passes their frames and audio to the engine.
//
// State lives on the main thread. Frames and audio arrive on the engine's
// capture queue, where the frame gate lives; the devices the audio callback
// compares with are kept there as a snapshot under its own lock.
class DeckLinkModel : public RecordingFrameworkModel,
                      public RecordingFrameworkFormat,
                      public RecordingFrameworkChannels,
                      public RecordingFrameworkConnection,
                      public RecordingFrameworkDroppedFrame,
                      public RecordingFrameworkFormatChanged,
                      public RecordingFrameworkTimecode,
                      public decklink::BrowserDelegate,
                      public decklink::VideoDelegate,
                      public decklink::AudioDelegate,
                      public std::enable_shared_from_this<DeckLinkModel> {
public:
    struct Environment {
        std::shared_ptr<decklink::DeckLinkApi> api;
        std::shared_ptr<SerialQueue> captureQueue;
        std::shared_ptr<SerialQueue> timecodeQueue;
        // Whether the camera and the microphone may both be used.
        std::function<bool()> accessAuthorized;
        // Runs work later on the main thread (the refresh, the engine's handlers).
        std::function<void(std::function<void()>)> postToMain;
        // The size names of the listed devices; "W x H" when none is given.
        ResolutionName resolutionName;
    };
    static std::shared_ptr<DeckLinkModel> make(Environment environment);
    ~DeckLinkModel() override;
    DeckLinkModel(const DeckLinkModel&) = delete;
    DeckLinkModel& operator=(const DeckLinkModel&) = delete;

    void setRecordingModel(std::weak_ptr<DeckLinkRecordingEngine> engine);
    // With access granted, becomes the browser's delegate and starts it.
    void start();
    // Detaches from the browser; the lists keep their content.
    void stop();
    bool available() const { return browser_ != nullptr; }

    // Rebuilds the lists from the connected cards; force redoes it when they are unchanged.
    void refreshCaptureDevices(bool force);

    const std::vector<DiscoveredDeckLinkVideoDevice>& videoCaptureDevices() const { return videoCaptureDevices_; }
    const std::vector<DiscoveredDeckLinkAudioDevice>& audioCaptureDevices() const { return audioCaptureDevices_; }
    const decklink::DeviceRef& videoDevice() const { return videoDevice_; }
    const decklink::DeviceRef& audioDevice() const { return audioDevice_; }

    // ---- Timecode audio inputs ----
    // A reader joins the card's entry, or opens the card for its timecode
    // with the requested options; it then reads that card alone. Every
    // refusal of the card is failedToChangeDevice, and leaves the card as
    // the recording needs it.
    CaptureResult<DeckLinkTimecodeObservation, CaptureDeviceError>
    observeDeckLinkTimecodeAudio(const RecordingFrameworkDevice& device,
                                 const std::shared_ptr<AudioCaptureProcessor>& reader,
                                 const std::optional<AudioCaptureDeviceOptions>& options);
    // The reader leaves its card; the last to leave stops the card unless
    // the recording uses it.
    void stopObservingDeckLink(const AudioCaptureProcessor* reader);
    // Whether the reader's card captures, and the card's persistent ID in decimal.
    bool isObservingDeckLink(const AudioCaptureProcessor* reader) const;
    std::optional<QString> observedDeckLinkDeviceId(const AudioCaptureProcessor* reader) const;
    bool readsTimecode(const decklink::DeviceRef& device) const { return timecodeAudioDevices_.count(device) > 0; }

    // The engine's capture shutdown: audio and timecode capture stop, the choices stay.
    void stopAudioCapture();
    void startAudioCapture();

    // RecordingFrameworkModel
    bool enableOnSwitch() const override { return false; }
    bool replaceOnSwitch() const override { return true; }
    bool hasActiveAudioDevice() const override { return audioDevice_ != nullptr; }
    std::optional<RecordingFrameworkDevice> discoveredVideoDevice(const VideoCaptureDevice& selection) const override;
    std::optional<RecordingFrameworkDevice> discoveredAudioDevice(const AudioCaptureDevice& selection) const override;
    CaptureClock videoCaptureClock() const override { return CaptureClock::hostTime; }
    CaptureClock audioCaptureClock() const override { return CaptureClock::hostTime; }
    CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format, bool force) override;
    CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format,
                      const std::optional<QString>& connection, bool force) override;
    CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
    updateAudioDevice(const RecordingFrameworkDevice& device, const AudioDeviceRequest& request, bool force) override;
    void configureVideoCapture() override;
    void configureAudioCapture() override { startAudioCapture(); }
    void deselectVideoDevice() override;
    void deselectAudioDevice() override;

    // RecordingFrameworkFormat
    CaptureResult<CaptureVideoFormatUpdate, VideoCaptureDeviceFormatError>
    applyVideoFormat(const VideoFormat& format) override;
    CaptureResult<CaptureAudioFormatUpdate, AudioCaptureDeviceFormatError>
    applyAudioFormat(const std::optional<AudioFormat>& format, const QString& connection, int channelsPerFrame,
                     std::optional<double> fallbackSampleRate, RecordingAudioCodec codec) override;
    // The card's form: the requested rate, an optional depth and options, an optional codec.
    CaptureResult<CaptureAudioFormatUpdate, AudioCaptureDeviceFormatError>
    applyAudioFormat(SampleRate sampleRate, const std::optional<BitDepth>& bitDepth,
                     const std::optional<AudioCaptureDeviceOptions>& options, std::optional<RecordingAudioCodec> codec);

    // RecordingFrameworkChannels
    CaptureResult<CaptureAudioChannelsUpdate, CaptureDeviceChannelsError>
    updateAudioChannels(const AudioCaptureDeviceOptions& options, bool force) override;
    CaptureResult<AudioChannelsChange, CaptureDeviceChannelsError> applyAudioChannels(int channels,
                                                                                      const RecordingFrameworkDevice& device);

    // RecordingFrameworkConnection
    CaptureResult<CaptureVideoConnectionUpdate, CaptureDeviceConnectionError>
    updateVideoConnection(const QString& connection) override;
    CaptureResult<CaptureAudioConnectionUpdate, CaptureDeviceConnectionError>
    updateAudioConnection(const QString& connection) override;
    CaptureResult<VideoConnectionChange, CaptureDeviceConnectionError> selectVideoConnection(const QString& connection);
    CaptureResult<AudioConnectionChange, CaptureDeviceConnectionError> selectAudioConnection(const QString& connection);

    // RecordingFrameworkDroppedFrame, RecordingFrameworkFormatChanged: frames pass again.
    void resumeAfterDroppedFrame() override { permitPassingFrames(); }
    void acknowledgeFormatChange() override { permitPassingFrames(); }
    void permitPassingFrames();

    // RecordingFrameworkTimecode
    CaptureResult<CaptureTimecodeConnectionUpdate, CaptureDeviceConnectionError>
    updateTimecodeAudioConnection(const RecordingFrameworkDevice& device, const QString& connection) override;
    CaptureResult<CaptureTimecodeChannelsUpdate, CaptureDeviceChannelsError>
    updateTimecodeAudioChannels(const RecordingFrameworkDevice& device, int channels) override;
    CaptureResult<AudioConnectionChange, CaptureDeviceConnectionError>
    applyAudioConnection(const QString& connection, const RecordingFrameworkDevice& device);
    CaptureResult<AudioChannelsChange, CaptureDeviceChannelsError>
    applyTimecodeAudioChannels(int channels, const RecordingFrameworkDevice& device);

    // The resolution used on a device for a requested one.
    VideoDimensions resolutionForSelection(const decklink::DeviceRef& device, VideoDimensions requested);

    // ---- Formats, names and descriptions ----
    static std::optional<MediaTime> deckLinkFrameDuration(const decklink::VideoFormatDescription& format);
    static std::vector<DeckLinkVideoDeviceFormat> videoDeviceFormats(const decklink::Device& device);
    static std::vector<DeckLinkAudioDeviceFormat> audioDeviceFormats(const decklink::Device& device);
    static std::optional<std::pair<DeckLinkVideoDeviceFormat, std::optional<FrameRate>>>
    matchingVideoFormat(const std::vector<DeckLinkVideoDeviceFormat>& formats, const VideoFormat& requested);
    static std::optional<DeckLinkAudioDeviceFormat>
    matchingAudioFormat(const std::vector<DeckLinkAudioDeviceFormat>& formats, SampleRate sampleRate,
                        const std::optional<BitDepth>& bitDepth, std::int64_t channels,
                        std::optional<RecordingAudioCodec> codec);
    static QString deckLinkSummary(const decklink::VideoFormatDescription& format);
    static QString deckLinkSummary(const decklink::AudioFormatDescription& format);
    static QString deviceListDescription(bool video, const decklink::Device& device);
    static const QString& embeddedAudioSuffix();
    static std::optional<QString> audioConnectionDisplayName(const decklink::Device& device);
    static std::pair<QString, std::optional<QString>> audioConnectionName(const QString& displayName);
    static QStringList audioConnectionNames(const QStringList& audioConnections, const QStringList& videoConnections);
    static std::pair<QString, int> activeAudioConnectionChannels(const decklink::Device* device);
    static int captureChannelCount(const std::optional<AudioCaptureDeviceOptions>& options,
                                   const decklink::Device& device);
    static QString identifier(const decklink::Device& device);

    // The property snapshot the engine's device values carry; one per card object.
    RecordingFrameworkDevice frameworkDevice(const decklink::DeviceRef& device);

    // decklink::BrowserDelegate (any thread)
    void didAddDevice(decklink::Browser& browser, decklink::Device& device) override;
    void didRemoveDevice(decklink::Browser& browser, decklink::Device& device) override;
    // decklink::VideoDelegate, decklink::AudioDelegate (capture queue)
    void didCaptureVideo(decklink::Device& device, const decklink::VideoFrame& frame) override;
    void didDropVideo(decklink::Device& device) override;
    void didChangeActiveVideoFormat(decklink::Device& device, const decklink::VideoFormatRef& format) override;
    void didCaptureAudio(decklink::Device& device, const decklink::AudioPacket& packet) override;

private:
    explicit DeckLinkModel(Environment environment);
    void browserChanged();
    decklink::DeviceRef resolve(const RecordingFrameworkDevice& device) const;
    const DiscoveredDeckLinkVideoDevice* videoEntry(const QString& id) const;
    const DiscoveredDeckLinkAudioDevice* audioEntry(const QString& id) const;
    DiscoveredVideoDevice discoveredVideo(const decklink::DeviceRef& device,
                                          const std::vector<DeckLinkVideoDeviceFormat>& formats);
    std::optional<DiscoveredAudioDevice> makeDiscoveredAudioDevice(const decklink::DeviceRef& device);
    std::optional<TimecodeConnectionState> timecodeState(const decklink::DeviceRef& device, const QString& name,
                                                         int channels) const;
    void report(const CaptureEvent& event) const;
    bool startDeviceAudio(const decklink::DeviceRef& device);
    std::optional<CaptureDeviceError> startDeckLinkTimecodeCapture(const DeckLinkDeviceInfo& device,
                                                                   const std::shared_ptr<AudioCaptureProcessor>& reader,
                                                                   const std::optional<AudioCaptureDeviceOptions>& options);
    // The card whose readers include this one, or none.
    decklink::DeviceRef observedCard(const AudioCaptureProcessor* reader) const;
    // Capture again with this source as delegate; on success the card is the
    // video (or, asAudioDevice, the audio) device again.
    bool restartVideo(const decklink::DeviceRef& card);
    bool restartAudio(const decklink::DeviceRef& card, bool asAudioDevice);
    void publishCaptureSnapshot();
    VideoSampleBufferRef makeVideoSampleBuffer(const decklink::VideoFrame& frame);
    static AudioSampleBufferRef makeAudioSampleBuffer(const decklink::AudioPacket& packet);

    Environment environment_;
    std::weak_ptr<DeckLinkRecordingEngine> engine_;
    std::shared_ptr<decklink::Browser> browser_;
    std::vector<DiscoveredDeckLinkVideoDevice> videoCaptureDevices_;
    std::vector<DiscoveredDeckLinkAudioDevice> audioCaptureDevices_;
    // Candidates of the last refresh, compared with the next one.
    std::vector<decklink::DeviceRef> videoCandidates_;
    std::vector<decklink::DeviceRef> audioCandidates_;
    bool listedOnce_ = false;
    decklink::DeviceRef videoDevice_;
    decklink::DeviceRef audioDevice_;
    std::map<decklink::DeviceRef, AudioCaptureProcessors> timecodeAudioDevices_;
    std::map<const decklink::Device*, std::shared_ptr<const DeckLinkDeviceInfo>> infos_;
    // The options of the audio device in use, for the format changes.
    std::optional<AudioCaptureDeviceOptions> audioOptions_;

    // Capture queue only.
    bool permitPassingFrames_ = true;
    // The video frames' pool, capture queue only.
    std::shared_ptr<class PixelBufferPool> pool_;
    VideoDimensions poolSize_;

    // What the audio callback compares with, written on the main thread.
    struct CaptureSnapshot {
        const decklink::Device* audioDevice = nullptr;
        std::map<const decklink::Device*, AudioCaptureProcessors> timecode;
    };
    mutable std::mutex snapshotMutex_;
    CaptureSnapshot snapshot_;
};

} // namespace kestrin

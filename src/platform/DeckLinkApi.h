#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {
class SerialQueue;
}

// Capture cards reached through a small interface of our own: a browser that
// lists the connected cards and reports them coming and going, and per card
// its display modes (video formats), audio formats, input connections and
// capture with frame and audio callbacks carrying the card's timecode. The
// records hold only what the capture source uses. No vendor runtime is bound
// here: the platform's implementation lists nothing.
namespace kestrin::decklink {

// Connection names as the card reports them.
inline const QString audioConnectionEmbedded = QStringLiteral("Embedded");
inline const QString videoConnectionSDI = QStringLiteral("SDI");
inline const QString videoConnectionHDMI = QStringLiteral("HDMI");

// A media subtype as a four-character code, first character in the top byte.
constexpr std::uint32_t subtype(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

// One display mode. The frame duration is value/timescale seconds when the
// card states it; each part is optional so that readers can refuse a mode
// whose duration is missing or not positive.
struct VideoFormatDescription {
    std::optional<QString> formatName;
    std::uint32_t mediaSubtype = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::optional<std::int64_t> frameDurationValue;
    std::optional<std::int32_t> frameDurationTimescale;
};
// Formats are compared as objects: the same description is the same format.
using VideoFormatRef = std::shared_ptr<const VideoFormatDescription>;

struct AudioStreamDescription {
    double sampleRate = 0;
    std::uint32_t formatFlags = 0; // bit 0: floating point
    std::uint32_t bitsPerChannel = 0;
    std::uint32_t channelsPerFrame = 0;
};
constexpr std::uint32_t audioFormatFlagIsFloat = 1;

struct AudioFormatDescription {
    std::optional<QString> formatName;
    std::uint32_t mediaSubtype = subtype("lpcm");
    std::optional<AudioStreamDescription> stream;
    std::optional<std::uint32_t> layoutChannelCount;
};
using AudioFormatRef = std::shared_ptr<const AudioFormatDescription>;

// The card's timecode of a frame or a run of audio (SMPTE).
struct Timecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool dropFrame = false;
    friend bool operator==(const Timecode&, const Timecode&) = default;
};

// A picture in the card's '2vuy' layout (8-bit 4:2:2, U Y V Y), with its
// presentation time on the host clock. The bytes stay valid during the call.
struct VideoFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    const std::uint8_t* data = nullptr;
    std::int64_t rowBytes = 0;
    std::int64_t timeValue = 0;
    std::int32_t timeScale = 0;
    std::int64_t durationValue = 0;
    std::optional<Timecode> timecode;
};

// Interleaved signed 32-bit samples, with the time of the first on the host
// clock. The bytes stay valid during the call.
struct AudioPacket {
    double sampleRate = 0;
    std::uint32_t channels = 0;
    std::int64_t frameCount = 0;
    const std::int32_t* samples = nullptr;
    std::int64_t timeValue = 0;
    std::int32_t timeScale = 0;
    std::optional<Timecode> timecode;
};

class Device;

// Called on the queue given with the delegate.
class VideoDelegate {
public:
    virtual ~VideoDelegate() = default;
    virtual void didCaptureVideo(Device& device, const VideoFrame& frame) = 0;
    virtual void didDropVideo(Device& device) = 0;
    // The input's signal changed to another display mode (or was lost and
    // came back in one); the card switched its active format itself.
    virtual void didChangeActiveVideoFormat(Device& device, const VideoFormatRef& format) = 0;
};
class AudioDelegate {
public:
    virtual ~AudioDelegate() = default;
    virtual void didCaptureAudio(Device& device, const AudioPacket& packet) = 0;
};

// One card input. Devices are compared as objects. Setters answer false with
// the card's error text when the card refuses. Main thread, except
// captureActive, which any thread may read.
class Device {
public:
    virtual ~Device() = default;
    virtual std::int32_t persistantID() const = 0;
    virtual std::optional<QString> displayName() const = 0;
    virtual bool inputFormatDetectionSupported() const = 0;

    // None when the card does not answer.
    virtual std::optional<std::vector<VideoFormatRef>> captureVideoFormatDescriptions() const = 0;
    virtual std::optional<std::vector<AudioFormatRef>> captureAudioFormatDescriptions() const = 0;
    virtual std::optional<QStringList> captureVideoConnections() const = 0;
    virtual std::optional<QStringList> captureAudioConnections() const = 0;
    virtual std::optional<std::vector<std::int64_t>> captureAudioChannelCounts() const = 0;

    virtual std::optional<QString> captureActiveVideoConnection() const = 0;
    virtual bool setCaptureActiveVideoConnection(const QString& connection, QString* error) = 0;
    virtual std::optional<QString> captureActiveAudioConnection() const = 0;
    virtual bool setCaptureActiveAudioConnection(const QString& connection, QString* error) = 0;
    virtual VideoFormatRef captureActiveVideoFormatDescription() const = 0;
    virtual bool setCaptureActiveVideoFormatDescription(const VideoFormatRef& format, QString* error) = 0;
    virtual AudioFormatRef captureActiveAudioFormatDescription() const = 0;
    virtual bool setCaptureActiveAudioFormatDescription(const AudioFormatRef& format, QString* error) = 0;

    // No delegate (empty) removes it. The card keeps the delegate weakly.
    virtual void setCaptureVideoDelegate(std::weak_ptr<VideoDelegate> delegate, std::shared_ptr<SerialQueue> queue) = 0;
    virtual void setCaptureAudioDelegate(std::weak_ptr<AudioDelegate> delegate, std::shared_ptr<SerialQueue> queue) = 0;
    virtual bool startCapture(QString* error) = 0;
    virtual void stopCapture() = 0;
    virtual bool captureActive() const = 0;
};
using DeviceRef = std::shared_ptr<Device>;

class Browser;
// Called on a thread of the browser's choosing.
class BrowserDelegate {
public:
    virtual ~BrowserDelegate() = default;
    virtual void didAddDevice(Browser& browser, Device& device) = 0;
    virtual void didRemoveDevice(Browser& browser, Device& device) = 0;
};

class Browser {
public:
    virtual ~Browser() = default;
    virtual void setDelegate(std::weak_ptr<BrowserDelegate> delegate) = 0;
    virtual void start() = 0;
    // In the card's order; none when the browser cannot list.
    virtual std::optional<std::vector<DeviceRef>> connectedDevices() const = 0;
};

// Input only.
constexpr int ioDirectionCapture = 1;

class DeckLinkApi {
public:
    virtual ~DeckLinkApi() = default;
    // None when the cards cannot be reached.
    virtual std::shared_ptr<Browser> makeBrowser(int ioDirection) = 0;

    // The platform's: no vendor runtime is bound, so it makes no browser,
    // and says so in the log once per process.
    static std::shared_ptr<DeckLinkApi> platform();
};

} // namespace kestrin::decklink

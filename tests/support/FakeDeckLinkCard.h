#pragma once

#include "platform/DeckLinkApi.h"

#include <mutex>
#include <vector>

// A capture card for tests, speaking the card contract: display modes, audio
// formats and connections set up by the test, setters that can be made to
// refuse, and a capture that delivers frames, audio with timecode, dropped
// frames and input format changes on the delegate's queue. A browser lists
// the plugged cards and reports plugging and unplugging.
namespace kestrin::test {

class FakeDeckLinkCard : public decklink::Device, public std::enable_shared_from_this<FakeDeckLinkCard> {
public:
    FakeDeckLinkCard(std::int32_t id, QString name) : id_(id), name_(std::move(name)) {}

    static decklink::VideoFormatRef mode(std::int32_t width, std::int32_t height, const char (&code)[5],
                                         std::int64_t value, std::int32_t timescale, QString name = {});
    static decklink::AudioFormatRef audio(double rate, std::uint32_t bits, std::uint32_t channels, bool isFloat = false);

    // What the card offers.
    std::vector<decklink::VideoFormatRef> videoModes;
    std::vector<decklink::AudioFormatRef> audioFormats;
    QStringList videoConnections{decklink::videoConnectionSDI, decklink::videoConnectionHDMI};
    QStringList audioConnections{decklink::audioConnectionEmbedded, QStringLiteral("AES/EBU")};
    std::vector<std::int64_t> channelCounts{2, 8, 16};
    // Setters refuse while these are set.
    bool refuseVideoConnection = false;
    bool refuseAudioConnection = false;
    bool refuseFormat = false;
    bool refuseStart = false;

    // Delivers on the delegate's queue; nothing while capture is stopped.
    // Stamped on the host clock when delivered, as a card stamps what it has
    // just captured (sound: its first sample, a packet's length earlier); the
    // frame index and first sample number say which part of the signal the
    // picture and the samples carry.
    void sendFrame(std::int64_t frameIndex, std::optional<decklink::Timecode> timecode = {});
    void sendAudio(std::int64_t firstSample, std::int64_t frames, std::uint32_t channels,
                   std::optional<decklink::Timecode> timecode = {});
    // Interleaved 32-bit samples of the test's own signal.
    void sendSamples(std::vector<std::int32_t> samples, std::uint32_t channels,
                     std::optional<decklink::Timecode> timecode = {});
    void dropFrame();
    // The input's signal changed: the card switches its active mode itself.
    void changeInputFormat(const decklink::VideoFormatRef& format);
    int startCount() const;
    int stopCount() const;

    std::int32_t persistantID() const override { return id_; }
    std::optional<QString> displayName() const override { return name_; }
    bool inputFormatDetectionSupported() const override { return true; }
    std::optional<std::vector<decklink::VideoFormatRef>> captureVideoFormatDescriptions() const override;
    std::optional<std::vector<decklink::AudioFormatRef>> captureAudioFormatDescriptions() const override;
    std::optional<QStringList> captureVideoConnections() const override { return videoConnections; }
    std::optional<QStringList> captureAudioConnections() const override { return audioConnections; }
    std::optional<std::vector<std::int64_t>> captureAudioChannelCounts() const override { return channelCounts; }
    std::optional<QString> captureActiveVideoConnection() const override;
    bool setCaptureActiveVideoConnection(const QString& connection, QString* error) override;
    std::optional<QString> captureActiveAudioConnection() const override;
    bool setCaptureActiveAudioConnection(const QString& connection, QString* error) override;
    decklink::VideoFormatRef captureActiveVideoFormatDescription() const override;
    bool setCaptureActiveVideoFormatDescription(const decklink::VideoFormatRef& format, QString* error) override;
    decklink::AudioFormatRef captureActiveAudioFormatDescription() const override;
    bool setCaptureActiveAudioFormatDescription(const decklink::AudioFormatRef& format, QString* error) override;
    void setCaptureVideoDelegate(std::weak_ptr<decklink::VideoDelegate> delegate,
                                 std::shared_ptr<SerialQueue> queue) override;
    void setCaptureAudioDelegate(std::weak_ptr<decklink::AudioDelegate> delegate,
                                 std::shared_ptr<SerialQueue> queue) override;
    bool startCapture(QString* error) override;
    void stopCapture() override;
    bool captureActive() const override;

private:
    const std::int32_t id_;
    const QString name_;
    mutable std::mutex mutex_;
    std::optional<QString> activeVideoConnection_ = decklink::videoConnectionSDI;
    std::optional<QString> activeAudioConnection_ = decklink::audioConnectionEmbedded;
    decklink::VideoFormatRef activeVideo_;
    decklink::AudioFormatRef activeAudio_;
    std::weak_ptr<decklink::VideoDelegate> videoDelegate_;
    std::shared_ptr<SerialQueue> videoQueue_;
    std::weak_ptr<decklink::AudioDelegate> audioDelegate_;
    std::shared_ptr<SerialQueue> audioQueue_;
    bool capturing_ = false;
    int starts_ = 0;
    int stops_ = 0;
};

class FakeDeckLinkBrowser : public decklink::Browser {
public:
    void plug(const std::shared_ptr<FakeDeckLinkCard>& card);
    void unplug(const std::shared_ptr<FakeDeckLinkCard>& card);
    bool started() const;

    void setDelegate(std::weak_ptr<decklink::BrowserDelegate> delegate) override;
    void start() override;
    std::optional<std::vector<decklink::DeviceRef>> connectedDevices() const override;

private:
    mutable std::mutex mutex_;
    std::vector<decklink::DeviceRef> cards_;
    std::weak_ptr<decklink::BrowserDelegate> delegate_;
    bool started_ = false;
};

class FakeDeckLinkApi : public decklink::DeckLinkApi {
public:
    std::shared_ptr<FakeDeckLinkBrowser> browser = std::make_shared<FakeDeckLinkBrowser>();
    std::shared_ptr<decklink::Browser> makeBrowser(int) override { return browser; }
};

} // namespace kestrin::test

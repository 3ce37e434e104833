/*
 * Plays a capture card and its browser in memory, so capture code can run without hardware.
 * Setters store the active formats, connections and delegates under the card's mutex. The send
 * methods copy the queue and format they need under that mutex, then post a task that calls the
 * delegate. The delegate is held weakly and looked up when the task runs, so one gone by then is
 * not called. Delegates are called with the mutex released, which lets them call back into the
 * card or browser. The browser calls its delegate directly on the caller's thread, not on a queue.
 */
#include "support/FakeDeckLinkCard.h"

#include "foundation/SerialQueue.h"

#include <time.h>

#include <algorithm>

namespace kestrin::test {

// The frame duration is value / timescale seconds: 1001 and 30000 make 29.97 frames a second. The
// array reference takes a literal of exactly four characters plus its terminator. An empty name
// leaves formatName at its default.
decklink::VideoFormatRef FakeDeckLinkCard::mode(std::int32_t width, std::int32_t height, const char (&code)[5],
                                                std::int64_t value, std::int32_t timescale, QString name) {
    auto format = std::make_shared<decklink::VideoFormatDescription>();
    if (!name.isEmpty()) format->formatName = name;
    format->mediaSubtype = decklink::subtype(code);
    format->width = width;
    format->height = height;
    format->frameDurationValue = value;
    format->frameDurationTimescale = timescale;
    return format;
}

// The channel count goes into both the stream and the layout, so the two agree.
decklink::AudioFormatRef FakeDeckLinkCard::audio(double rate, std::uint32_t bits, std::uint32_t channels, bool isFloat) {
    auto format = std::make_shared<decklink::AudioFormatDescription>();
    format->stream = decklink::AudioStreamDescription{rate, isFloat ? decklink::audioFormatFlagIsFloat : 0u, bits, channels};
    format->layoutChannelCount = channels;
    return format;
}

// The offered lists are public fields read without the mutex, so a test fills them before other
// threads use the card.
std::optional<std::vector<decklink::VideoFormatRef>> FakeDeckLinkCard::captureVideoFormatDescriptions() const {
    return videoModes;
}
std::optional<std::vector<decklink::AudioFormatRef>> FakeDeckLinkCard::captureAudioFormatDescriptions() const {
    return audioFormats;
}

std::optional<QString> FakeDeckLinkCard::captureActiveVideoConnection() const {
    const std::lock_guard lock(mutex_);
    return activeVideoConnection_;
}
// Accepts only a connection in the offered list. A refusal leaves the active connection as it was,
// and the error text is written only when the caller passes a place for it.
bool FakeDeckLinkCard::setCaptureActiveVideoConnection(const QString& connection, QString* error) {
    if (refuseVideoConnection || !videoConnections.contains(connection)) {
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    const std::lock_guard lock(mutex_);
    activeVideoConnection_ = connection;
    return true;
}
std::optional<QString> FakeDeckLinkCard::captureActiveAudioConnection() const {
    const std::lock_guard lock(mutex_);
    return activeAudioConnection_;
}
bool FakeDeckLinkCard::setCaptureActiveAudioConnection(const QString& connection, QString* error) {
    if (refuseAudioConnection || !audioConnections.contains(connection)) {
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    const std::lock_guard lock(mutex_);
    activeAudioConnection_ = connection;
    return true;
}
// Null until a format is set or changeInputFormat() stores one.
decklink::VideoFormatRef FakeDeckLinkCard::captureActiveVideoFormatDescription() const {
    const std::lock_guard lock(mutex_);
    return activeVideo_;
}
// Unlike a connection, the format is not looked up in the offered modes, so a test may activate
// one the card does not list. Null is stored too; sendFrame() then uses its fallback size and
// rate.
bool FakeDeckLinkCard::setCaptureActiveVideoFormatDescription(const decklink::VideoFormatRef& format, QString* error) {
    if (refuseFormat) {
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    const std::lock_guard lock(mutex_);
    activeVideo_ = format;
    return true;
}
decklink::AudioFormatRef FakeDeckLinkCard::captureActiveAudioFormatDescription() const {
    const std::lock_guard lock(mutex_);
    return activeAudio_;
}
// Shares refuseFormat with the video setter, so one flag refuses both.
bool FakeDeckLinkCard::setCaptureActiveAudioFormatDescription(const decklink::AudioFormatRef& format, QString* error) {
    if (refuseFormat) {
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    const std::lock_guard lock(mutex_);
    activeAudio_ = format;
    return true;
}
// Delegate and queue change under one lock. A task already posted stays on the old queue but looks
// up the new delegate when it runs.
void FakeDeckLinkCard::setCaptureVideoDelegate(std::weak_ptr<decklink::VideoDelegate> delegate,
                                               std::shared_ptr<SerialQueue> queue) {
    const std::lock_guard lock(mutex_);
    videoDelegate_ = std::move(delegate);
    videoQueue_ = std::move(queue);
}
void FakeDeckLinkCard::setCaptureAudioDelegate(std::weak_ptr<decklink::AudioDelegate> delegate,
                                               std::shared_ptr<SerialQueue> queue) {
    const std::lock_guard lock(mutex_);
    audioDelegate_ = std::move(delegate);
    audioQueue_ = std::move(queue);
}
// A refused start is not counted; a start while already capturing is.
bool FakeDeckLinkCard::startCapture(QString* error) {
    if (refuseStart) {
        if (error) *error = QStringLiteral("refused");
        return false;
    }
    const std::lock_guard lock(mutex_);
    capturing_ = true;
    ++starts_;
    return true;
}
// Counts each call, even when capture is already stopped. Unplugging the card adds one as well.
void FakeDeckLinkCard::stopCapture() {
    const std::lock_guard lock(mutex_);
    capturing_ = false;
    ++stops_;
}
bool FakeDeckLinkCard::captureActive() const {
    const std::lock_guard lock(mutex_);
    return capturing_;
}
int FakeDeckLinkCard::startCount() const {
    const std::lock_guard lock(mutex_);
    return starts_;
}
int FakeDeckLinkCard::stopCount() const {
    const std::lock_guard lock(mutex_);
    return stops_;
}

namespace {

// The host clock (CLOCK_MONOTONIC) now, in ticks of the given timescale.
std::int64_t hostTicksNow(std::int64_t timescale) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are scaled apart, and the nanoseconds multiplied before dividing, to
    // keep the fraction. At 2.5 s and timescale 30000: 60000 + 15000 = 75000 ticks.
    return static_cast<std::int64_t>(now.tv_sec) * timescale + static_cast<std::int64_t>(now.tv_nsec) * timescale / 1'000'000'000;
}

} // namespace

// Size and rate are taken at the call, so a format change made later does not alter a frame
// already posted.
void FakeDeckLinkCard::sendFrame(std::int64_t frameIndex, std::optional<decklink::Timecode> timecode) {
    std::shared_ptr<SerialQueue> queue;
    decklink::VideoFormatRef mode;
    {
        const std::lock_guard lock(mutex_);
        queue = videoQueue_;
        mode = activeVideo_;
    }
    if (!queue) return;
    const std::int32_t width = mode ? mode->width : 1280;
    const std::int32_t height = mode ? mode->height : 720;
    // A mode without a usable rate still shows pictures, timed as 29.97.
    const bool timed = mode && mode->frameDurationValue.value_or(0) > 0 && mode->frameDurationTimescale.value_or(0) > 0;
    // Value and timescale fall back as a pair, so a mode's value is not combined with the default
    // timescale.
    const std::int64_t duration = timed ? *mode->frameDurationValue : 1001;
    const std::int32_t timescale = timed ? *mode->frameDurationTimescale : 30000;
    // shared_from_this() keeps the card alive until the task has run. It needs a card owned by a
    // shared_ptr and throws otherwise.
    queue->async([self = shared_from_this(), width, height, duration, timescale, frameIndex, timecode] {
        // Two bytes a pixel whatever the mode's subtype: 1280 x 720 takes 1,843,200 bytes.
        std::vector<std::uint8_t> pixels(std::size_t(width) * 2 * std::size_t(height), 0x80);
        // The cast keeps the low eight bits, so frames 1 and 257 carry the same byte.
        pixels[1] = static_cast<std::uint8_t>(frameIndex); // the first luma sample counts the frames
        decklink::VideoFrame frame;
        frame.width = width;
        frame.height = height;
        // The pixels belong to this task, so a delegate that needs them after the call must copy
        // them.
        frame.data = pixels.data();
        frame.rowBytes = std::int64_t(width) * 2;
        frame.timeValue = hostTicksNow(timescale);
        frame.timeScale = timescale;
        frame.durationValue = duration;
        frame.timecode = timecode;
        std::shared_ptr<decklink::VideoDelegate> delegate;
        {
            const std::lock_guard lock(self->mutex_);
            // The strong reference keeps the delegate alive through the call below, after the
            // mutex is released.
            delegate = self->videoDelegate_.lock();
        }
        if (delegate) delegate->didCaptureVideo(*self, frame);
    });
}

void FakeDeckLinkCard::sendAudio(std::int64_t firstSample, std::int64_t frames, std::uint32_t channels,
                                 std::optional<decklink::Timecode> timecode) {
    std::vector<std::int32_t> samples(std::size_t(frames) * channels);
    // i / channels is the frame number, so a frame's channels share one value. Two channels from
    // first sample 62 give 62, 62, 63, 63, 0, 0, each shifted into the top byte. The peak, 63 <<
    // 24, still fits a positive 32-bit sample. With no channels the list is empty and the division
    // is not reached.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int32_t(((std::size_t(firstSample) + i / channels) % 64) << 24);
    sendSamples(std::move(samples), channels, timecode);
}

void FakeDeckLinkCard::sendSamples(std::vector<std::int32_t> samples, std::uint32_t channels,
                                   std::optional<decklink::Timecode> timecode) {
    std::shared_ptr<SerialQueue> queue;
    double rate = 48000;
    {
        const std::lock_guard lock(mutex_);
        queue = audioQueue_;
        // The rate comes from the active format, or stays 48000 without one; the channel count is
        // the caller's.
        if (activeAudio_ && activeAudio_->stream) rate = activeAudio_->stream->sampleRate;
    }
    // Zero channels must stop here, because the task divides by the count.
    if (!queue || channels == 0) return;
    queue->async([self = shared_from_this(), samples = std::move(samples), channels, rate, timecode] {
        // An incomplete last frame is not counted: 7 samples in 2 channels make 3 frames.
        const auto frames = static_cast<std::int64_t>(samples.size() / channels);
        decklink::AudioPacket packet;
        packet.sampleRate = rate;
        packet.channels = channels;
        packet.frameCount = frames;
        packet.samples = samples.data();
        // With the rate as timescale, one tick is one frame: 480 frames at 48000 are stamped 480
        // ticks, or 10 ms, before now.
        packet.timeValue = hostTicksNow(static_cast<std::int64_t>(rate)) - frames;
        packet.timeScale = static_cast<std::int32_t>(rate);
        packet.timecode = timecode;
        std::shared_ptr<decklink::AudioDelegate> delegate;
        {
            const std::lock_guard lock(self->mutex_);
            delegate = self->audioDelegate_.lock();
        }
        if (delegate) delegate->didCaptureAudio(*self, packet);
    });
}

// Posted on the same queue as the pictures, so the delegate hears of the drop there too.
void FakeDeckLinkCard::dropFrame() {
    std::shared_ptr<SerialQueue> queue;
    {
        const std::lock_guard lock(mutex_);
        queue = videoQueue_;
    }
    if (!queue) return;
    queue->async([self = shared_from_this()] {
        std::shared_ptr<decklink::VideoDelegate> delegate;
        {
            const std::lock_guard lock(self->mutex_);
            delegate = self->videoDelegate_.lock();
        }
        if (delegate) delegate->didDropVideo(*self);
    });
}

// The new format is stored before the delegate is told, and even when there is no queue.
// refuseFormat does not apply here.
void FakeDeckLinkCard::changeInputFormat(const decklink::VideoFormatRef& format) {
    std::shared_ptr<SerialQueue> queue;
    {
        const std::lock_guard lock(mutex_);
        queue = videoQueue_;
        activeVideo_ = format;
    }
    if (!queue) return;
    queue->async([self = shared_from_this(), format] {
        std::shared_ptr<decklink::VideoDelegate> delegate;
        {
            const std::lock_guard lock(self->mutex_);
            delegate = self->videoDelegate_.lock();
        }
        if (delegate) delegate->didChangeActiveVideoFormat(*self, format);
    });
}

// A card plugged before start() is only listed; start() reports it later.
void FakeDeckLinkBrowser::plug(const std::shared_ptr<FakeDeckLinkCard>& card) {
    std::shared_ptr<decklink::BrowserDelegate> delegate;
    {
        const std::lock_guard lock(mutex_);
        cards_.push_back(card);
        delegate = started_ ? delegate_.lock() : nullptr;
    }
    if (delegate) delegate->didAddDevice(*this, *card);
}

// The card leaves the list and stops capturing before the report, so a delegate that asks during
// the call finds it gone and idle.
void FakeDeckLinkBrowser::unplug(const std::shared_ptr<FakeDeckLinkCard>& card) {
    std::shared_ptr<decklink::BrowserDelegate> delegate;
    {
        const std::lock_guard lock(mutex_);
        std::erase(cards_, card);
        delegate = started_ ? delegate_.lock() : nullptr;
    }
    card->stopCapture();
    if (delegate) delegate->didRemoveDevice(*this, *card);
}

bool FakeDeckLinkBrowser::started() const {
    const std::lock_guard lock(mutex_);
    return started_;
}

// Setting a delegate reports nothing by itself. Set it before start(), or the cards already
// present go unreported.
void FakeDeckLinkBrowser::setDelegate(std::weak_ptr<decklink::BrowserDelegate> delegate) {
    const std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void FakeDeckLinkBrowser::start() {
    std::shared_ptr<decklink::BrowserDelegate> delegate;
    std::vector<decklink::DeviceRef> cards;
    {
        const std::lock_guard lock(mutex_);
        // The flag and the copy of the list are taken under one lock. A card plugged from another
        // thread is therefore either in this copy or reported by plug(), not both. Calling start()
        // again reports the present cards again.
        started_ = true;
        delegate = delegate_.lock();
        cards = cards_;
    }
    // A starting browser reports the cards already present.
    if (delegate) {
        for (const auto& card : cards) delegate->didAddDevice(*this, *card);
    }
}

// Works before start() as well, and gives an empty list, not an empty optional, when no card is
// plugged.
std::optional<std::vector<decklink::DeviceRef>> FakeDeckLinkBrowser::connectedDevices() const {
    const std::lock_guard lock(mutex_);
    return cards_;
}

} // namespace kestrin::test

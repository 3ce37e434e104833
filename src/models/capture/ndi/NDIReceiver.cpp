/*
 * Pulls video and audio of one NDI sender through the library's frame-sync and hands them on as
 * sample buffers that own copies of the data. make connects, startIfNeeded runs the first pass,
 * and each pass that ends normally delivers to the delegate and schedules its successor, so the
 * loop is a chain of single work items on the receiver's queue. Video and audio share one
 * timeline: a reference time taken at the first data, plus the ticks accumulated since, gives both
 * the timestamps and the next deadline. Setters, getters and disconnect go through the same queue,
 * so they never interleave with a pass.
 */
#include "models/capture/ndi/NDIReceiver.h"

#include "models/capture/CaptureLog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kestrin {
namespace {

using Clock = NDITaskQueue::Clock;

// The stereo channel layout's tag (layout 101, two channels).
constexpr std::uint32_t stereoLayoutTag = (101u << 16) | 2u;

// bytesPerPixel gives the least row length that copyVideoFrame accepts, e.g. 1920 pixels of 4:2:2
// need 3840 bytes.
struct MappedFormat {
    FourCharCode pixelFormatType;
    PixelFormat format;
    std::int64_t bytesPerPixel;
};

// The X variants carry no alpha but have the same byte layout, so they share the entry of their
// alpha twin. An unlisted code gives nullopt, and the frame is then dropped.
std::optional<MappedFormat> mapped(std::uint32_t code) {
    using ndi::fourCC;
    if (code == fourCC("RGBA") || code == fourCC("RGBX")) return MappedFormat{fourCharCode("RGBA"), PixelFormat::rgba, 4};
    if (code == fourCC("BGRA") || code == fourCC("BGRX")) return MappedFormat{fourCharCode("BGRA"), PixelFormat::bgra, 4};
    // Only the 4:2:2 plane of UYVA is used; its alpha plane follows and is ignored.
    if (code == fourCC("UYVY") || code == fourCC("UYVA")) {
        return MappedFormat{fourCharCode("2vuy"), PixelFormat::uyvy422, 2};
    }
    return std::nullopt;
}

// A rate as its shortest text, always with a fraction: 48000.0.
std::string rateText(double rate) {
    std::string text = fmt::format("{}", rate);
    // Besides a point, the search finds an exponent and the n of inf or nan, to which a fraction
    // must not be added.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

// Frame rates we can time: N/D within 1-240 frames a second.
bool usableFrameRate(std::int32_t n, std::int32_t d) {
    // Rejecting zero here also protects videoPass, which divides by the numerator.
    if (n <= 0 || d <= 0) return false;
    // Widened first, because the denominator times 240 can exceed 32 bits. For 30000/1001 the test
    // is 1001 <= 30000 <= 240240.
    const std::int64_t num = n, den = d;
    return num >= den * static_cast<std::int64_t>(NDIReceiver::minimumFrameRate) &&
           num <= den * static_cast<std::int64_t>(NDIReceiver::maximumFrameRate);
}

} // namespace

// A failed connection is not reported here: the object still comes back, isConnected answers
// false, and start returns without scheduling anything.
std::shared_ptr<NDIReceiver> NDIReceiver::make(std::shared_ptr<ndi::NdiApi> api, std::shared_ptr<NDITaskQueue> queue,
                                               NDISource source, const ndi::SourceRecord& record,
                                               const std::string& receiverName, NDIObserves observing) {
    // The constructor is private, so make_shared cannot be used. A shared_ptr must own the object
    // before any pass is scheduled, as scheduleAt relies on weak_from_this.
    std::shared_ptr<NDIReceiver> receiver(
        new NDIReceiver(std::move(api), std::move(queue), std::move(source), observing));
    ndi::ReceiverSettings settings;
    settings.source = record;
    settings.colorFormat = ndi::colorFormatFastest;
    // Fixed for the life of the connection. setObserving later changes which pass runs, not the
    // bandwidth asked for here.
    settings.bandwidth = observing == NDIObserves::audio ? ndi::bandwidthAudioOnly : ndi::bandwidthMaximum;
    // Single fields may therefore arrive; videoPass gives them half a frame's duration.
    settings.allowVideoFields = true;
    settings.receiverName = receiverName.c_str();
    // Nothing else knows the receiver yet; its fields are set before any work is queued.
    receiver->receiver_ = receiver->api_->receiverCreate(settings);
    if (receiver->receiver_) receiver->frameSync_ = receiver->api_->frameSyncCreate(receiver->receiver_);
    return receiver;
}

NDIReceiver::NDIReceiver(std::shared_ptr<ndi::NdiApi> api, std::shared_ptr<NDITaskQueue> queue, NDISource source,
                         NDIObserves observing)
    : api_(std::move(api)), queue_(std::move(queue)), source_(std::move(source)), observing_(observing) {}

// This may run on the queue itself, when a running pass held the last reference, so it does not go
// through sync. After disconnect both pointers are null and nothing is destroyed twice.
NDIReceiver::~NDIReceiver() {
    // Scheduled passes hold only a weak reference, so none can run now.
    if (nextPass_) nextPass_->cancel();
    // The frame-sync draws on the receiver, so it has to go first. disconnect keeps the same
    // order.
    if (frameSync_) api_->frameSyncDestroy(frameSync_);
    if (receiver_) api_->receiverDestroy(receiver_);
}

void NDIReceiver::setDelegate(std::weak_ptr<NDIReceiverDelegate> delegate) {
    queue_->sync([&] { delegate_ = std::move(delegate); });
}

// The flag keeps a second call from starting a second chain of passes. The first pass runs inside
// sync, so the caller waits for it and the delegate may be called before this returns.
void NDIReceiver::startIfNeeded() {
    queue_->sync([&] {
        if (isCapturing_) return;
        isCapturing_ = true;
        start();
    });
}

void NDIReceiver::disconnect() {
    // One step on the queue: no pass can run between the flag and the
    // destruction, and the pending pass is cancelled rather than left to wake.
    queue_->sync([&] {
        isCapturing_ = false;
        if (nextPass_) nextPass_->cancel();
        nextPass_.reset();
        if (frameSync_) api_->frameSyncDestroy(frameSync_);
        frameSync_ = nullptr;
        if (receiver_) api_->receiverDestroy(receiver_);
        receiver_ = nullptr;
        // Also puts the channel count back to 0, while the delegate and the observed kind stay. A
        // later startIfNeeded sets the flag again, but start stops at the null frame-sync.
        reset();
    });
}

// Only the 32-bit range is checked; zero and negative counts are stored as given. The value
// reaches the library with the next audio capture.
bool NDIReceiver::setAudioChannelCount(std::int64_t count) {
    if (count < std::numeric_limits<std::int32_t>::min() || count > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    queue_->sync([&] { audioChannelCount_ = static_cast<std::int32_t>(count); });
    return true;
}

// Takes effect at the next pass. Both kinds of pass use the same reference and accumulated time,
// so timestamps run on across the switch.
void NDIReceiver::setObserving(NDIObserves observing) {
    queue_->sync([&] { observing_ = observing; });
}

bool NDIReceiver::isCapturing() {
    bool value = false;
    queue_->sync([&] { value = isCapturing_; });
    return value;
}
NDIObserves NDIReceiver::observing() {
    NDIObserves value{};
    queue_->sync([&] { value = observing_; });
    return value;
}
std::int32_t NDIReceiver::audioChannelCount() {
    std::int32_t value = 0;
    queue_->sync([&] { value = audioChannelCount_; });
    return value;
}
// True means the frame-sync instance exists, not that the sender is delivering anything.
bool NDIReceiver::isConnected() {
    bool value = false;
    queue_->sync([&] { value = frameSync_ != nullptr; });
    return value;
}

void NDIReceiver::reset() {
    pixelBufferPool_.reset();
    currentFrameSize_.reset();
    currentPixelFormat_.reset();
    audioFormat_.reset();
    referenceTime_.reset();
    hardwareTimeDelta_.reset();
    invalidPixelFormatNotified_ = false;
    refusalNotified_ = false;
    audioChannelCount_ = 0;
    accumulatedTime_ = 0;
}

// One flag serves every reason: once a bad frame rate is logged, a later bad stride or size is
// dropped silently until reset. Unknown pixel formats have a flag of their own.
void NDIReceiver::refuse(std::string_view reason) {
    if (refusalNotified_) return;
    refusalNotified_ = true;
    Log::ndiFrameRefused(source_.name.toStdString(), reason);
}

// Needs hardwareTimeDelta_ to be set, which both passes ensure before calling. With a delta of
// 360000 ticks (3 s), tick 4000 becomes 364000/120000.
MediaTime NDIReceiver::at(std::int64_t ticks) const {
    return MediaTime{hardwareTimeDelta_->value + ticks, static_cast<std::int32_t>(timescale)};
}

// The weak capture keeps a pending pass from prolonging the receiver's life. nextPass_ holds the
// latest item so that disconnect can cancel it.
void NDIReceiver::scheduleAt(Clock::time_point deadline) {
    nextPass_ = queue_->asyncAt(deadline, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->start();
    });
}

void NDIReceiver::scheduleNextOnTimeline() {
    // 120 ticks are one millisecond. At 30 fps the totals 4000, 8000 and 12000 give 33, 66 and 100
    // ms after the reference: each deadline is cut to a whole millisecond, but the loss does not
    // carry over.
    scheduleAt(*referenceTime_ + std::chrono::milliseconds(accumulatedTime_ / 120));
}

void NDIReceiver::start() {
    if (!isCapturing_ || !frameSync_) return;
    if (observing_ == NDIObserves::audio) {
        audioOnlyPass();
    } else {
        videoPass();
    }
}

void NDIReceiver::videoPass() {
    ndi::VideoFrame frame{};
    api_->captureVideo(frameSync_, &frame, ndi::FrameFormatType::interleaved);
    // Until the first frame with data arrives, the pass only polls and the timeline does not
    // begin, so waiting for a sender adds no media time.
    if (!referenceTime_) {
        if (!frame.data) {
            api_->freeVideo(frameSync_, &frame);
            scheduleAt(queue_->now() + videoRetry);
            return;
        }
        const Clock::time_point now = queue_->now();
        referenceTime_ = now;
        // The host clock is the steady clock; 120000 ticks a second is 3 per 25 µs.
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
        // Dividing first keeps the products small, and the second term recovers the ticks in the
        // remainder: 1000010000 ns gives 40000 * 3 + 1 = 120001.
        hardwareTimeDelta_ = MediaTime{nanoseconds / 25000 * 3 + (nanoseconds % 25000) * 3 / 25000,
                                       static_cast<std::int32_t>(timescale)};
    }
    if (!hardwareTimeDelta_ || !usableFrameRate(frame.frameRateN, frame.frameRateD)) {
        // Without a usable rate the frame cannot be timed; keep asking, as the
        // sender may recover, rather than let the input die.
        refuse(fmt::format("frame rate {}/{}", frame.frameRateN, frame.frameRateD));
        api_->freeVideo(frameSync_, &frame);
        scheduleAt(queue_->now() + videoRetry);
        return;
    }
    const bool field =
        frame.frameFormatType == ndi::FrameFormatType::field0 || frame.frameFormatType == ndi::FrameFormatType::field1;
    const std::int64_t f = field ? 2 : 1;
    // 30000/1001 gives 4004 ticks a frame, or 2002 for a single field.
    const std::int64_t duration = std::int64_t(frame.frameRateD) * timescale / (std::int64_t(frame.frameRateN) * f);
    const std::int64_t q = accumulatedTime_;
    const std::int64_t r = q + duration;

    ndi::AudioFrame audio{};
    const bool withAudio = observing_ == NDIObserves::audioVideo;
    if (withAudio) {
        // The difference of two rounded-down totals, not a rounded duration, so no samples are
        // lost over time. At 4004 ticks a frame the counts run 1601, 1602, 1601, 1602, 1602, which
        // is exactly 8008 over five frames.
        const std::int64_t samples = r * audioSampleRate / timescale - q * audioSampleRate / timescale;
        api_->captureAudio(frameSync_, &audio, audioSampleRate, audioChannelCount_, static_cast<std::int32_t>(samples));
    }

    // Advanced whether or not a buffer can be made, so a dropped frame leaves a gap and later
    // timestamps stay in place.
    accumulatedTime_ = r;
    // Held to the end of the pass: the delegate's last release may disconnect this receiver.
    const auto delegate = delegate_.lock();
    if (auto buffer = makeVideoSampleBuffer(frame, MediaTime{duration, static_cast<std::int32_t>(timescale)}, at(q))) {
        if (delegate) delegate->didOutputVideo(*this, buffer);
    }
    if (withAudio) {
        if (auto buffer = makeAudioSampleBuffer(audio, at(q))) {
            if (delegate) delegate->didOutputAudio(*this, buffer);
        }
    }
    // Freed only after delivery, yet the delegate may keep its buffers, since they hold copies.
    // Each early return above likewise frees the frame it captured.
    api_->freeVideo(frameSync_, &frame);
    if (withAudio) api_->freeAudio(frameSync_, &audio);
    scheduleNextOnTimeline();
}

void NDIReceiver::audioOnlyPass() {
    const std::int64_t h = accumulatedTime_;
    // Comes to 800 samples for every 2000-tick step.
    const std::int64_t samples = (h + audioOnlyStep) * audioSampleRate / timescale - h * audioSampleRate / timescale;
    ndi::AudioFrame audio{};
    api_->captureAudio(frameSync_, &audio, audioSampleRate, audioChannelCount_, static_cast<std::int32_t>(samples));
    if (!referenceTime_) {
        // As with video, the timeline starts at the first data; until then the pass polls every 17
        // ms.
        if (!audio.data) {
            api_->freeAudio(frameSync_, &audio);
            scheduleAt(queue_->now() + audioRetry);
            return;
        }
        const Clock::time_point now = queue_->now();
        referenceTime_ = now;
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
        hardwareTimeDelta_ = MediaTime{nanoseconds / 25000 * 3 + (nanoseconds % 25000) * 3 / 25000,
                                       static_cast<std::int32_t>(timescale)};
    }
    accumulatedTime_ = h + audioOnlyStep;
    // Held to the end of the pass: the delegate's last release may disconnect this receiver.
    const auto delegate = delegate_.lock();
    if (auto buffer = makeAudioSampleBuffer(audio, at(h))) {
        if (delegate) delegate->didOutputAudio(*this, buffer);
    }
    api_->freeAudio(frameSync_, &audio);
    scheduleNextOnTimeline();
}

VideoSampleBufferRef NDIReceiver::makeVideoSampleBuffer(const ndi::VideoFrame& frame, MediaTime duration,
                                                        MediaTime presentation) {
    PixelBufferRef pixels = copyVideoFrame(frame);
    if (!pixels) return nullptr;
    return std::make_shared<const VideoSampleBuffer>(VideoSampleBuffer{std::move(pixels), presentation, duration});
}

PixelBufferRef NDIReceiver::copyVideoFrame(const ndi::VideoFrame& frame) {
    const auto format = mapped(frame.fourCC);
    if (!format) {
        if (!invalidPixelFormatNotified_) {
            invalidPixelFormatNotified_ = true;
            Log::ndiUnsupportedPixelFormat(source_.name.toStdString());
        }
        return nullptr;
    }
    const VideoDimensions size{frame.xResolution, frame.yResolution};
    if (!frame.data) return nullptr;
    // A row of the frame must hold the picture's width: a shorter or negative
    // stride would read rows into one another or before the data. Checked
    // before any pool is made, so that claimed sizes alone allocate nothing.
    const std::int64_t rowBytes = std::int64_t(size.width) * format->bytesPerPixel;
    if (frame.lineStrideInBytes < rowBytes) {
        refuse(fmt::format("line stride {} for {} bytes a row", frame.lineStrideInBytes, rowBytes));
        return nullptr;
    }
    // The pool is rebuilt only on a change of size or format. Both are remembered even if the pool
    // is refused, so a stream of bad frames does not retry the allocation each time.
    if (!currentFrameSize_ || *currentFrameSize_ != size || !currentPixelFormat_ ||
        *currentPixelFormat_ != format->pixelFormatType) {
        currentFrameSize_ = size;
        currentPixelFormat_ = format->pixelFormatType;
        // Refuses sizes that are not positive, too large or odd where 4:2:2 needs even.
        auto pool = PixelBufferPool::make(size.width, size.height, format->format, poolBufferCount);
        auto* made = std::get_if<std::shared_ptr<PixelBufferPool>>(&pool);
        pixelBufferPool_ = made ? *made : nullptr;
        if (!pixelBufferPool_) refuse(fmt::format("size {}x{}", size.width, size.height));
    }
    if (!pixelBufferPool_) return nullptr;
    auto made = pixelBufferPool_->makeBuffer(poolBufferCount);
    auto* buffer = std::get_if<PixelBufferRef>(&made);
    // With no buffer to be had from the pool, this frame is dropped and the timeline goes on.
    if (!buffer) return nullptr;
    const PixelBuffer::Plane& plane = (*buffer)->plane(0);
    // Bounded on both sides: never more than the frame's stride nor the buffer's row.
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(frame.lineStrideInBytes, plane.rowBytes));
    for (std::int64_t row = 0; row < plane.rows; ++row) {
        std::memcpy(plane.data + row * plane.stride, frame.data + row * std::int64_t(frame.lineStrideInBytes), count);
    }
    return *buffer;
}

AudioSampleBufferRef NDIReceiver::makeAudioSampleBuffer(const ndi::AudioFrame& frame, MediaTime presentation) {
    // The negative test comes before the cast to unsigned. A frame without channels also counts as
    // a change: the format is forgotten here and built anew from the next usable frame.
    if (audioFormat_ && (static_cast<std::int32_t>(audioFormat_->sampleRate) != frame.sampleRate ||
                         frame.channelCount < 0 ||
                         static_cast<std::uint32_t>(frame.channelCount) != audioFormat_->channelsPerFrame)) {
        audioFormat_.reset();
        Log::ndiAudioFormatChanged(source_.name.toStdString());
    }
    const std::int64_t channels = frame.channelCount;
    const std::int64_t samples = frame.sampleCount;
    if (channels <= 0 || samples <= 0 || !frame.data || frame.sampleRate <= 0) return nullptr;
    if (!audioFormat_) {
        AudioStreamBasicDescription format;
        format.sampleRate = frame.sampleRate;
        format.formatID = AudioStreamBasicDescription::linearPCM;
        format.formatFlags = AudioStreamBasicDescription::isFloat | AudioStreamBasicDescription::isNonInterleaved;
        // Sizes are per channel, because the data is non-interleaved: one 32-bit float is a whole
        // frame of its buffer.
        format.bytesPerPacket = 4;
        format.framesPerPacket = 1;
        format.bytesPerFrame = 4;
        format.channelsPerFrame = static_cast<std::uint32_t>(channels);
        format.bitsPerChannel = 32;
        format.reserved = 0;
        audioFormat_ = format;
    }
    const std::int64_t plane = samples * 4;
    // A stride below 1 is read as channels packed back to back. With 800 samples a plane is 3200
    // bytes, so the second channel starts at byte 3200; a positive stride shorter than that would
    // overlap channels, and the frame is dropped.
    const std::int64_t stride = frame.channelStrideInBytes >= 1 ? frame.channelStrideInBytes : plane;
    if (stride < plane) return nullptr;

    auto buffer = std::make_shared<AudioSampleBuffer>();
    buffer->format = audioFormat_;
    buffer->sampleCount = samples;
    const auto* source = reinterpret_cast<const std::byte*>(frame.data);
    buffer->buffers.reserve(static_cast<std::size_t>(channels));
    for (std::int64_t i = 0; i < channels; ++i) {
        const std::byte* from = source + i * stride;
        // Copies the channel, so the library's frame can be freed once the pass ends.
        buffer->buffers.emplace_back(from, from + plane);
        buffer->channelsPerBuffer.push_back(1);
    }
    // The first value is the length of one sample, 1/48000 s at the requested rate, not of the
    // whole buffer.
    buffer->timing.push_back({MediaTime{1, frame.sampleRate}, presentation, MediaTime{}});
    const std::string rate = rateText(audioFormat_->sampleRate);
    // Only two channels get a layout tag; other counts are told apart by the name alone. A stereo
    // name reads "48000.0 Hz, 32-bit, stereo".
    if (channels == 2) {
        buffer->channelLayoutTag = stereoLayoutTag;
        buffer->formatName = fmt::format("{} Hz, {}-bit, stereo", rate, audioFormat_->bitsPerChannel);
    } else {
        buffer->formatName = fmt::format("{} Hz, {}-bit, {} channels", rate, audioFormat_->bitsPerChannel, channels);
    }
    return buffer;
}

} // namespace kestrin

/*
 * Feeds capture audio to the tamsel decoder and turns what it reports into this program's own
 * types. Buffers enter through processSampleBuffer and are described anew in the library's
 * structures; decoded frames and errors come back through Impl, which is the library's delegate,
 * and go on to the two handlers given at construction. Settings and reset pass straight through to
 * the library object that Impl owns. The traits specialisation lets the library work with
 * TimecodeFrameRate directly.
 */
#include "families/ltc/model/LTCDecoder.h"

#include <tamsel/Tamsel.h>

#include <span>
#include <vector>

namespace tamsel {
// The rate enumeration as the decoder needs it: a whole count of frames and
// the drop-frame flag give the rate, anything else is invalid.
template <>
struct SMPTEFrameRateTraits<kestrin::TimecodeFrameRate> {
    using Rate = kestrin::TimecodeFrameRate;
    static Rate make(std::uint8_t framesPerSecond, bool dropFrame) {
        // Only 30 looks at dropFrame: with the flag it gives df30, without it nd30. 24 and 25
        // ignore the flag, and a count such as 29 or 60 gives invalid.
        switch (framesPerSecond) {
        case 24: return Rate::fps24;
        case 25: return Rate::fps25;
        case 30: return dropFrame ? Rate::df30 : Rate::nd30;
        default: return Rate::invalid;
        }
    }
    static std::uint8_t rateCode(const Rate& rate) { return static_cast<std::uint8_t>(rate); }
    static double framesPerSecond(const Rate& rate) { return kestrin::framesPerSecond(rate); }
    static bool isInvalid(const Rate& rate) { return rate == Rate::invalid; }
};
} // namespace tamsel

namespace kestrin {

LinearTimecodeMessage linearTimecodeMessage(const LTCDecodedFrame& frame) {
    LinearTimecodeMessage message;
    message.h = frame.hours;
    message.m = frame.minutes;
    message.s = frame.seconds;
    message.f = frame.frames;
    message.sf.reset();
    message.frameRate = frame.rate;
    // The place within the second: frame 5 at 25 frames per second gives 0.2.
    message.fractions = static_cast<double>(frame.frames) / framesPerSecond(frame.rate);
    message.errorCorrected = frame.errorCorrected;
    return message;
}

struct LTCDecoder::Impl : tamsel::TamselDelegate<TimecodeFrameRate> {
    FrameHandler onFrame;
    ErrorHandler onError;
    tamsel::Tamsel<TimecodeFrameRate> tamsel;

    void receiveTimecode(const tamsel::LinearTimecodeFrame& frame, const TimecodeFrameRate& rate) override {
        // An empty handler is allowed, and the frame is then dropped. The braces fill
        // LTCDecodedFrame by position, so its members must keep their order.
        if (onFrame) onFrame({frame.hours, frame.minutes, frame.seconds, frame.frame, frame.errorCorrected, rate});
    }
    void receiveDecodeError(const tamsel::TamselError& error) override {
        if (onError) onError(tamsel::localizedDescription(error));
    }
};

LTCDecoder::LTCDecoder(FrameHandler onFrame, ErrorHandler onError) : impl_(std::make_shared<Impl>()) {
    impl_->onFrame = std::move(onFrame);
    impl_->onError = std::move(onError);
    // Comes last, so that no report can arrive while the handlers are still being assigned.
    impl_->tamsel.setDelegate(impl_);
}

LTCDecoder::~LTCDecoder() { impl_->tamsel.setDelegate({}); }

int LTCDecoder::audioChannel() const { return impl_->tamsel.audioChannel(); }
void LTCDecoder::setAudioChannel(int channel) { impl_->tamsel.setAudioChannel(channel); }
std::uint64_t LTCDecoder::numberFramesToFreewheel() const { return impl_->tamsel.numberFramesToFreewheel(); }
void LTCDecoder::setNumberFramesToFreewheel(std::uint64_t count) { impl_->tamsel.setNumberFramesToFreewheel(count); }
float LTCDecoder::gateValueInDecibels() const { return impl_->tamsel.gateValueInDecibels(); }
void LTCDecoder::setGateValueInDecibels(float value) { impl_->tamsel.setGateValueInDecibels(value); }
void LTCDecoder::reset() { impl_->tamsel.reset(); }

void LTCDecoder::processSampleBuffer(const AudioSampleBuffer& buffer) {
    tamsel::AudioSampleBuffer samples;
    // Without a format, samples.format keeps its default, while the status and the bytes are still
    // passed on.
    if (buffer.format) {
        const auto& f = *buffer.format;
        tamsel::AudioStreamDescription d;
        d.sampleRate = f.sampleRate;
        d.formatID = f.formatID;
        d.formatFlags = f.formatFlags;
        d.bytesPerPacket = f.bytesPerPacket;
        d.framesPerPacket = f.framesPerPacket;
        d.bytesPerFrame = f.bytesPerFrame;
        d.channelsPerFrame = f.channelsPerFrame;
        d.bitsPerChannel = f.bitsPerChannel;
        samples.format = d;
    }
    samples.bufferListStatus = buffer.bufferListStatus;
    for (const auto& bytes : buffer.buffers) samples.buffers.emplace_back(bytes.data(), bytes.size());
    impl_->tamsel.processSampleBuffer(samples);
}

} // namespace kestrin

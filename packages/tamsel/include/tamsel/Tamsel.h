#pragma once
// The linear-timecode decoder: one audio channel in, timecode frames and
// decode errors out to its delegate.

#include "tamsel/AudioSamples.h"
#include "tamsel/BiphaseAudioDecoder.h"
#include "tamsel/Freewheeler.h"
#include "tamsel/LinearTimecodeFrame.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tamsel {

using TamselError = std::variant<AudioBufferError, BiphaseAudioError, SMPTEError>;
std::string localizedDescription(const TamselError& error);

// Receives on the caller's thread of processSampleBuffer and on the
// freewheeler's thread (frames it makes between buffers).
template <SMPTEFrameRate Rate>
class TamselDelegate {
public:
    virtual ~TamselDelegate() = default;
    virtual void receiveTimecode(const LinearTimecodeFrame& frame, const Rate& frameRate) = 0;
    virtual void receiveDecodeError(const TamselError& error) = 0;
};

// The parts of one pass that do not depend on the rate type.
namespace detail {
// Drops the first n elements (all of them when n is not less than the count).
template <typename T>
void dropLeading(std::vector<T>& values, std::int64_t n) {
    if (n <= 0) {
        return;
    }
    if (static_cast<std::size_t>(n) >= values.size()) {
        values.clear();
    } else {
        values.erase(values.begin(), values.begin() + n);
    }
}
// The bits a decode error leaves behind it.
void trimAfterError(std::vector<BiphaseAudioDecoder::Bit>& bits, const SMPTEError& error, std::size_t frameEndIndex);
// True when every sample is the first one.
bool isConstant(const std::vector<float>& samples);
// True when `frame` is `previous` again or the frame after it, the frame
// number carrying into the seconds after the last frame of any rate (and to
// frame 2 where drop-frame timecode skips 0 and 1). LTC carries no checksum:
// a frame some bit errors changed still has a sync word and digits in range,
// and reads as a wrong position unless the frame before it vouches for it.
bool follows(const LinearTimecodeFrame& previous, const LinearTimecodeFrame& frame);
} // namespace detail

template <SMPTEFrameRate Rate>
class Tamsel final : private FreewheelFrameReceiver {
public:
    using Traits = SMPTEFrameRateTraits<Rate>;
    using Delegate = TamselDelegate<Rate>;

    static constexpr float defaultGateValueInDecibels = -60;
    static constexpr std::int64_t NumRawValuesToKeepInBuffer = 2000;
    static constexpr std::int64_t NumBitsToKeepInBuffer = 4000;

    explicit Tamsel(std::shared_ptr<FreewheelScheduler> scheduler = FreewheelScheduler::shared())
        : gate_(defaultGateValueInDecibels), freewheeler_(tamselLock_, std::move(scheduler)) {}
    ~Tamsel() override {
        // No frames from the freewheeler's thread once this returns.
        freewheeler_.setReceiver(nullptr);
        freewheeler_.setActive(false);
    }
    Tamsel(const Tamsel&) = delete;
    Tamsel& operator=(const Tamsel&) = delete;

    std::shared_ptr<Delegate> delegate() const {
        std::lock_guard lock(tamselLock_);
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<Delegate> delegate) {
        std::lock_guard lock(tamselLock_);
        delegate_ = std::move(delegate);
    }

    float gateValueInDecibels() const { return gate_.gateValueInDecibels(); }
    void setGateValueInDecibels(float value) { gate_.setGateValueInDecibels(value); }

    // Zero-based; the caller passes its one-based setting minus 1.
    int audioChannel() const {
        std::lock_guard lock(tamselLock_);
        return audioChannel_;
    }
    void setAudioChannel(int channel) {
        std::lock_guard lock(tamselLock_);
        audioChannel_ = channel;
    }

    // 0 turns freewheeling off.
    std::uint64_t numberFramesToFreewheel() const { return freewheeler_.numberFramesToFreewheel(); }
    void setNumberFramesToFreewheel(std::uint64_t count) { freewheeler_.setNumberFramesToFreewheel(count); }

    Rate frameRate() const { return frameRateCalculator_.frameRate(); }

    std::vector<float> rawValuesBuffer() const {
        std::lock_guard lock(tamselLock_);
        return rawValuesBuffer_;
    }
    std::vector<BiphaseAudioDecoder::Bit> bitsBuffer() const {
        std::lock_guard lock(tamselLock_);
        return bitsBuffer_;
    }

    // Every frame the buffer completes reaches the delegate; every failure
    // reaches it as an error. Throws nothing.
    void processSampleBuffer(const AudioSampleBuffer& buffer) noexcept {
        try {
            decodeSamplesToBits(buffer);
            auto target = delegate();
            if (!target) {
                return;
            }
            double sampleRate = buffer.format ? buffer.format->sampleRate : 0;
            // Every frame the backlog holds, not one per buffer: a buffer may carry several.
            for (;;) {
                frameHandedOver_ = false;
                std::optional<LinearTimecodeFrame> frame;
                try {
                    frame = decodeFrameFromBits(sampleRate);
                } catch (const SMPTEError& error) {
                    handleDecodeError(error);
                    return;
                }
                if (frame) {
                    target->receiveTimecode(*frame, frameRate());
                } else if (!frameHandedOver_) {
                    return;
                }
            }
        } catch (...) {
            // A failing allocation or a throwing delegate must not reach the audio intake.
        }
    }

    // Empties the backlogs, stops freewheeling and forgets the peak; the frame
    // rate, channel, gate threshold, freewheel count and delegate stay.
    void reset() {
        {
            std::lock_guard lock(tamselLock_);
            rawValuesBuffer_.clear();
            bitsBuffer_.clear();
            syncSearchedTo_ = 0;
            bitPeriod_ = 0;
            lastRead_.reset();
        }
        freewheeler_.setActive(false);
        gate_.setMaximumAbsoluteObservedAmplitude(0);
    }

    const Freewheeler& freewheeler() const { return freewheeler_; }

private:
    void decodeSamplesToBits(const AudioSampleBuffer& buffer) {
        int channel;
        {
            std::lock_guard lock(tamselLock_);
            dropLeadingBits(static_cast<std::int64_t>(bitsBuffer_.size()) > NumBitsToKeepInBuffer
                                ? NumBitsToKeepInBuffer / 2 : 0);
            if (static_cast<std::int64_t>(rawValuesBuffer_.size()) > NumRawValuesToKeepInBuffer) {
                // A backlog of one level is all silence: nothing of it can still become a bit.
                detail::dropLeading(rawValuesBuffer_, detail::isConstant(rawValuesBuffer_)
                                                          ? static_cast<std::int64_t>(rawValuesBuffer_.size()) - 1
                                                          : NumRawValuesToKeepInBuffer / 2);
            }
            channel = audioChannel_;
        }
        std::vector<float> samples;
        try {
            samples = channelSamples(channel, buffer);
        } catch (const AudioBufferError& error) {
            handleDecodeError(error);
            return;
        }
        samples = gate_.gate(std::move(samples));
        std::vector<float> backlog;
        {
            std::lock_guard lock(tamselLock_);
            rawValuesBuffer_.insert(rawValuesBuffer_.end(), samples.begin(), samples.end());
            backlog = rawValuesBuffer_;
        }
        BiphaseAudioDecoder::Result result;
        std::optional<std::uint64_t> settled;
        try {
            BiphaseAudioDecoder decoder(backlog, knownBitPeriod());
            result = decoder.decode();
            settled = decoder.settledPeriod();
        } catch (const BiphaseAudioError& error) {
            handleDecodeError(error);
            return;
        }
        std::lock_guard lock(tamselLock_);
        if (settled) {
            bitPeriod_ = *settled;
        }
        bitsBuffer_.insert(bitsBuffer_.end(), result.bits.begin(), result.bits.end());
        detail::dropLeading(rawValuesBuffer_, result.consumed);
    }

    std::uint64_t knownBitPeriod() const {
        std::lock_guard lock(tamselLock_);
        return bitPeriod_;
    }

    // A frame for the delegate while the rate is not known; frames after that
    // go through the freewheeler (frameHandedOver_ then says one was read).
    // A frame that does not follow the one read before it is held back: one
    // frame later after a start, a jump or a dropout, and never a misread.
    std::optional<LinearTimecodeFrame> decodeFrameFromBits(double sampleRate) {
        std::optional<FoundFrame> found;
        std::size_t bitsAfterFrame = 0;
        std::size_t samplesWaiting = 0;
        {
            std::lock_guard lock(tamselLock_);
            try {
                found = findFrame(bitsBuffer_, syncSearchedTo_);
            } catch (const SMPTEError& error) {
                lastFrameEndIndex_ = badFrameEnd(bitsBuffer_);
                throw;
            }
            if (!found) {
                // No sync word begins where its 16 bits do not all fit yet.
                syncSearchedTo_ = bitsBuffer_.size() >= 15 ? bitsBuffer_.size() - 15 : 0;
                return std::nullopt;
            }
            dropLeadingBits(static_cast<std::int64_t>(found->endIndex));
            bitsAfterFrame = bitsBuffer_.size();
            samplesWaiting = rawValuesBuffer_.size();
            const bool vouched = lastRead_ && detail::follows(*lastRead_, found->frame);
            lastRead_ = found->frame;
            if (!vouched) {
                frameHandedOver_ = true; // read, so the backlog is read on
                return std::nullopt;
            }
        }
        frameRateCalculator_.update(found->frame.frame, found->frame.dropFrame);
        Rate rate = frameRate();
        if (!freewheeler_.active() && Traits::isInvalid(rate)) {
            return found->frame;
        }
        if (!freewheeler_.active()) {
            freewheeler_.setReceiver(this);
            freewheeler_.setActive(true);
        }
        double framesPerSecond = Traits::framesPerSecond(rate);
        freewheeler_.receive(TimecodeFrameAndRate{found->frame, framesPerSecond},
                             arrivalAge(bitsAfterFrame, samplesWaiting, framesPerSecond, sampleRate));
        frameHandedOver_ = true;
        return std::nullopt;
    }

    // How long ago the frame's last bit was in the audio: the bits and
    // samples read after it came with the same buffer.
    static std::chrono::nanoseconds arrivalAge(std::size_t bitsAfter, std::size_t samplesAfter, double framesPerSecond,
                                               double sampleRate) {
        double seconds = 0;
        if (framesPerSecond > 0 && std::isfinite(framesPerSecond)) {
            seconds += static_cast<double>(bitsAfter) / (80.0 * framesPerSecond);
        }
        if (sampleRate > 0 && std::isfinite(sampleRate)) {
            seconds += static_cast<double>(samplesAfter) / sampleRate;
        }
        // Never older than the backlogs can hold.
        seconds = std::min(seconds, 2.0);
        return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
    }

    // Under the lock: the first n bits go, and what is known of the rest moves with it.
    void dropLeadingBits(std::int64_t n) {
        if (n <= 0) {
            return;
        }
        detail::dropLeading(bitsBuffer_, n);
        const auto dropped = static_cast<std::size_t>(n);
        syncSearchedTo_ = syncSearchedTo_ > dropped ? syncSearchedTo_ - dropped : 0;
    }

    // The end of the frame whose bits failed to read: the bit after the first sync word.
    static std::size_t badFrameEnd(const std::vector<BiphaseAudioDecoder::Bit>& bits) {
        auto sync = indexOfSyncWord(bits);
        return sync ? *sync + 16 : 0;
    }

    void handleDecodeError(const TamselError& error) {
        if (const auto* smpte = std::get_if<SMPTEError>(&error)) {
            std::lock_guard lock(tamselLock_);
            detail::trimAfterError(bitsBuffer_, *smpte, lastFrameEndIndex_);
            lastFrameEndIndex_ = 0;
            syncSearchedTo_ = 0;
        }
        if (auto target = delegate()) {
            target->receiveDecodeError(error);
        }
    }

    void receiveFreewheelFrame(const TimecodeFrameAndRate& frame) override {
        if (auto target = delegate()) {
            target->receiveTimecode(frame.frame, frameRate());
        }
    }
    void receiveFreewheelError(const SMPTEError& error) override { handleDecodeError(error); }

    mutable std::mutex tamselLock_;
    std::weak_ptr<Delegate> delegate_;
    int audioChannel_ = 0;
    AudioGate gate_;
    std::vector<float> rawValuesBuffer_;
    std::vector<BiphaseAudioDecoder::Bit> bitsBuffer_;
    // No sync word begins between bit 64 and this one of bitsBuffer_: a
    // backlog of noise is searched once, not again with every buffer.
    std::size_t syncSearchedTo_ = 0;
    // Samples per bit cell the last backlog that showed both kinds of run settled; 0 before one.
    std::uint64_t bitPeriod_ = 0;
    std::size_t lastFrameEndIndex_ = 0;
    // The frame read last, delivered or held back; none after a reset.
    std::optional<LinearTimecodeFrame> lastRead_;
    bool frameHandedOver_ = false;
    FrameRateCalculator<Rate> frameRateCalculator_;
    Freewheeler freewheeler_;
};

} // namespace tamsel

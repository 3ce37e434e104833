#pragma once
// The 80-bit linear timecode frame, its sync search, its errors, and the frame
// rate read from the frame numbers.

#include "tamsel/BiphaseAudioDecoder.h"

#include <concepts>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tamsel {

struct LinearTimecodeFrame {
    std::uint8_t frame = 0;
    std::uint8_t seconds = 0;
    std::uint8_t minutes = 0;
    std::uint8_t hours = 0;
    bool dropFrame = false;
    bool errorCorrected = false; // set on frames the freewheeler makes

    struct Bit {
        struct Meaning {
            enum class Case { user, flag, sync, frame, seconds, minutes, hours };
            enum class Flag { varies, dropFrame, colorFrame, clock };
            Case kind = Case::frame;
            std::uint8_t userField = 0;    // user: 1 to 8
            Flag flag = Flag::varies;      // flag
            std::uint8_t flagBitIndex = 0; // flag varies: the bit index
            std::uint8_t expected = 0;     // sync: the expected bit value
            std::string text() const;
            friend bool operator==(const Meaning&, const Meaning&) = default;
        };
        std::uint8_t index = 0;
        std::uint8_t weight = 0;
        Meaning meaning;
        std::uint8_t value = 0;
    };

    // Exactly 80 bits; throws SMPTEError.
    static LinearTimecodeFrame fromBits(std::span<const BiphaseAudioDecoder::Bit> bits);

    friend bool operator==(const LinearTimecodeFrame&, const LinearTimecodeFrame&) = default;
};

struct BitDefinition {
    std::uint8_t weight;
    LinearTimecodeFrame::Bit::Meaning meaning;
};
// One entry per bit index of the frame.
const std::vector<BitDefinition>& bitDefinitions();
// The forward sync word in the order received.
const std::vector<BiphaseAudioDecoder::Bit>& syncWord();

struct FreewheelError {
    enum class Case { skippedToFuture, valueMarginOfError, timeMarginOfError, exceededFrameLimit, restarted };
    Case kind = Case::restarted;
    // skippedToFuture: value, difference; valueMarginOfError: received,
    // expected; timeMarginOfError: processing time, expected time, as seconds
    // since 2001-01-01 00:00:00 UTC.
    double first = 0;
    double second = 0;
    std::uint64_t limit = 0; // exceededFrameLimit

    static FreewheelError skippedToFuture(double value, double difference) { return {Case::skippedToFuture, value, difference, 0}; }
    static FreewheelError valueMarginOfError(double received, double expected) { return {Case::valueMarginOfError, received, expected, 0}; }
    static FreewheelError timeMarginOfError(double processingTime, double expectedTime) { return {Case::timeMarginOfError, processingTime, expectedTime, 0}; }
    static FreewheelError exceededFrameLimit(std::uint64_t limit) { return {Case::exceededFrameLimit, 0, 0, limit}; }
    static FreewheelError restarted() { return {Case::restarted, 0, 0, 0}; }

    std::string localizedDescription() const;
    friend bool operator==(const FreewheelError&, const FreewheelError&) = default;
};

struct SMPTEError {
    enum class Case {
        unexpectedNumberOfBitsInFrame,
        valueOutOfBounds,
        freewheeler,
        unableToTranslateBitsIntoFrame,
        unexpectedBitValuesInSyncWord,
    };
    Case kind = Case::unableToTranslateBitsIntoFrame;
    std::int64_t bitCount = 0;                  // unexpectedNumberOfBitsInFrame
    LinearTimecodeFrame::Bit::Meaning meaning;  // valueOutOfBounds
    std::uint8_t value = 0;                     // valueOutOfBounds
    FreewheelError freewheelError;              // freewheeler

    static SMPTEError unexpectedNumberOfBitsInFrame(std::int64_t count);
    static SMPTEError valueOutOfBounds(LinearTimecodeFrame::Bit::Meaning meaning, std::uint8_t value);
    static SMPTEError freewheeler(FreewheelError error);
    static SMPTEError of(Case kind);

    std::string localizedDescription() const;
    friend bool operator==(const SMPTEError&, const SMPTEError&) = default;
};

// The first sync word at or after bit 64, as its index plus 64. With from:
// the caller knows none begins before it, and the search starts there.
std::optional<std::size_t> indexOfSyncWord(std::span<const BiphaseAudioDecoder::Bit> bits, std::size_t from = 0);

struct FoundFrame {
    LinearTimecodeFrame frame;
    std::size_t endIndex = 0; // one past the frame's last bit
};
// Throws SMPTEError when the bits around the sync word do not read as a frame.
// from: as for indexOfSyncWord.
std::optional<FoundFrame> findFrame(std::span<const BiphaseAudioDecoder::Bit> bits, std::size_t from = 0);

// What the decoder needs of a frame-rate type. By default the type itself
// provides `Rate(std::uint8_t framesPerSecond, bool dropFrame)`, `rateCode()`,
// `framesPerSecond()` and `isInvalid()`; a type that cannot (an enumeration)
// specialises this template instead.
template <typename Rate>
struct SMPTEFrameRateTraits {
    // A count the type does not know gives its invalid rate.
    static Rate make(std::uint8_t framesPerSecond, bool dropFrame) { return Rate(framesPerSecond, dropFrame); }
    static std::uint8_t rateCode(const Rate& rate) { return rate.rateCode(); }
    // Positive, also for the invalid rate.
    static double framesPerSecond(const Rate& rate) { return rate.framesPerSecond(); }
    static bool isInvalid(const Rate& rate) { return rate.isInvalid(); }
};

template <typename Rate>
concept SMPTEFrameRate = std::copyable<Rate> && requires(const Rate& rate, std::uint8_t count, bool dropFrame) {
    { SMPTEFrameRateTraits<Rate>::make(count, dropFrame) } -> std::convertible_to<Rate>;
    { SMPTEFrameRateTraits<Rate>::rateCode(rate) } -> std::convertible_to<std::uint8_t>;
    { SMPTEFrameRateTraits<Rate>::framesPerSecond(rate) } -> std::convertible_to<double>;
    { SMPTEFrameRateTraits<Rate>::isInvalid(rate) } -> std::convertible_to<bool>;
};

// Frame-rate bookkeeping without the rate type: which whole count of frames
// per second the frame numbers show, once they have wrapped.
class FrameCountEstimator {
public:
    // Frame numbers from here on are misreads at any rate the code carries.
    static constexpr std::uint8_t firstImpossibleFrameNumber = 30;

    // The count every frame's rate is made from, once the numbers have
    // wrapped; none before, and none for a frame number that is a misread.
    std::optional<std::uint8_t> update(std::uint8_t frameNumber);

    std::optional<std::uint8_t> count() const { return count_; }

private:
    std::uint8_t maxFrameNumber_ = 0; // over the second being counted
    std::optional<std::uint8_t> previousFrameNumber_;
    std::optional<std::uint8_t> lastCount_;
    std::optional<std::uint8_t> count_;
};

// Lives as long as its decoder: a reset of the decoder keeps the rate found.
template <SMPTEFrameRate Rate>
class FrameRateCalculator {
public:
    using Traits = SMPTEFrameRateTraits<Rate>;

    FrameRateCalculator() : frameRate_(Traits::make(0, false)) {}

    // Once the count is known, every frame sets the rate, its drop-frame
    // flag included.
    void update(std::uint8_t frameNumber, bool dropFrame) {
        std::lock_guard lock(frameRateLock_);
        if (auto count = estimator_.update(frameNumber)) {
            frameRate_ = Traits::make(*count, dropFrame);
        }
    }

    Rate frameRate() const {
        std::lock_guard lock(frameRateLock_);
        return frameRate_;
    }

private:
    Rate frameRate_;
    mutable std::mutex frameRateLock_;
    FrameCountEstimator estimator_;
};

} // namespace tamsel

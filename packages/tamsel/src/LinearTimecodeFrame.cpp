/*
 * Turns 80 decoded bits into a timecode frame, finds such frames in a longer run of bits,
 * estimates how many frames a second holds, and words the errors met on the way. One table gives
 * each bit position its weight and meaning, and fromBits() walks bits and table in step, summing
 * weights into time fields. findFrame() looks for the sync word that closes a frame and hands it
 * to fromBits() with the 64 bits before it; an SMPTEError thrown there passes on to the caller.
 * Table and search pattern are built from the same sync values, so the two cannot disagree.
 */
#include "tamsel/LinearTimecodeFrame.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tamsel {

namespace {

using Meaning = LinearTimecodeFrame::Bit::Meaning;
using Bit = BiphaseAudioDecoder::Bit;

Meaning meaningOf(Meaning::Case kind) {
    Meaning meaning;
    meaning.kind = kind;
    return meaning;
}
Meaning userField(std::uint8_t number) {
    Meaning meaning = meaningOf(Meaning::Case::user);
    meaning.userField = number;
    return meaning;
}
// The bit index is kept only for a flag that varies; for a named flag it is forced to 0, so its
// meaning does not depend on what the caller passed.
Meaning flagOf(Meaning::Flag flag, std::uint8_t bitIndex = 0) {
    Meaning meaning = meaningOf(Meaning::Case::flag);
    meaning.flag = flag;
    meaning.flagBitIndex = flag == Meaning::Flag::varies ? bitIndex : 0;
    return meaning;
}
Meaning syncBit(std::uint8_t expected) {
    Meaning meaning = meaningOf(Meaning::Case::sync);
    meaning.expected = expected;
    return meaning;
}

// The last 16 bits of a frame in the order they arrive. The run of twelve ones sits between 00 and
// 01, so the word reads differently backwards. Both makeBitDefinitions() and syncWord() take it
// from here.
constexpr std::array<std::uint8_t, 16> syncValues{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};

// Builds the table in transmission order: an entry's place in the vector is its bit index, so
// swapping two calls shifts the meaning of the bits. The groups add up to 64 data bits and 16 sync
// bits.
std::vector<BitDefinition> makeBitDefinitions() {
    std::vector<BitDefinition> table;
    table.reserve(80);
    // Appends one entry per weight, all with the same meaning. Units and tens of a number are
    // separate calls because user bits lie between them.
    auto field = [&](Meaning meaning, std::initializer_list<std::uint8_t> weights) {
        for (auto weight : weights) {
            table.push_back({weight, meaning});
        }
    };
    auto user = [&](std::uint8_t number) { field(userField(number), {1, 2, 4, 8}); };
    field(meaningOf(Meaning::Case::frame), {1, 2, 4, 8});
    user(1);
    field(meaningOf(Meaning::Case::frame), {10, 20});
    field(flagOf(Meaning::Flag::dropFrame), {1});
    field(flagOf(Meaning::Flag::colorFrame), {1});
    user(2);
    field(meaningOf(Meaning::Case::seconds), {1, 2, 4, 8});
    user(3);
    field(meaningOf(Meaning::Case::seconds), {10, 20, 40});
    // The index given here must equal the entry's place in the table: 24 entries come before the
    // three tens bits of the seconds, which makes this one 27. The same holds for 43 and 59 below.
    field(flagOf(Meaning::Flag::varies, 27), {1});
    user(4);
    field(meaningOf(Meaning::Case::minutes), {1, 2, 4, 8});
    user(5);
    field(meaningOf(Meaning::Case::minutes), {10, 20, 40});
    field(flagOf(Meaning::Flag::varies, 43), {1});
    user(6);
    field(meaningOf(Meaning::Case::hours), {1, 2, 4, 8});
    user(7);
    field(meaningOf(Meaning::Case::hours), {10, 20});
    field(flagOf(Meaning::Flag::clock), {1});
    field(flagOf(Meaning::Flag::varies, 59), {1});
    user(8);
    for (auto expected : syncValues) {
        // The expected value also fills the weight, but fromBits() adds no weight for sync bits
        // and only compares the value.
        table.push_back({expected, syncBit(expected)});
    }
    return table;
}

// The shortest text that reads back as the same double, with ".0" on integral values.
std::string shortestDecimal(double value) {
    // The shortest form of a double takes far fewer than 64 characters, so the conversion cannot
    // run out of room and its error result is not looked at.
    std::array<char, 64> text{};
    auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    std::string result(text.data(), end);
    // 5 is written as "5" and becomes "5.0", while "0.5" and "1e+20" stay as they are. Infinity
    // and NaN contain neither character and are kept from getting a suffix by the finite test.
    if (std::isfinite(value) && result.find_first_of(".e") == std::string::npos) {
        result += ".0";
    }
    return result;
}

} // namespace

std::string Meaning::text() const {
    switch (kind) {
    case Case::user:
        return "user field " + std::to_string(userField);
    case Case::flag:
        switch (flag) {
        case Flag::varies:
            return "flag varies(" + std::to_string(flagBitIndex) + ")";
        case Flag::dropFrame:
            return "flag dropFrame";
        case Flag::colorFrame:
            return "flag colorFrame";
        case Flag::clock:
            return "flag clock";
        }
        return "flag";
    case Case::sync:
        return "sync word";
    case Case::frame:
        return "frames";
    case Case::seconds:
        return "seconds";
    case Case::minutes:
        return "minutes";
    case Case::hours:
        return "hours";
    }
    return {};
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The language makes that first call safe from several threads at once.
const std::vector<BitDefinition>& bitDefinitions() {
    static const std::vector<BitDefinition> table = makeBitDefinitions();
    return table;
}

const std::vector<Bit>& syncWord() {
    static const std::vector<Bit> word = [] {
        std::vector<Bit> bits;
        for (auto value : syncValues) {
            bits.push_back(value ? Bit::one : Bit::zero);
        }
        return bits;
    }();
    return word;
}

// What the two numbers stand for depends on the kind: in the margin errors first is what came and
// second what was expected, in a skip first is the value reached and second its distance from the
// expected one.
std::string FreewheelError::localizedDescription() const {
    switch (kind) {
    case Case::skippedToFuture:
        return "Skipped to valid future frame " + shortestDecimal(first) + " with value difference " +
               shortestDecimal(second);
    case Case::valueMarginOfError:
        return "Exceeded value margin of error: expected " + shortestDecimal(second) + " but received " +
               shortestDecimal(first);
    case Case::timeMarginOfError:
        return "Exceeded time margin of error: expected " + shortestDecimal(second) + " but it is " +
               shortestDecimal(first);
    case Case::exceededFrameLimit:
        return "Reached maximum number of consecutively freewheeled frames: " + std::to_string(limit);
    case Case::restarted:
        return "Restarted timecode with new feed";
    }
    return {};
}

// This and the next two factories set the kind together with the one payload that
// localizedDescription() reads for it; the other payloads keep their defaults.
SMPTEError SMPTEError::unexpectedNumberOfBitsInFrame(std::int64_t count) {
    SMPTEError error;
    error.kind = Case::unexpectedNumberOfBitsInFrame;
    error.bitCount = count;
    return error;
}
SMPTEError SMPTEError::valueOutOfBounds(Meaning meaning, std::uint8_t value) {
    SMPTEError error;
    error.kind = Case::valueOutOfBounds;
    error.meaning = meaning;
    error.value = value;
    return error;
}
SMPTEError SMPTEError::freewheeler(FreewheelError freewheelError) {
    SMPTEError error;
    error.kind = Case::freewheeler;
    error.freewheelError = freewheelError;
    return error;
}
// For kinds that carry no payload. One that has a payload would be described with default values.
SMPTEError SMPTEError::of(Case kind) {
    SMPTEError error;
    error.kind = kind;
    return error;
}

std::string SMPTEError::localizedDescription() const {
    switch (kind) {
    case Case::unexpectedNumberOfBitsInFrame:
        return "Unexpected number of bits in frame: " + std::to_string(bitCount);
    case Case::valueOutOfBounds:
        return "Linear timecode value out of bounds for " + meaning.text() + ": " + std::to_string(value);
    case Case::freewheeler:
        return "Freewheeling: " + freewheelError.localizedDescription();
    case Case::unableToTranslateBitsIntoFrame:
        return "Unable to translate bits into linear timecode frame";
    case Case::unexpectedBitValuesInSyncWord:
        return "Unexpected bit values where the linear timecode sync word should appear";
    }
    return {};
}

// Needs exactly 80 bits with the sync word last. It throws an SMPTEError on a wrong length, a sync
// mismatch or a field out of range, so a frame that is returned has passed all these checks.
LinearTimecodeFrame LinearTimecodeFrame::fromBits(std::span<const BiphaseAudioDecoder::Bit> bits) {
    if (bits.size() != 80) {
        throw SMPTEError::unexpectedNumberOfBitsInFrame(static_cast<std::int64_t>(bits.size()));
    }
    const auto& table = bitDefinitions();
    std::vector<LinearTimecodeFrame::Bit> formed;
    formed.reserve(80);
    for (std::size_t index = 0; index < 80 && index < table.size(); ++index) {
        const auto value = static_cast<std::uint8_t>(bits[index]);
        const auto& definition = table[index];
        if (definition.meaning.kind == Meaning::Case::sync && value != definition.meaning.expected) {
            throw SMPTEError::of(SMPTEError::Case::unexpectedBitValuesInSyncWord);
        }
        formed.push_back({static_cast<std::uint8_t>(index), definition.weight, definition.meaning, value});
    }
    if (formed.size() < 80) {
        throw SMPTEError::of(SMPTEError::Case::unableToTranslateBitsIntoFrame);
    }
    LinearTimecodeFrame frame;
    for (const auto& bit : formed) {
        // A set bit adds its weight and a clear bit adds 0: the weights 20, 2 and 1 give frame 23.
        // The sums fit in a byte, as the largest, for seconds or minutes, is 15 + 70 = 85.
        const auto add = static_cast<std::uint8_t>(bit.weight * bit.value);
        switch (bit.meaning.kind) {
        case Meaning::Case::frame:
            frame.frame = static_cast<std::uint8_t>(frame.frame + add);
            break;
        case Meaning::Case::seconds:
            frame.seconds = static_cast<std::uint8_t>(frame.seconds + add);
            break;
        case Meaning::Case::minutes:
            frame.minutes = static_cast<std::uint8_t>(frame.minutes + add);
            break;
        case Meaning::Case::hours:
            frame.hours = static_cast<std::uint8_t>(frame.hours + add);
            break;
        case Meaning::Case::flag:
            // Drop-frame is the only flag carried over into the frame; the others are passed over
            // like user bits.
            if (bit.meaning.flag == Meaning::Flag::dropFrame) {
                frame.dropFrame = bit.value == 1;
            }
            break;
        case Meaning::Case::user:
        case Meaning::Case::sync:
            break;
        }
    }
    if (frame.frame > 60) {
        throw SMPTEError::valueOutOfBounds(meaningOf(Meaning::Case::frame), frame.frame);
    }
    // The bits can express more than a clock shows: tens of 40 + 20 with units of 5 give 65, which
    // is refused here.
    if (frame.seconds >= 60) {
        throw SMPTEError::valueOutOfBounds(meaningOf(Meaning::Case::seconds), frame.seconds);
    }
    if (frame.minutes >= 60) {
        throw SMPTEError::valueOutOfBounds(meaningOf(Meaning::Case::minutes), frame.minutes);
    }
    // Hours are wrapped, not refused: 25 becomes 1.
    frame.hours = static_cast<std::uint8_t>(frame.hours % 24);
    return frame;
}

// Returns the index within the whole of bits, not within the part searched. The search starts at
// 64 at the earliest, since a sync word before that has too few bits ahead of it to complete a
// frame.
std::optional<std::size_t> indexOfSyncWord(std::span<const Bit> bits, std::size_t from) {
    const std::size_t first = std::max<std::size_t>(64, from);
    if (bits.size() <= first) {
        return std::nullopt;
    }
    const auto& word = syncWord();
    auto rest = bits.subspan(first);
    auto found = std::search(rest.begin(), rest.end(), word.begin(), word.end());
    if (found == rest.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - rest.begin()) + first;
}

// Returns the frame with the index just past its sync word, where the next frame begins. A sync
// word at 70 gives bits 6 to 85 and an end of 86. No sync word gives an empty result, but a
// complete frame with bad values throws.
std::optional<FoundFrame> findFrame(std::span<const Bit> bits, std::size_t from) {
    auto sync = indexOfSyncWord(bits, from);
    if (!sync) {
        return std::nullopt;
    }
    const std::size_t end = *sync + 16;
    if (end > bits.size()) {
        return std::nullopt;
    }
    return FoundFrame{LinearTimecodeFrame::fromBits(bits.subspan(*sync - 64, 80)), end};
}

// Takes the frame numbers in the order received and derives the count from the highest number seen
// before they start again lower: 23, 24, 0 gives 25. An impossible number returns nothing and
// leaves the state untouched.
std::optional<std::uint8_t> FrameCountEstimator::update(std::uint8_t frameNumber) {
    if (frameNumber >= firstImpossibleFrameNumber) {
        return std::nullopt;
    }
    // A repeated number is not a wrap, so receiving the same frame twice does not end the second.
    const bool wrapped = previousFrameNumber_ && frameNumber < *previousFrameNumber_;
    previousFrameNumber_ = frameNumber;
    if (!wrapped) {
        maxFrameNumber_ = std::max(maxFrameNumber_, frameNumber);
        return count_;
    }
    const auto count = static_cast<std::uint8_t>(maxFrameNumber_ + 1);
    // The number that caused the wrap already belongs to the new second, so the maximum restarts
    // from it.
    maxFrameNumber_ = frameNumber;
    // After the first, a second's count takes over only when the one before
    // agrees: a second with a misread or a dropout changes nothing.
    const bool confirmed = lastCount_ == count;
    // Stored even when it is not adopted, so that the next second can confirm it. With 25 in
    // force, one second counted as 24 changes nothing and a second 24 in a row takes over.
    lastCount_ = count;
    if (!count_ || confirmed) {
        count_ = count;
    }
    return count_;
}

} // namespace tamsel


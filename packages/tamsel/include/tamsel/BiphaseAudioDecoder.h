#pragma once
// Biphase-mark code to bits: the level changes at every cell boundary and once
// more in the middle of a cell that carries a one.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamsel {

struct BiphaseAudioError {
    enum class Case { endOfBuffer };
    Case kind = Case::endOfBuffer;
    std::string localizedDescription() const;
    friend bool operator==(const BiphaseAudioError&, const BiphaseAudioError&) = default;
};

// Min-max scaling into lower ... upper; all-equal samples give NaN.
std::vector<float> normalised(std::span<const float> samples, float lower, float upper);

class Phases;

// One pass over a backlog of gated samples; built, decoded once, discarded.
class BiphaseAudioDecoder {
public:
    enum class Bit : std::uint8_t { zero = 0, one = 1 };

    struct Result {
        std::vector<Bit> bits;
        int consumed = 0; // samples up to just after the first sample of the phase after the last whole bit
    };

    // Throws BiphaseAudioError (endOfBuffer) for no samples. knownBitPeriod:
    // the samples per cell an earlier pass settled (0 for none), taken when
    // these samples alone do not settle it.
    explicit BiphaseAudioDecoder(std::span<const float> samples, std::uint64_t knownBitPeriod = 0);
    ~BiphaseAudioDecoder();

    Result decode();

    // Samples per bit cell of normalised samples; throws endOfBuffer for none.
    static std::uint64_t estimateBitPeriod(std::span<const float> normalisedSamples);
    // Samples per bit cell when the runs show both half and whole cells:
    // runs of nearly one length count together (a cell of 20.02 samples
    // gives runs of 10 and 11, 20 and 21); the longest run of whole cells.
    // None when the runs show one kind only, as a short backlog can.
    static std::optional<std::uint64_t> settledBitPeriod(std::span<const float> normalisedSamples);

    std::uint64_t durationToMiddleOfPhase() const { return durationToMiddleOfPhase_; }
    // The period these samples settled, for the passes after this one.
    std::optional<std::uint64_t> settledPeriod() const { return settledPeriod_; }

private:
    static std::uint64_t estimatedPeriod(const Phases& phases);
    static std::optional<std::uint64_t> settledPeriodOf(const Phases& phases);

    std::vector<float> buffer_;
    std::unique_ptr<const Phases> phases_; // buffer_'s, read once
    int lastIndexOfPhaseChange_ = 0;
    float previousSample_;
    std::uint64_t durationToMiddleOfPhase_ = 0;
    std::optional<std::uint64_t> settledPeriod_;
};

std::string toString(BiphaseAudioDecoder::Bit bit);

} // namespace tamsel

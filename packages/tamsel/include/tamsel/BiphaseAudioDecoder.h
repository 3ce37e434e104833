#pragma once
// Biphase-mark code to bits: the level changes at every cell boundary and once
// more in the middle of a cell that carries a one.

#include <cstdint>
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

// One pass over a backlog of gated samples; built, decoded once, discarded.
class BiphaseAudioDecoder {
public:
    enum class Bit : std::uint8_t { zero = 0, one = 1 };

    struct Result {
        std::vector<Bit> bits;
        int consumed = 0; // samples up to just after the first sample of the phase after the last whole bit
    };

    // Throws BiphaseAudioError (endOfBuffer) for no samples.
    explicit BiphaseAudioDecoder(std::span<const float> samples);

    Result decode();

    // Samples per bit cell of normalised samples; throws endOfBuffer for none.
    static std::uint64_t estimateBitPeriod(std::span<const float> normalisedSamples);

    std::uint64_t durationToMiddleOfPhase() const { return durationToMiddleOfPhase_; }

private:
    std::vector<float> buffer_;
    int currentIndex_ = 0;
    int lastIndexOfPhaseChange_ = 0;
    float previousSample_;
    std::uint64_t durationToMiddleOfPhase_ = 0;
};

std::string toString(BiphaseAudioDecoder::Bit bit);

} // namespace tamsel

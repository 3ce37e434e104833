#include "TamselTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tamsel::test {
namespace {

using Bit = BiphaseAudioDecoder::Bit;

// Biphase-mark code of `bits` with cells of `cell` samples (even), starting low.
std::vector<float> biphase(const std::vector<Bit>& bits, int cell, float level = 0.5f) {
    std::vector<float> samples;
    float current = -level;
    for (Bit bit : bits) {
        current = -current;
        for (int i = 0; i < cell; ++i) {
            if (bit == Bit::one && i == cell / 2) {
                current = -current;
            }
            samples.push_back(current);
        }
    }
    return samples;
}

std::vector<Bit> bitsOf(const std::string& text) {
    std::vector<Bit> bits;
    for (char c : text) {
        bits.push_back(c == '1' ? Bit::one : Bit::zero);
    }
    return bits;
}

std::string textOf(const std::vector<Bit>& bits) {
    std::string text;
    for (Bit bit : bits) {
        text += toString(bit);
    }
    return text;
}

// Runs of the given lengths, alternating sign, as normalised samples.
std::vector<float> runs(const std::vector<int>& lengths) {
    std::vector<float> samples;
    float level = 0.5f;
    for (int length : lengths) {
        samples.insert(samples.end(), static_cast<std::size_t>(length), level);
        level = -level;
    }
    return samples;
}

TEST(NormalisedTest, ScalesBetweenTheExtremes) {
    EXPECT_EQ(normalised(std::vector<float>{0.0f, 1.0f, 0.5f}, -0.5f, 0.5f), (std::vector<float>{-0.5f, 0.5f, 0.0f}));
    EXPECT_TRUE(normalised(std::vector<float>{}, -0.5f, 0.5f).empty());
    for (float value : normalised(std::vector<float>{0.2f, 0.2f}, -0.5f, 0.5f)) {
        EXPECT_TRUE(std::isnan(value));
    }
}

struct EstimateCase {
    const char* name;
    std::vector<int> runLengths;
    std::uint64_t estimate;
};

TEST(BiphaseAudioDecoderTest, EstimatesTheCellFromTheCommonestRuns) {
    const EstimateCase cases[] = {
        // The first run counts one more than its samples: 19 + 1.
        {"whole then half cells", {19, 10, 10, 20, 20, 3}, 20},
        {"half then whole cells decide as soon as both are seen", {9, 20, 10, 10, 3}, 20},
        {"20 and 19 do not decide; the longest of few lengths is taken", {19, 19, 20, 19, 20, 5}, 20},
        {"no completed run", {50}, 0},
        {"one completed run", {5, 7}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BiphaseAudioDecoder::estimateBitPeriod(runs(c.runLengths)), c.estimate);
    }
    // With ten lengths or more, the one a tenth from the top.
    std::vector<int> many{1};
    for (int length = 30; length < 50; length += 2) {
        many.push_back(length);
    }
    many.push_back(1);
    EXPECT_EQ(BiphaseAudioDecoder::estimateBitPeriod(runs(many)), 46u);
    EXPECT_THROW(BiphaseAudioDecoder::estimateBitPeriod({}), BiphaseAudioError);
}

TEST(BiphaseAudioDecoderTest, SettlesTheCellOnlyFromHalfAndWholeCells) {
    const struct {
        const char* name;
        std::vector<int> runLengths;
        std::optional<std::uint64_t> period;
    } cases[] = {
        // Cells of 20.02 samples: halves of 10 and 11, wholes of 20 and 21.
        {"halves and wholes of two lengths each", {9, 11, 20, 10, 21, 11, 3}, 21},
        {"halves of two lengths alone settle nothing", {9, 11, 10, 11, 10, 3}, std::nullopt},
        {"wholes alone settle nothing", {19, 20, 21, 20, 3}, std::nullopt},
        {"runs not near 2 : 1", {9, 10, 15, 16, 10, 3}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BiphaseAudioDecoder::settledBitPeriod(runs(c.runLengths)), c.period);
    }
    // A backlog of halves of two lengths takes the period an earlier pass settled.
    const auto halves = runs({9, 11, 10, 11, 10, 11, 3});
    EXPECT_EQ(BiphaseAudioDecoder(halves).durationToMiddleOfPhase(), 8u);
    EXPECT_EQ(BiphaseAudioDecoder(halves, 21).durationToMiddleOfPhase(), 15u);
    EXPECT_EQ(textOf(BiphaseAudioDecoder(halves, 21).decode().bits), "111");
}

TEST(BiphaseAudioDecoderTest, DecodesBitsAndKeepsTheUnfinishedPhase) {
    // 48 kHz at 30 frames per second: cells of 20 samples.
    const auto bits = bitsOf("0011010111100010");
    auto samples = biphase(bits, 20);
    BiphaseAudioDecoder decoder(std::vector<float>(samples.begin() + 1, samples.end()));
    EXPECT_TRUE(decoder.durationToMiddleOfPhase() == 14 || decoder.durationToMiddleOfPhase() == 15);
    const auto result = decoder.decode();
    // The last cell's level runs to the end of the samples: it is not yet complete.
    EXPECT_EQ(textOf(result.bits), "001101011110001");
    // Consumed up to one sample into the last, unfinished cell.
    EXPECT_EQ(result.consumed, 15 * 20 - 1 + 1);
}

TEST(BiphaseAudioDecoderTest, DecodesAcrossPassesAsTheBacklogGrows) {
    const auto bits = bitsOf("01101001110010110100111100001011");
    const auto samples = biphase(bits, 20);
    std::vector<float> backlog;
    std::string decoded;
    for (std::size_t start = 0; start < samples.size(); start += 240) {
        backlog.insert(backlog.end(), samples.begin() + static_cast<std::ptrdiff_t>(start),
                       samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), start + 240)));
        BiphaseAudioDecoder decoder(backlog);
        const auto result = decoder.decode();
        decoded += textOf(result.bits);
        backlog.erase(backlog.begin(), backlog.begin() + result.consumed);
    }
    // Each bit comes out once; the last cell waits for the samples that end it.
    EXPECT_EQ(decoded, textOf(bits).substr(0, 31));
}

TEST(BiphaseAudioDecoderTest, HalfCellThenWholeCellGivesZeroWithoutConsuming) {
    // Runs: a half (as the first phase: 9 + 1), then a whole: out of step.
    const auto result = BiphaseAudioDecoder(runs({9, 20, 10, 10, 20, 3})).decode();
    EXPECT_EQ(textOf(result.bits), "010");
    EXPECT_EQ(result.consumed, 9 + 20 + 10 + 10 + 20 + 1);
    const auto outOfStep = BiphaseAudioDecoder(runs({9, 20, 10, 10, 10, 20, 3})).decode();
    // The second half-then-whole pair leaves the count after the one before it.
    EXPECT_EQ(textOf(outOfStep.bits), "010");
    EXPECT_EQ(outOfStep.consumed, 9 + 20 + 10 + 10 + 1);
}

TEST(BiphaseAudioDecoderTest, SilenceGivesNothingAndNoSamplesGiveAnError) {
    const auto silence = BiphaseAudioDecoder(std::vector<float>(4800, 0.0f)).decode();
    EXPECT_TRUE(silence.bits.empty());
    EXPECT_EQ(silence.consumed, 0);
    try {
        BiphaseAudioDecoder decoder(std::vector<float>{});
        ADD_FAILURE() << "decoded nothing";
    } catch (const BiphaseAudioError& error) {
        EXPECT_EQ(error.localizedDescription(), "Reached the end of the available audio buffer. No remaining bits to decode.");
    }
}

} // namespace
} // namespace tamsel::test

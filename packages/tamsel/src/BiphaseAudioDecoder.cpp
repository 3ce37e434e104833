#include "tamsel/BiphaseAudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace tamsel {

namespace {

bool isPositive(float sample) { return sample > 0; }

struct Phase {
    std::size_t end = 0;    // first sample of the next phase
    std::uint64_t length = 0;
};

// The phase starting at `start`, or none when the samples end inside it. The
// array's first phase counts one sample more: a backlog normally begins one
// sample into a phase.
std::optional<Phase> measurePhase(std::span<const float> samples, std::size_t start) {
    if (start >= samples.size()) {
        return std::nullopt;
    }
    const bool polarity = isPositive(samples[start]);
    for (std::size_t index = start + 1; index < samples.size(); ++index) {
        if (isPositive(samples[index]) != polarity) {
            return Phase{index, index - start + (start == 0 ? 1 : 0)};
        }
    }
    return std::nullopt;
}

} // namespace

std::string BiphaseAudioError::localizedDescription() const {
    return "Reached the end of the available audio buffer. No remaining bits to decode.";
}

std::string toString(BiphaseAudioDecoder::Bit bit) { return bit == BiphaseAudioDecoder::Bit::one ? "1" : "0"; }

std::vector<float> normalised(std::span<const float> samples, float lower, float upper) {
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    for (float sample : samples) {
        smallest = std::min(smallest, sample);
        largest = std::max(largest, sample);
    }
    const float width = upper - lower;
    std::vector<float> result(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        result[i] = (samples[i] - smallest) / (largest - smallest) * width + lower;
    }
    return result;
}

std::uint64_t BiphaseAudioDecoder::estimateBitPeriod(std::span<const float> samples) {
    if (samples.empty()) {
        throw BiphaseAudioError{};
    }
    std::map<std::uint64_t, std::uint64_t> histogram; // run length -> runs
    std::size_t start = 0;
    while (auto phase = measurePhase(samples, start)) {
        ++histogram[phase->length];
        start = phase->end;
        if (histogram.size() < 2) {
            continue;
        }
        // The two commonest lengths; a zero bit is one run of a cell, a one
        // bit two runs of half a cell, so they stand near 2 : 1.
        auto first = histogram.end();
        auto second = histogram.end();
        for (auto it = histogram.begin(); it != histogram.end(); ++it) {
            if (first == histogram.end() || it->second > first->second) {
                second = first;
                first = it;
            } else if (second == histogram.end() || it->second > second->second) {
                second = it;
            }
        }
        const float ratio = static_cast<float>(first->first) / static_cast<float>(second->first);
        if ((ratio > 0.4f && ratio < 0.6f) || (ratio > 1.8f && ratio < 2.2f)) {
            return std::max(first->first, second->first);
        }
    }
    if (histogram.empty()) {
        return 0;
    }
    const std::size_t n = histogram.size();
    auto it = histogram.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(n - n / 10 - 1));
    return it->first;
}

std::optional<std::uint64_t> BiphaseAudioDecoder::settledBitPeriod(std::span<const float> samples) {
    std::map<std::uint64_t, std::uint64_t> histogram; // run length -> runs
    std::size_t start = 0;
    while (auto phase = measurePhase(samples, start)) {
        ++histogram[phase->length];
        start = phase->end;
    }
    struct Cluster {
        std::uint64_t shortest = 0, longest = 0, runs = 0;
        double total = 0;
        double mean() const { return total / static_cast<double>(runs); }
    };
    std::vector<Cluster> clusters;
    for (const auto& [length, runs] : histogram) {
        if (clusters.empty() || static_cast<double>(length) > 1.3 * static_cast<double>(clusters.back().shortest)) {
            clusters.push_back({length, length, 0, 0});
        }
        auto& cluster = clusters.back();
        cluster.longest = length;
        cluster.runs += runs;
        cluster.total += static_cast<double>(length * runs);
    }
    if (clusters.size() < 2) {
        return std::nullopt;
    }
    std::sort(clusters.begin(), clusters.end(), [](const Cluster& a, const Cluster& b) { return a.runs > b.runs; });
    const Cluster& whole = clusters[0].mean() > clusters[1].mean() ? clusters[0] : clusters[1];
    const Cluster& half = &whole == &clusters[0] ? clusters[1] : clusters[0];
    const double ratio = whole.mean() / half.mean();
    if (ratio < 1.7 || ratio > 2.3) {
        return std::nullopt;
    }
    return whole.longest;
}

BiphaseAudioDecoder::BiphaseAudioDecoder(std::span<const float> samples, std::uint64_t knownBitPeriod)
    : buffer_(normalised(samples, -0.5f, 0.5f)), previousSample_(std::numeric_limits<float>::quiet_NaN()) {
    // A backlog of a few runs can hold half cells of two lengths and no whole
    // one: measured alone it would take a half cell for a whole one.
    settledPeriod_ = settledBitPeriod(buffer_);
    const std::uint64_t estimate = settledPeriod_       ? *settledPeriod_
                                   : knownBitPeriod > 0 ? knownBitPeriod
                                                        : estimateBitPeriod(buffer_);
    durationToMiddleOfPhase_ = static_cast<std::uint64_t>((static_cast<double>(estimate) + 1.0) * 0.5 * 1.4);
}

BiphaseAudioDecoder::Result BiphaseAudioDecoder::decode() {
    Result result;
    if (std::all_of(buffer_.begin(), buffer_.end(), [](float sample) { return std::isnan(sample); })) {
        return result;
    }
    auto index = static_cast<std::size_t>(currentIndex_);
    while (auto first = measurePhase(buffer_, index)) {
        previousSample_ = buffer_[index];
        if (first->length > durationToMiddleOfPhase_) {
            result.bits.push_back(Bit::zero);
            lastIndexOfPhaseChange_ = static_cast<int>(first->end + 1);
            index = first->end;
            continue;
        }
        auto second = measurePhase(buffer_, first->end);
        if (!second) {
            break;
        }
        if (second->length <= durationToMiddleOfPhase_) {
            result.bits.push_back(Bit::one);
            lastIndexOfPhaseChange_ = static_cast<int>(second->end + 1);
        } else {
            // Half a cell then a whole one: out of step; the bit is not yet final.
            result.bits.push_back(Bit::zero);
        }
        index = second->end;
    }
    result.consumed = lastIndexOfPhaseChange_;
    return result;
}

} // namespace tamsel

#include "tamsel/BiphaseAudioDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tamsel {

namespace {

bool isPositive(float sample) { return sample > 0; }

struct Phase {
    std::size_t end = 0;    // first sample of the next phase
    std::uint64_t length = 0;
};

} // namespace

// The samples' phases one after the other from the first, the samples read
// once: each phase ends where the polarity changes, and the samples' last
// phase, which they end inside, is none. The array's first phase counts one
// sample more: a backlog normally begins one sample into a phase.
class Phases {
public:
    explicit Phases(std::span<const float> samples) {
        if (samples.empty()) {
            return;
        }
        // 64 samples at a time: a mask of their polarities, and of where it
        // changes from the sample before; noise changes it at random, which a
        // branch per sample would mispredict.
        std::uint64_t before = isPositive(samples[0]) ? 1 : 0;
        for (std::size_t block = 0; block < samples.size(); block += 64) {
            const std::size_t count = std::min<std::size_t>(64, samples.size() - block);
            const std::uint64_t positive = polarities(samples.data() + block, count);
            const std::uint64_t valid = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
            std::uint64_t changes = (positive ^ ((positive << 1) | before)) & valid;
            before = (positive >> (count - 1)) & 1;
            while (changes != 0) {
                ends_.push_back(static_cast<std::uint32_t>(block + static_cast<std::size_t>(std::countr_zero(changes))));
                changes &= changes - 1;
            }
        }
    }
    std::size_t size() const { return ends_.size(); }
    // The k-th phase, or none past the last whole one.
    std::optional<Phase> operator[](std::size_t k) const {
        if (k >= ends_.size()) {
            return std::nullopt;
        }
        const std::size_t start = k == 0 ? 0 : ends_[k - 1];
        return Phase{ends_[k], ends_[k] - start + (k == 0 ? 1 : 0)};
    }
    // The start of the k-th phase.
    std::size_t start(std::size_t k) const { return k == 0 ? 0 : ends_[k - 1]; }

private:
    // Bit i: whether sample i of the count (at most 64) is positive.
    static std::uint64_t polarities(const float* samples, std::size_t count) {
        std::uint64_t mask = 0;
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128 zero = _mm_setzero_ps();
        for (; i + 4 <= count; i += 4) {
            const auto four = static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(samples + i), zero)));
            mask |= four << i;
        }
#endif
        for (; i < count; ++i) {
            mask |= static_cast<std::uint64_t>(isPositive(samples[i])) << i;
        }
        return mask;
    }

    std::vector<std::uint32_t> ends_;
};

namespace {

// Runs by length in order of length: short lengths counted in place, the
// rare long ones in a map.
class RunHistogram {
public:
    void add(std::uint64_t length) {
        if (length < small_.size()) {
            ++small_[length];
        } else {
            ++large_[length];
        }
    }
    template <class F>
    void forEach(F&& f) const {
        for (std::size_t length = 0; length < small_.size(); ++length) {
            if (small_[length] != 0) {
                f(static_cast<std::uint64_t>(length), static_cast<std::uint64_t>(small_[length]));
            }
        }
        for (const auto& [length, runs] : large_) {
            f(length, runs);
        }
    }

private:
    std::array<std::uint32_t, 256> small_{};
    std::map<std::uint64_t, std::uint64_t> large_;
};

} // namespace

std::string BiphaseAudioError::localizedDescription() const {
    return "Reached the end of the available audio buffer. No remaining bits to decode.";
}

std::string toString(BiphaseAudioDecoder::Bit bit) { return bit == BiphaseAudioDecoder::Bit::one ? "1" : "0"; }

std::vector<float> normalised(std::span<const float> samples, float lower, float upper) {
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Four lanes at a time, each the same operations as one sample alone
    // (minps and maxps pass over a NaN as std::min and std::max do).
    {
        __m128 low = _mm_set1_ps(smallest);
        __m128 high = _mm_set1_ps(largest);
        for (; i + 4 <= samples.size(); i += 4) {
            const __m128 four = _mm_loadu_ps(samples.data() + i);
            low = _mm_min_ps(four, low);
            high = _mm_max_ps(four, high);
        }
        alignas(16) float lows[4], highs[4];
        _mm_store_ps(lows, low);
        _mm_store_ps(highs, high);
        for (int lane = 0; lane < 4; ++lane) {
            smallest = std::min(smallest, lows[lane]);
            largest = std::max(largest, highs[lane]);
        }
    }
#endif
    for (; i < samples.size(); ++i) {
        smallest = std::min(smallest, samples[i]);
        largest = std::max(largest, samples[i]);
    }
    const float width = upper - lower;
    std::vector<float> result(samples.size());
    i = 0;
#if defined(__SSE2__)
    {
        const __m128 from = _mm_set1_ps(smallest);
        const __m128 range = _mm_set1_ps(largest - smallest);
        const __m128 scale = _mm_set1_ps(width);
        const __m128 offset = _mm_set1_ps(lower);
        for (; i + 4 <= samples.size(); i += 4) {
            const __m128 four = _mm_loadu_ps(samples.data() + i);
            _mm_storeu_ps(result.data() + i,
                          _mm_add_ps(_mm_mul_ps(_mm_div_ps(_mm_sub_ps(four, from), range), scale), offset));
        }
    }
#endif
    for (; i < samples.size(); ++i) {
        result[i] = (samples[i] - smallest) / (largest - smallest) * width + lower;
    }
    return result;
}

std::uint64_t BiphaseAudioDecoder::estimateBitPeriod(std::span<const float> samples) {
    if (samples.empty()) {
        throw BiphaseAudioError{};
    }
    return estimatedPeriod(Phases(samples));
}

std::uint64_t BiphaseAudioDecoder::estimatedPeriod(const Phases& phases) {
    std::map<std::uint64_t, std::uint64_t> histogram; // run length -> runs
    for (std::size_t k = 0; k < phases.size(); ++k) {
        ++histogram[phases[k]->length];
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
    return settledPeriodOf(Phases(samples));
}

std::optional<std::uint64_t> BiphaseAudioDecoder::settledPeriodOf(const Phases& phases) {
    RunHistogram histogram; // run length -> runs
    for (std::size_t k = 0; k < phases.size(); ++k) {
        histogram.add(phases[k]->length);
    }
    struct Cluster {
        std::uint64_t shortest = 0, longest = 0, runs = 0;
        double total = 0;
        double mean() const { return total / static_cast<double>(runs); }
    };
    std::vector<Cluster> clusters;
    histogram.forEach([&](std::uint64_t length, std::uint64_t runs) {
        if (clusters.empty() || static_cast<double>(length) > 1.3 * static_cast<double>(clusters.back().shortest)) {
            clusters.push_back({length, length, 0, 0});
        }
        auto& cluster = clusters.back();
        cluster.longest = length;
        cluster.runs += runs;
        cluster.total += static_cast<double>(length * runs);
    });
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
    : buffer_(normalised(samples, -0.5f, 0.5f)), phases_(std::make_unique<Phases>(buffer_)),
      previousSample_(std::numeric_limits<float>::quiet_NaN()) {
    // Nothing to decode, whatever an earlier pass settled.
    if (buffer_.empty()) throw BiphaseAudioError{};
    // A backlog of a few runs can hold half cells of two lengths and no whole
    // one: measured alone it would take a half cell for a whole one.
    settledPeriod_ = settledPeriodOf(*phases_);
    const std::uint64_t estimate = settledPeriod_       ? *settledPeriod_
                                   : knownBitPeriod > 0 ? knownBitPeriod
                                                        : estimatedPeriod(*phases_);
    durationToMiddleOfPhase_ = static_cast<std::uint64_t>((static_cast<double>(estimate) + 1.0) * 0.5 * 1.4);
}

BiphaseAudioDecoder::~BiphaseAudioDecoder() = default;

BiphaseAudioDecoder::Result BiphaseAudioDecoder::decode() {
    Result result;
    if (std::all_of(buffer_.begin(), buffer_.end(), [](float sample) { return std::isnan(sample); })) {
        return result;
    }
    // Decoding starts with the first phase.
    const Phases& phases = *phases_;
    result.bits.reserve(phases.size());
    std::size_t k = 0;
    while (auto first = phases[k]) {
        previousSample_ = buffer_[phases.start(k)];
        if (first->length > durationToMiddleOfPhase_) {
            result.bits.push_back(Bit::zero);
            lastIndexOfPhaseChange_ = static_cast<int>(first->end + 1);
            ++k;
            continue;
        }
        auto second = phases[k + 1];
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
        k += 2;
    }
    result.consumed = lastIndexOfPhaseChange_;
    return result;
}

} // namespace tamsel

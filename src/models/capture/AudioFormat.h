#pragma once

#include "foundation/StoredJson.h"

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

// Bits per sample and whether they are floating point. Ordered by depth, the
// integer form first at equal depth.
struct BitDepth {
    std::int64_t depth = 0;
    bool isFloat = false;

    // "24-bit integer (studio)", "32-bit float (pro)", "20-bit integer".
    QString label() const;

    friend bool operator==(const BitDepth&, const BitDepth&) = default;
    friend std::strong_ordering operator<=>(const BitDepth& a, const BitDepth& b) {
        if (const auto order = a.depth <=> b.depth; order != 0) {
            return order;
        }
        return a.isFloat <=> b.isFloat;
    }
};

// A sample rate in hertz, stored as the bare number.
struct SampleRate {
    double rawValue = 0;

    // Grouped in the user's locale without fraction digits: "44,100 Hz".
    QString label() const;
    // 16, 24, 32, 44.1 and 48 kHz; with highRates also 88.2, 96, 176.4 and 192 kHz.
    static std::set<SampleRate> standardRates(bool highRates);

    friend bool operator==(const SampleRate&, const SampleRate&) = default;
    friend auto operator<=>(const SampleRate& a, const SampleRate& b) { return a.rawValue <=> b.rawValue; }
};

// The audio codecs a recording can use, stored by raw value.
enum class RecordingAudioCodec { aac = 1, linearPCM = 2 };
const std::vector<RecordingAudioCodec>& allRecordingAudioCodecs();
QString displayName(RecordingAudioCodec codec); // "AAC", "Linear PCM"
// The channels a codec can record: 8 for AAC, 256 for linear PCM.
int channelLimit(RecordingAudioCodec codec);

// A rate and depth a device offers, with the codecs it is the device's
// preferred format for.
struct AudioDeviceFormat {
    SampleRate sampleRate;
    BitDepth bitDepth;
    std::set<RecordingAudioCodec> isPreferredForCodecs;
    friend bool operator==(const AudioDeviceFormat&, const AudioDeviceFormat&) = default;
};

// The rate and depth a recording uses or asks for.
struct AudioFormat {
    SampleRate sampleRate;
    BitDepth bitDepth;
    // "48,000 Hz / 24-bit integer (studio)".
    QString description() const;
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// The movie writer's settings for linear PCM: always interleaved little-endian.
struct LinearPCMAudioSettings {
    std::uint32_t formatID = 0; // 'lpcm'
    std::int64_t numberOfChannels = 0;
    double sampleRate = 0;
    std::int64_t bitDepth = 16;
    bool isNonInterleaved = false;
    bool isFloat = false;
    bool isBigEndian = false;

    // The FFmpeg encoder for these samples ("pcm_s24le"); empty when FFmpeg has none.
    QString encoderName() const;
    friend bool operator==(const LinearPCMAudioSettings&, const LinearPCMAudioSettings&) = default;
};
// 16-bit integer when no depth is given.
LinearPCMAudioSettings linearPCMAudioSettings(std::int64_t channelCount, const std::optional<BitDepth>& bitDepth,
                                              double sampleRate);

// "depth" and "float", both required.
void to_json(stored::Json& json, const BitDepth& depth);
void from_json(const stored::Json& json, BitDepth& depth);

} // namespace kestrin

template <>
struct std::hash<kestrin::BitDepth> {
    std::size_t operator()(const kestrin::BitDepth& d) const noexcept {
        return std::hash<std::int64_t>{}(d.depth * 2 + (d.isFloat ? 1 : 0));
    }
};

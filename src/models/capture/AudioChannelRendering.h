#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/AudioSampleLayout.h"
#include "models/capture/CaptureDeviceAudioChannel.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace kestrin {

// What the engine learned about the last audio format it saw.
struct AudioFormatSupport {
    enum class Case { unknown, supported, unsupported };
    Case value = Case::unknown;
    std::optional<AudioSampleLayout::Signature> signature; // with supported and unsupported

    static AudioFormatSupport of(const AudioStreamBasicDescription& description);
    friend bool operator==(const AudioFormatSupport&, const AudioFormatSupport&) = default;
};

// The audio faults already reported, so each is logged once.
struct AudioFaultReport {
    std::optional<AudioSampleLayout::Signature> unsupportedFormat;
    std::optional<std::int32_t> unreadableBufferListStatus;
    std::int64_t unappliedVolumeBuffers = 0;
    std::int64_t unrenderedBuffers = 0;
};

// The pre-record findings that come from the rendering; the recording
// engine turns them into its own check errors.
struct AudioRenderingNotice {
    enum class Kind { tooManyAudioChannels, unreadableAudioFormat } kind;
    std::int64_t channelLimit = 0; // with tooManyAudioChannels
    friend bool operator==(const AudioRenderingNotice&, const AudioRenderingNotice&) = default;
};

// The advisory shown under the recording settings' audio channels and codec.
struct RecordingAudioChannelAdvisory {
    enum class Kind { multipleIssues, codecIncompatible, aacBandLimited, unsupportedChannelCount } kind;
    QString codecName;       // with unsupportedChannelCount
    std::int64_t limit = 0;  // with unsupportedChannelCount
    // Its localized text.
    QString text() const;
};

// Which delivered channels are recorded, in which order, at which volume.
// Owned by the recording engine under its lock; the operations here are pure
// and run on whatever thread delivers audio.
struct AudioChannelRendering {
    AudioChannelMap map;
    std::vector<float> gains; // by source channel index; 1.0 leaves samples unchanged
    std::int64_t channelCount = 0;
    std::int64_t generation = 0;

    // Stores the gain when the index is valid; the generation advances either way.
    void setGain(std::int64_t index, float gain);
    // The gain of recorded position p: gains[map[p]] when valid and finite, else 1.0.
    std::vector<float> positionGains() const;
    // True when buffers pass through unchanged: every channel, in order, at unit gain.
    bool passesThrough(std::int64_t deliveredChannels) const;

    static std::vector<AudioRenderingNotice> notices(const AudioChannelRendering& rendering,
                                                     const AudioFormatSupport& support, std::int64_t channelLimit);
    // The description of the recorded channels; the source's own when the map
    // keeps the channel count.
    static std::variant<AudioStreamBasicDescription, AudioSampleLayout::LayoutError>
    makeFormatDescription(const std::optional<AudioStreamBasicDescription>& source, const AudioChannelMap& map);
    // The delivered buffer with only the mapped channels, reordered and scaled.
    // The buffer itself when nothing changes; otherwise a new one.
    static std::variant<AudioSampleBufferRef, AudioSampleLayout::LayoutError>
    render(const AudioSampleBufferRef& buffer, const std::vector<float>& gains,
           const std::optional<AudioStreamBasicDescription>& recordedFormat, const AudioChannelMap& map);

    friend bool operator==(const AudioChannelRendering&, const AudioChannelRendering&) = default;
};

} // namespace kestrin
